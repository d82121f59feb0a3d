// Real devices into eng::Input: keyboard, mouse, touch, game controllers and the
// on-screen sticks. The shell hands every SDL event to DeviceInput and calls apply()
// once per frame before the World runs.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/input.h"
#include "render/UIRenderer.h"
#include "render/UiView.h"

namespace app {

class ScriptPlayer;

// The on-screen sticks as pure logic in reference pixels, so tests can drive them.
class StickPad {
 public:
  struct Layout {
    eng::Vec2 moveCenter{250, 830};
    float moveRadius = 150;
    eng::Vec2 trickCenter{1460, 850};
    float trickRadius = 135;
    eng::Vec2 jumpCenter{1730, 900};
    float jumpRadius = 105;
  };
  Layout layout;

  // A finger (or the mouse, id -1) goes down; true when a stick or the button took it.
  bool press(int id, const eng::Vec2& ref);
  void move(int id, const eng::Vec2& ref);
  void release(int id);
  void releaseAll();
  bool captured(int id) const;

  eng::Vec2 moveAxis() const { return axisOf(move_); }   // x right, y up, length <= 1
  eng::Vec2 trickAxis() const { return axisOf(trick_); }
  bool jump() const { return jumpId_ != kNone; }
  bool moveActive() const { return move_.id != kNone; }
  bool trickActive() const { return trick_.id != kNone; }

 private:
  static constexpr int kNone = -1000;
  struct Stick {
    int id = kNone;
    eng::Vec2 center{0};
    float radius = 1;
    eng::Vec2 pos{0};
  };
  static eng::Vec2 axisOf(const Stick& s);
  Stick move_, trick_;
  int jumpId_ = kNone;
};

// Radial dead zone for analog sticks: below dead reads 0, the rest rescaled to 0..1.
eng::Vec2 deadZone(eng::Vec2 v, float dead);
// A round stick's reading as the keys give it: a full push at 45 degrees reads (1, 1),
// straight pushes are unchanged. The trick stick's power grows with the reading's length,
// so a pad or the on-screen stick would otherwise flip diagonals slower than the keys
// (about 230 instead of 320 degrees a second, too slow to come round in an ollie).
eng::Vec2 squareStick(eng::Vec2 v);
// Of several stick readings, the one pushed furthest (the devices do not add up).
eng::Vec2 strongest(const std::vector<eng::Vec2>& vs);
// Key name as the game reads it (SDL's name; the device back key becomes "Escape").
std::string keyName(SDL_Keycode sym, SDL_Scancode sc);

class DeviceInput {
 public:
  void open();    // game-controller subsystem; existing pads arrive as hot-plug events
  void close();
  // view maps framebuffer pixels to reference space; pixelsPerPoint converts mouse
  // coordinates (window points) to framebuffer pixels.
  void handle(const SDL_Event& e, const render::UiView& view, float pixelsPerPoint);
  // Writes this frame's axes, buttons, keys held by several devices, pointer and touches.
  // With a script playing, what the script holds counts as one more device.
  void apply(bool sticksVisible, const ScriptPlayer* script = nullptr);
  render::SticksLook look(bool visible) const;
  StickPad& pad() { return pad_; }
  int controllers() const { return int(pads_.size()); }

 private:
  struct Finger {
    int id;
    eng::Vec2 pos, last;
    eng::Input::Touch::Phase phase;
  };
  StickPad pad_;
  std::set<std::string> kbHeld_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::vector<Finger> fingers_;
  std::map<SDL_FingerID, int> fingerIds_;
  int nextFinger_ = 1;
  eng::Vec2 mouse_{0};
  bool mouseHeld_ = false;
  bool mouseOnPad_ = false;
  int pointerFinger_ = 0;  // the touch that drives the pointer, 0 = none
  eng::Vec2 lastMove_{0}, lastTrick_{0};
  bool sticksVisible_ = false;
  const ScriptPlayer* script_ = nullptr;  // the last apply's script
};

}  // namespace app
