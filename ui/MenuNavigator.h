// Keyboard and game-controller control of the menu screens: the arrow keys, WASD, the
// d-pad or the left stick move a highlight between the buttons the player could tap now
// (those not covered by a dialog or a panel), Enter, Space or the controller's A button
// presses it; Escape / B stays the Back action. Riding keeps the keys for the skater:
// the highlight works only while the HUD is away or a dialog is up.
//
// The highlighted button has `highlighted` set; the renderer draws it with a warm ring.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {
class Widget;
}

class MenuNavigator : public eng::Behaviour {
 public:
  static MenuNavigator* instance();

  eng::Widget* focus = nullptr;  // the highlighted button; nullptr before the first move

  // The buttons that a press at their centre would reach now.
  static std::vector<eng::Widget*> Reachable();
  // The reachable button nearest in a direction (x right, y down, reference space) from
  // `from`, or the first in reading order when `from` is not reachable.
  static eng::Widget* Next(eng::Widget* from, eng::Vec2 dir);
  // Presses and releases a button as a tap would.
  static void Activate(eng::Widget* button);

  void Move(eng::Vec2 dir);
  void Press();
  // Whether the keys work the menus now.
  bool Active() const;

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void place();
  eng::Vec2 lastAxis_{0};
};
