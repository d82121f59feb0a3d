// The EX exchange panel: EX traded for stamina, COIN or free X.
//
// Widgets: panel "goUiEx" with "txExTitle", "txEx", "btnExSta", "btnExCoin", "btnExX".
#pragma once

#include "engine/object.h"

namespace eng { class Widget; }
class TextTable;

class UIEx : public eng::Behaviour {
 public:
  static UIEx* instance();

  eng::Widget* root = nullptr;  // "goUiEx"
  eng::Widget* btnExSta = nullptr;
  eng::Widget* btnExCoin = nullptr;
  eng::Widget* btnExX = nullptr;
  eng::Widget* txEx = nullptr;

  static constexpr int kStaCost = 150, kStaGain = 50;
  static constexpr int kCoinCost = 300, kCoinGain = 100;
  static constexpr int kXCost = 300, kXGain = 10;

  void Show(bool isShow);
  bool IsActive() const;
  void ExToSta();
  void ExToCoin();
  void ExToX();

  static const TextTable& texts();

  void awake() override;
  void onDestroy() override;

 private:
  void build();
  void refresh();
  eng::Widget* txTitle_ = nullptr;
};
