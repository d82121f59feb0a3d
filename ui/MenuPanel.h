// The base of the panels shown over the main menu (EX, class, rank, settings): one solid
// panel made on awake and hidden until shown, one live instance per scene, removed from
// the widget tree with its behaviour. T builds its widgets in build().
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui.h"
#include "ui/WidgetKit.h"

template <class T>
class MenuPanel : public eng::Behaviour {
 public:
  static T* instance() { return current_; }

  eng::Widget* root = nullptr;  // the panel

  bool IsActive() const { return root && root->visible; }

  void awake() override {
    current_ = static_cast<T*>(this);
    if (!root) static_cast<T*>(this)->build();
  }
  void onDestroy() override {
    if (current_ == this) current_ = nullptr;
    WidgetKit::removeFromRoot(root);
  }

 protected:
  // The centred panel with its title label at the top.
  eng::Widget* makePanel(const std::string& name, eng::Vec2 size, const std::string& titleName, eng::Widget** title) {
    root = WidgetKit::addPanel(&eng::UI::root(), name, eng::Anchor::Center, {0, 40}, size);
    *title = WidgetKit::addLabel(root, titleName, eng::Anchor::Top, {0, 65}, {size.x - 100, 70}, 48);
    return root;
  }

 private:
  static inline T* current_ = nullptr;
};
