// Draws the eng::UI widget tree and the on-screen sticks over the 3D picture.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "render/Draw2D.h"
#include "render/Text.h"
#include "render/Textures.h"
#include "render/UiView.h"

namespace render {

// What the on-screen sticks look like this frame (reference pixels).
struct StickLook {
  eng::Vec2 center{0};
  float radius = 150;
  eng::Vec2 knob{0};    // offset of the knob from the centre
  bool active = false;  // held by a finger or the mouse
};
struct SticksLook {
  bool visible = false;
  StickLook move, trick;
  eng::Vec2 jumpCenter{0};
  float jumpRadius = 100;
  bool jumpHeld = false;
};

class UIRenderer {
 public:
  bool init(Textures* textures, TextCache* text);
  void shutdown();
  void draw(const UiView& view, const SticksLook& sticks);
  // Draws text into a pixel rectangle (used by the UI and exposed for overlays).
  void drawText(const std::string& text, const Rect& r, float px, eng::Color c, eng::TextAlign align, bool wrap);
  Draw2D& draw2d() { return d2_; }

 private:
  // sinkY: pixels the widget is pushed down by a pressed button it sits on.
  void drawWidget(const eng::Widget& w, const UiView& view, float scale, float sinkY);
  void drawButton(const eng::Widget& w, const Rect& r, GLuint tex, float unit, float textPx);
  void drawSticks(const UiView& view, const SticksLook& s);
  // A label with a soft dark copy under it, so it reads on any fill.
  void drawLabel(const std::string& text, const Rect& r, float px, eng::Color c, eng::TextAlign align, float unit);
  GLuint icon(const std::string& name);
  std::vector<const eng::Widget*> covered_;  // the panels an open dialog leaves out this frame
  Draw2D d2_;
  std::map<std::string, GLuint> icons_;
  Textures* textures_ = nullptr;
  TextCache* text_ = nullptr;
};

}  // namespace render
