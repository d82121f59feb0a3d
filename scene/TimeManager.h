// The battle clock: the start countdown, the 100-second timer, the final countdown and
// the waits between bot entries. Sits on "Attach" in a battle scene; BattleManager sets
// its four actions.
//
// Widgets (under the UI root): "goTimer" panel with "txTimer" (seconds left) and
// "txCountDown" (the big countdown text in the middle of the screen).
#pragma once

#include <functional>

#include "engine/graphics.h"
#include "engine/object.h"

namespace eng { class Widget; }

class TimeManager : public eng::Behaviour {
 public:
  using Action = std::function<void()>;

  // The whole timed span from the start of the countdown; the battle proper is the
  // last 100 seconds of it before "FINISH!".
  float maxTime = 103.4f;   // seconds
  double startSec = 0;      // game-clock seconds when the countdown started
  double nowSec = 0;        // seconds since startSec
  double pauseSec = 0;      // game-clock seconds when paused
  int LastSec = 0;          // ceil(maxTime - nowSec)
  float LastSecFloat = 0;   // maxTime - nowSec during the final countdown
  bool onTime = false;      // the clock runs
  // Game-clock seconds when the player came into the battle park; 0 while no entry
  // wait runs.
  double battleInTime = 0;
  float maxOneWait = 10;    // seconds before the next entry step

  Action ActBattleWait, ActBattleGo, ActOnFinish, ActEndFinish;

  eng::Widget* goTimer = nullptr;
  eng::Widget* txTimer = nullptr;
  eng::Widget* txCountDown = nullptr;

  void StartTimer();
  void Pause();
  void Restart();
  bool IsPaused() const { return paused_; }
  void battleParkIn();
  void SetWideReso(float margin);

  // The clock the timer reads: game seconds that keep running while the game's time
  // scale is 0 (a paused battle), so Pause/Restart can measure the pause.
  static double now();

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void build();
  void showCountDown(const std::string& text, const eng::Color& c);
  void hideCountDown();
  bool paused_ = false;
};
