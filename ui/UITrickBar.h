// One row of a trick list: name, stars, type badge, score with the owned-copies bonus,
// and the on / off mark. The trick edit screen and the draw result build lists of them.
//
// Widgets of a bar (under the parent given at construction; the suffix is the trick
// id once SetInfo has run, so several bars can live in one list):
//   "TrickBar<id>" row, "btnTrickBar<id>" tap button, "TrickBarOn<id>" / "TrickBarOff<id>"
//   marks, "TrickBarType<id>", "TrickBarStar<id>", "TrickBarName<id>",
//   "TrickBarBonus<id>", "TrickBarScore<id>" texts.
#pragma once

#include <functional>
#include <string>

#include "engine/graphics.h"

namespace eng { class Widget; }
class TrickInfo;

class UITrickBar {
 public:
  explicit UITrickBar(eng::Widget* parent);
  ~UITrickBar();
  UITrickBar(const UITrickBar&) = delete;
  UITrickBar& operator=(const UITrickBar&) = delete;

  int TrickId = 0;
  std::function<void()> ActivateAction;
  std::function<void()> DeactivateAction;
  int addPerCount = 0;   // owned copies minus one
  int score = 0;         // the trick's base score
  bool onGachaResult = false;
  eng::Color colorAdd{0.25f, 0.85f, 0.35f, 1};
  eng::Color colorMinus{0.95f, 0.3f, 0.25f, 1};

  eng::Widget* row = nullptr;
  eng::Widget* goOn = nullptr;
  eng::Widget* goOff = nullptr;
  eng::Widget* txType = nullptr;
  eng::Widget* txStar = nullptr;
  eng::Widget* txName = nullptr;
  eng::Widget* txBonus = nullptr;
  eng::Widget* txScore = nullptr;
  eng::Widget* btnTap = nullptr;

  void SetInfo(int n, const TrickInfo* trickInfo, bool onres);
  void SetInfo(int n, const TrickInfo& trickInfo, bool onres) { SetInfo(n, &trickInfo, onres); }
  void SetMinus(int minus);
  void HideTuta();
  void BarTap();

  // Whether the bar shows the trick as switched on.
  bool IsOn() const { return isOn_; }

 private:
  void showOn(bool on);
  void setBonus(int percentTens);
  eng::Widget* parent_ = nullptr;
  bool isOn_ = false;
};
