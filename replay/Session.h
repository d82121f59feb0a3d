// A replay being played: the same game loop fed from the file instead of the devices.
//
// begin() moves the game into a sandbox: a scratch data folder holding the replay's
// park file and an empty store, and a fresh DB given the replay's player state, so
// nothing the replayed ride does (stamina, EX, the park) reaches the player's store or
// park file. The caller then loads the park scene and, for each frame, calls feed()
// before World::frame(frameSeconds()) and afterFrame() after it. finish() leaves the
// sandbox: the player's own data folder, store and DB come back.
#pragma once

#include <memory>
#include <string>

#include "replay/Recorder.h"
#include "replay/ReplayFile.h"

namespace replay {

class Session {
 public:
  // Flushes the live player state, then enters the sandbox. nullptr (why set) when the
  // sandbox cannot be made.
  static Session* begin(const Replay& r, std::string& why);
  static Session* current();
  // Leaves the sandbox and drops the session; the player's store is opened again unless
  // the run ends here (a headless replay touches no file of the player at all).
  static void finish(bool reopenPlayerStore = true);
  // The data folder of the player (outside the sandbox while a replay plays).
  static std::string playerDataDir();

  const Replay& replay() const { return replay_; }
  int frame() const { return next_; }  // frames run so far
  bool done() const { return next_ >= replay_.frameCount(); }
  float frameSeconds() const;
  double time() const { return replay_.timeOfFrame(next_); }

  // Sets the control input of the next frame (call after the devices were read).
  void feed();
  void afterFrame();
  // One recorded frame of w: feed(), the frame at its recorded length, afterFrame().
  void step(eng::World& w);
  // From the park scene's bootstrap: the fixed-step phase, seed and clock of the recording.
  void parkDeployed();
  bool started() const { return started_; }

  // After the last frame: the state checksum of this run, and whether it is the recorded one.
  const std::string& finalChecksum() const { return final_; }
  bool matched() const { return done() && final_ == replay_.checksum; }

  ~Session();

 private:
  explicit Session(const Replay& r) : replay_(r) {}
  Replay replay_;
  std::string sandbox_, playerDir_;
  int next_ = 0;
  size_t nextOps_ = 0;
  bool started_ = false;
  HeldInput held_;
  std::string final_;
};

}  // namespace replay
