// The EX exchange panel: EX traded for stamina, COIN or free X.
//
// Widgets: panel "goUiEx" with "txExTitle", "txEx", "btnExSta", "btnExCoin", "btnExX".
#pragma once

#include "ui/MenuPanel.h"

namespace eng {
class Widget;
}
class TextTable;

class UIEx : public MenuPanel<UIEx> {
 public:
  eng::Widget* btnExSta = nullptr;
  eng::Widget* btnExCoin = nullptr;
  eng::Widget* btnExX = nullptr;
  eng::Widget* txEx = nullptr;

  static constexpr int kStaCost = 150, kStaGain = 50;
  static constexpr int kCoinCost = 300, kCoinGain = 100;
  static constexpr int kXCost = 300, kXGain = 10;

  void Show(bool isShow);
  void ExToSta();
  void ExToCoin();
  void ExToX();

  static const TextTable& texts();

 private:
  friend class MenuPanel<UIEx>;
  void build();
  void refresh();
  eng::Widget* txTitle_ = nullptr;
};
