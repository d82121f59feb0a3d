/*
 * Runs the battle clock and draws it. Before the battle, battleParkIn starts a wait and update
 * calls ActBattleWait when it is over. StartTimer drops that wait and begins the count, from which
 * update derives the countdown, "GO!", the timer and "FINISH!", telling its owner through the Act
 * callbacks. onTime marks a running count and paused_ a halted one; with both false, only the
 * entry wait can run.
 */
#include "scene/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/random.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::WidgetKind;

namespace {
const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kBlack{0, 0, 0, 1};
const eng::Color kRed{1, 0.15f, 0.1f, 1};
}  // namespace

double TimeManager::now() { return eng::Time::unscaledTime(); }

void TimeManager::awake() { build(); }

void TimeManager::onDestroy() {
  eng::Widget& root = eng::UI::root();
  // The name lookup confirms that root still holds this very widget before it is removed.
  if (goTimer && root.find("goTimer") == goTimer) root.remove(goTimer);
  if (txCountDown && root.find("txCountDown") == txCountDown) root.remove(txCountDown);
  goTimer = txTimer = txCountDown = nullptr;
}

void TimeManager::build() {
  if (goTimer) return;
  eng::Widget& root = eng::UI::root();
  goTimer = root.add(WidgetKind::Panel, "goTimer");
  goTimer->anchor = Anchor::Top;
  goTimer->position = {0, 70};
  goTimer->size = {220, 110};
  goTimer->color = {0.07f, 0.09f, 0.15f, 0.8f};
  goTimer->shape = eng::WidgetShape::Rounded;
  goTimer->blocksPointer = false;
  goTimer->visible = false;
  txTimer = WidgetKit::addLabel(goTimer, "txTimer", Anchor::Center, {0, 0}, {220, 110}, 76);

  // Placed on the root, not in goTimer, because the countdown shows while that panel is still
  // hidden.
  txCountDown = WidgetKit::addLabel(&root, "txCountDown", Anchor::Center, {0, -300}, {900, 220}, 180);
  txCountDown->visible = false;
}

void TimeManager::showCountDown(const std::string& text, const eng::Color& c) {
  if (!txCountDown) return;
  txCountDown->text = text;
  txCountDown->textColor = c;
  txCountDown->visible = true;
}

void TimeManager::hideCountDown() {
  if (!txCountDown) return;
  txCountDown->text.clear();
  txCountDown->visible = false;
}

void TimeManager::StartTimer() {
  showCountDown("3", kWhite);
  onTime = true;
  paused_ = false;
  startSec = now();
  battleInTime = 0;
}

void TimeManager::Pause() {
  if (!onTime) return;
  onTime = false;
  paused_ = true;
  pauseSec = now();
}

void TimeManager::Restart() {
  // Needs an earlier Pause; otherwise pauseSec would be stale and shift the start wrongly.
  if (onTime || !paused_) return;
  onTime = true;
  paused_ = false;
  if (txCountDown) txCountDown->textColor = kBlack;
  // Moves the start by the length of the pause. Started at 10, paused at 40 and resumed at 55, it
  // becomes 25, so 30 seconds have passed both before and after.
  startSec += now() - pauseSec;
}

void TimeManager::battleParkIn() {
  // A clock reading of exactly 0 (a scene loaded at the very start of a run) would read
  // as "no wait running".
  battleInTime = std::max(now(), 1e-6);
}

void TimeManager::SetWideReso(float margin) {
  if (goTimer) goTimer->position.x += margin;
}

void TimeManager::update() {
  if (!onTime) {
    if (paused_) return;
    if (battleInTime > 0 && now() - battleInTime > maxOneWait) {
      // Cleared before the callback, so a battleParkIn called from it starts the next wait, of 5
      // to 15 seconds, instead of being wiped.
      battleInTime = 0;
      maxOneWait = eng::Random::range(5.0f, 15.0f);
      if (ActBattleWait) ActBattleWait();
    }
    return;
  }
  nowSec = now() - startSec;
  // Rounded up, so 100.4 seconds left reads 101 and shows "1"; "GO!" covers the second from 100
  // down to just above 99.
  LastSec = static_cast<int>(std::ceil(maxTime - nowSec));
  if (LastSec >= 0) {
    if (txTimer) txTimer->text = std::to_string(LastSec);
    if (LastSec > 100) {
      showCountDown(std::to_string(LastSec - 100), txCountDown ? txCountDown->textColor : kWhite);
    } else if (LastSec == 100) {
      showCountDown("GO!", txCountDown ? txCountDown->textColor : kWhite);
      if (goTimer) goTimer->visible = true;
      // Called on every frame of that second, so the receiver must cope with repeats. The same
      // holds for ActOnFinish at 0.
      if (ActBattleGo) ActBattleGo();
    } else if (LastSec == 99) {
      hideCountDown();
    } else if (LastSec >= 1 && LastSec <= 3) {
      LastSecFloat = static_cast<float>(maxTime - nowSec);
      // Each figure stays 0.9 seconds: "3" below 2.7 seconds left, "2" from 1.8, "1" from 0.9.
      if (LastSecFloat < 2.7f) showCountDown(LastSecFloat > 1.8f ? "3" : LastSecFloat > 0.9f ? "2" : "1", kRed);
    } else if (LastSec == 0) {
      showCountDown("FINISH!", kWhite);
      if (ActOnFinish) ActOnFinish();
    }
  }
  // Reached three full seconds after zero; clearing onTime makes ActEndFinish fire once.
  if (LastSec <= -3) {
    onTime = false;
    hideCountDown();
    if (goTimer) goTimer->visible = false;
    if (ActEndFinish) ActEndFinish();
  }
}
