// Input as the game sees it. The desktop shell feeds it from devices, the headless
// runner from an input script. Edges (down / up this frame) are cleared by
// Input::beginFrame(), which the feeder calls before setting the new frame's events.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"

namespace eng::Input {

// Virtual axes in [-1, 1]: "Horizontal", "Vertical" (movement stick),
// "HorizontalOllie", "VerticalOllie" (trick stick). Unknown axes read 0.
float axis(const std::string& name);
void setAxis(const std::string& name, float v);

// Virtual buttons ("Jump"): held / down / up this frame.
bool button(const std::string& name);
bool buttonDown(const std::string& name);
bool buttonUp(const std::string& name);
void setButton(const std::string& name, bool held);

// Keys by name ("F", "G", "Escape", "Space", "F11" ...).
bool key(const std::string& name);
bool keyDown(const std::string& name);
bool keyUp(const std::string& name);
void setKey(const std::string& name, bool held);

// Pointer (mouse or first touch) in reference-space pixels (1920 x 1080, y down).
Vec2 pointerPosition();
bool pointerDown();   // button 0 went down this frame
bool pointerHeld();
bool pointerUp();     // button 0 went up this frame
bool pointerOverUI(); // set by the UI hit test of the frame
void setPointer(const Vec2& pos, bool held);
void setPointerOverUI(bool over);
float scrollDelta();
void addScroll(float d);

struct Touch {
  int id = 0;
  Vec2 position{0};
  Vec2 deltaPosition{0};
  enum Phase { Began, Moved, Stationary, Ended } phase = Began;
};
const std::vector<Touch>& touches();
int touchCount();
void setTouches(const std::vector<Touch>& t);

// Clears edges and scroll; keeps held states.
void beginFrame();
// Forgets everything (tests).
void reset();

}  // namespace eng::Input
