// Plays an input script by game time, the same way in a headless and a desktop run: the
// events due when a frame starts are applied before the frame runs, and what the script
// holds (the sticks, the jump button, keys) is remembered, so a desktop run's devices add
// to it instead of writing over it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/headless.h"
#include "engine/math.h"

namespace app {

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptEvent> events);
  // Applies every event due at time t (game seconds since the run began, counted before
  // this frame). False once a quit is due; the events after it stay unplayed.
  bool applyDue(double t);

  eng::Vec2 move() const { return move_; }    // movement stick as the script holds it
  eng::Vec2 trick() const { return trick_; }  // trick stick
  bool jump() const { return jump_; }
  bool keyHeld(const std::string& name) const { return keys_.count(name) > 0; }
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  eng::Vec2 move_{0}, trick_{0};
  bool jump_ = false;
  std::set<std::string> keys_;
};

// The script a desktop run plays (set by startDesktopGame; none when the run has no
// script). The shell applies it at the start of every frame.
ScriptPlayer* desktopScript();
void setDesktopScript(std::vector<ScriptEvent> events);

}  // namespace app
