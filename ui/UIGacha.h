// The draw show: the player's skater, seen by the gacha camera, crouches with the next
// drawn trick (the glow under it telling its rarity), the tap button appears, and a tap
// makes it jump the trick in slow motion while the card shows the trick drawn. A single
// draw ends with an OK button; an eleven-trick draw with the result panel listing all
// eleven.
//
// Widgets (under "goGacha"): "btnTap", "goCard" ("txCardStar", "txCardName",
// "txCardScore", "txCardCount"), "goResult" (11 rows "TrickBar<id>"), "btnOkSingle",
// "btnOkResult", "goEffects" ("effect1".."effect3").
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/object.h"

namespace eng {
class Widget;
}
class Skater;
class TrickInfo;
class UITrickBar;

class UIGacha : public eng::Behaviour {
 public:
  static UIGacha* instance();

  eng::Widget* root = nullptr;
  eng::Widget* goCard = nullptr;
  eng::Widget* txCardStar = nullptr;
  eng::Widget* txCardName = nullptr;
  eng::Widget* txCardScore = nullptr;
  eng::Widget* txCardCount = nullptr;
  eng::Widget* goResult = nullptr;
  eng::Widget* goResultList = nullptr;
  eng::Widget* btnTap = nullptr;
  eng::Widget* btnOkSingle = nullptr;
  eng::Widget* btnOkResult = nullptr;
  eng::Widget* goEffects = nullptr;
  std::array<eng::Widget*, 3> effects{};
  std::vector<std::unique_ptr<UITrickBar>> resultBars;

  int tapCount = 0;
  int LengthGacha = 1;
  TrickInfo* trickInfo = nullptr;
  Skater* skater = nullptr;

  // The common start of a show after the draw (the hub calls it): back to riding view,
  // park hidden, gacha camera, music.
  void Begin(int len);
  void tapStart();
  void setCardInfo(TrickInfo* ti);
  void setSkaterEffects(int rarity);
  void setResults();
  void endGacha();
  // The show is running (camera in its gacha mode).
  bool IsShowing() const;

  UIGacha();
  ~UIGacha() override;
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void build();
  TrickInfo* drawn(int n);
  bool resultsShown_ = false;
  bool running_ = false;
  float effectTime_ = 0;
};
