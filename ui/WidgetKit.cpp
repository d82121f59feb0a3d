/*
 * Creates widgets under a given parent, or under the UI root, and sets their placement, colours
 * and pointer behaviour in one place. Each builder returns a plain pointer for the caller to
 * adjust further, while the parent's tree holds the widget; removeFromRoot takes one out again.
 */
#include "ui/WidgetKit.h"

#include <algorithm>

#include "ui/Style.h"

namespace WidgetKit {

namespace {
constexpr float kPanelCorner = 28;  // reference pixels
}  // namespace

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

// Starts from addLabel and moves the pivot to the middle of the left edge, so pos.x is where the
// text begins: x 150 with width 520 covers 150 to 670.
eng::Widget* addLeftLabel(eng::Widget* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size, float fontSize) {
  eng::Widget* w = addLabel(parent, name, eng::Anchor::Left, pos, size, fontSize);
  w->pivot = {0, 0.5f};
  w->align = eng::TextAlign::Left;
  return w;
}

eng::Widget* addPanel(eng::Widget* parent, const std::string& name, eng::Anchor anchor, eng::Vec2 pos, eng::Vec2 size) {
  eng::Widget* p = parent->add(eng::WidgetKind::Panel, name);
  p->anchor = anchor;
  p->position = pos;
  p->size = size;
  p->color = Style::kPanel;
  p->shape = eng::WidgetShape::Rounded;
  p->cornerRadius = kPanelCorner;
  p->visible = false;
  // The accent rim is a short bar centred at the top edge, inside the rounded card.
  eng::Widget* rim = p->add(eng::WidgetKind::Image, name + "Rim");
  rim->anchor = eng::Anchor::Top;
  rim->pivot = {0.5f, 0};
  rim->position = {0, 14};
  // The rim is at most 220 wide and leaves two corner radii free on each side: a 1200 panel gets
  // 220, a 300 panel 300 - 112 = 188, and one under 112 gets 0 rather than a negative width.
  rim->size = {std::min(220.f, std::max(0.f, size.x - 4 * kPanelCorner)), 8};
  rim->color = Style::kAccent;
  rim->shape = eng::WidgetShape::Rounded;
  rim->cornerRadius = 4;
  rim->blocksPointer = false;
  return p;
}

eng::Widget* addLayer(const std::string& name) {
  eng::Widget* l = eng::UI::root().add(eng::WidgetKind::Panel, name);
  l->anchor = eng::Anchor::Stretch;
  l->size = {0, 0};
  l->color = {0, 0, 0, 0};
  l->blocksPointer = false;
  return l;
}

void removeFromRoot(eng::Widget*& w) {
  // The lookup goes by name, so the pointers are compared as well: if another widget of that name
  // is found, nothing is removed. The caller's pointer is taken by reference and ends up null
  // either way.
  if (w && w->parent() && eng::UI::root().find(w->name) == w) w->parent()->remove(w);
  w = nullptr;
}

}  // namespace WidgetKit
