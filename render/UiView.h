// How the 1920 x 1080 reference space of the UI sits in the window: one uniform scale
// that fits the whole reference rectangle, centred (bars on the long side show the 3D
// scene, not black). Pointer positions map back with the inverse.
#pragma once

#include <algorithm>

#include "engine/math.h"
#include "engine/ui.h"

namespace render {

struct UiView {
  float scale = 1;           // framebuffer pixels per reference pixel
  float offsetX = 0, offsetY = 0;  // framebuffer pixels of the reference origin
  int width = 1920, height = 1080; // framebuffer size

  static UiView fit(int w, int h) {
    UiView v;
    v.width = std::max(1, w);
    v.height = std::max(1, h);
    v.scale = std::min(float(v.width) / eng::UI::kRefWidth, float(v.height) / eng::UI::kRefHeight);
    v.offsetX = (float(v.width) - eng::UI::kRefWidth * v.scale) * 0.5f;
    v.offsetY = (float(v.height) - eng::UI::kRefHeight * v.scale) * 0.5f;
    return v;
  }
  eng::Vec2 toPixels(const eng::Vec2& ref) const { return {offsetX + ref.x * scale, offsetY + ref.y * scale}; }
  eng::Vec2 toReference(const eng::Vec2& px) const { return {(px.x - offsetX) / scale, (px.y - offsetY) / scale}; }
};

}  // namespace render
