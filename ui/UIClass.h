// The class panel: the player's class on a scale of the ten classes, with the progress
// towards the next one. UIClass also works out which class a rank history stands for.
//
// Widgets: panel "goUiClass" with "txClassTitle", "txName", "txNum", the marker "goLine"
// and the scale labels "txClassStep0" … "txClassStep9".
#pragma once

#include <array>
#include <string>

#include "ui/MenuPanel.h"

namespace eng {
class Widget;
}
class TextTable;

class UIClass : public MenuPanel<UIClass> {
 public:
  eng::Widget* goLine = nullptr;
  eng::Widget* txName = nullptr;
  eng::Widget* txNum = nullptr;
  const std::array<const char*, 10> StrClasses{"N", "G", "F", "E", "D", "C", "B", "A", "S", "KING"};
  const std::array<float, 10> linePosY{-224, -168, -112, -56, 0, 56, 112, 168, 224, 287};

  // Class c (index into StrClasses) with progress p percent towards the next class.
  void SetClassInfo(int c, float p);
  // Fills the panel from the player's rank history and shows it.
  void ShowForPlayer();
  void Show(bool isShow);

  struct Standing {
    int classIndex = 0;  // into StrClasses
    float percent = 0;   // towards the next class, 0 … 100
  };
  // The class of a rank history (the same letter as DB::GetClass) and how far its rank sum
  // has gone through that class's range: the lower the sum, the nearer the next class.
  static Standing StandingOf(const std::string& rankHistory);

  static const TextTable& texts();

 private:
  friend class MenuPanel<UIClass>;
  void build();
  eng::Widget* txTitle_ = nullptr;
  float scaleMidY_ = 0;  // panel y of class height 0
};
