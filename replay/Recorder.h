// The ride recorder: always on while riding in the park scene. It starts when the park
// scene's bootstrap has deployed the park (before any skater exists): it draws a fresh
// seed for the ride and reseeds the game with it, switches "now" to the game clock from
// that moment, notes the player state, the park text and the bot stock, and from then on
// keeps the length of every frame and every change of the control input: the two sticks,
// the jump button, the trick keys and the HUD buttons that change riding (wrapped, so a
// press by pointer, touch or input script is seen the same way). Only changes are kept.
//
// A recording ends when the menu opens, the scene ends or after ten minutes; it is kept
// as the last ride until the next park scene starts a new one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/world.h"
#include "replay/ReplayFile.h"

namespace replay {

// The park scene's bootstrap calls this after the park is deployed, before any skater.
void parkDeployed();

// Installs the recorder into the game's World (the headless runner and the desktop call it).
void install(eng::World& w);

// The state a replay is checked against: every skater's position, velocity, heading,
// state and score, and the player's stamina, EX and coins. Read while the scene stands.
std::string sceneChecksum();
// The player's score so far (every closed count; in a battle the battle's score), 0
// without a player.
double playerScore();

// The held control input, as the recorder and the replay feed follow it.
struct HeldInput {
  float stick[2] = {0, 0}, trick[2] = {0, 0};
  bool jump = false;
  std::map<std::string, bool> keys;
  InputState toState() const;
  static HeldInput from(const InputState& s);
};

class Recorder : public eng::WorldSystem {
 public:
  static Recorder* instance();
  Recorder();
  ~Recorder() override;

  void beginFrame() override;
  void endOfFrame() override;

  // Starts a recording now (parkDeployed does this in the park scene).
  void startRide();
  bool recording() const { return recording_; }
  bool hasRide() const { return framesDone_ > 0; }
  // The ride so far (or the last one), ready to save; nullopt when none.
  std::optional<Replay> snapshot() const;
  double seconds() const;
  size_t memoryBytes() const;

  // A wrapped HUD handler ran (outside the frame's behaviours: a pointer press, a touch, a script tap).
  void noteHandler(Op::Kind kind, const std::string& widget);
  // The park scene (its bootstrap object) is being destroyed.
  void sceneGone();

 private:
  void wrapWidgets();
  void stop();

  bool recording_ = false;
  bool inFrame_ = false;
  Replay ride_;
  int framesDone_ = 0;
  long unitsDone_ = 0;
  bool inexactLogged_ = false;
  HeldInput held_;           // after the last frame's changes
  HeldInput beforeFrame_;    // before this frame's changes
  std::vector<Op> frameOps_; // this frame's changes
  int frameUnits_ = 0;
  std::vector<Op> pending_;  // handler calls waiting for the next frame
  bool sceneSeen_ = false;   // the park scene's bootstrap is marked
  bool sceneLeft_ = false;   // the ride's scene went during this frame
  bool parkGenerated_ = false;
  uint64_t parkSeed_ = 0;
};

}  // namespace replay
