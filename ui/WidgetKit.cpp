#include "ui/WidgetKit.h"

#include "ui/Style.h"

namespace WidgetKit {

eng::Widget* addButton(eng::Widget* parent, const std::string& name, const std::string& label, eng::Anchor anchor,
                       eng::Vec2 pos, eng::Vec2 size, float fontSize) {
  eng::Widget* b = parent->add(eng::WidgetKind::Button, name);
  b->anchor = anchor;
  b->position = pos;
  b->size = size;
  b->text = label;
  b->fontSize = fontSize;
  b->color = Style::kButton;
  b->textColor = Style::kLabel;
  return b;
}

eng::Widget* addLabel(eng::Widget* parent, const std::string& name, eng::Anchor anchor, eng::Vec2 pos, eng::Vec2 size,
                      float fontSize) {
  eng::Widget* w = parent->add(eng::WidgetKind::Text, name);
  w->anchor = anchor;
  w->position = pos;
  w->size = size;
  w->fontSize = fontSize;
  w->textColor = {1, 1, 1, 1};
  w->blocksPointer = false;
  return w;
}

eng::Widget* addLayer(eng::Widget* parent, const std::string& name) {
  eng::Widget* w = parent->add(eng::WidgetKind::Panel, name);
  w->anchor = eng::Anchor::Stretch;
  w->size = {0, 0};
  w->color = {0, 0, 0, 0};
  w->blocksPointer = false;
  return w;
}

eng::Widget* addLeftLabel(eng::Widget* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size, float fontSize) {
  eng::Widget* w = addLabel(parent, name, eng::Anchor::Left, pos, size, fontSize);
  w->pivot = {0, 0.5f};
  w->align = eng::TextAlign::Left;
  return w;
}

}  // namespace WidgetKit
