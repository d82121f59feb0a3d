// A press-and-release button that reports how far the pointer moved between the press
// and the release (the settings switches slide by it).
#pragma once

#include <functional>

#include "engine/math.h"

namespace eng { class Widget; }

class ButtonUD {
 public:
  std::function<void()> ActBtnDown;
  std::function<void()> ActBtnUp;
  eng::Vec2 posDown{0};
  eng::Vec2 DistanceDrag{0};  // screen pixels, release minus press

  // Takes over the widget's press and release handlers.
  void Bind(eng::Widget* button);
  void OnPress(const eng::Vec2& pointer);
  void OnRelease(const eng::Vec2& pointer);
};
