// The riding HUD: feeds the virtual sticks, the jump button and the keyboard shortcuts
// to the player's skater, offers the return, run, lie-down and back buttons, and shows
// the trick just done, the next trick, the combo multiplier with the score and the EX
// notice.
//
// Widgets (built at creation under the UI root; tests and input scripts press them by
// name):
//   "CanvasSkate"        root panel of the HUD (shown while riding)
//   "btnOllie"           jump button (press = OllieBtnDown, release = OllieBtnUp)
//   "btnReturn"          respawn at a random spot
//   "btnRun"             step off the board and run
//   "btnCoffin"          lie down on the board
//   "btnSkateBack"       get back on the board (shown while lying or running)
//   "btnHelp"            "?": opens and closes the help overlay (UIHelp)
//   "goScore"/"txScore"  score box and its text
//   "goBgTrickName"/"txTrick"          trick box and text (also the multiplier)
//   "goBgTrickNameNext"/"txTrickNext"  next-trick box and text
//   "goSmooth"           smooth-landing marker
//   "goEx"/"txEx"/"txExDetail"         EX notice
#pragma once

#include <string>

#include "engine/graphics.h"
#include "engine/object.h"

namespace eng { class Widget; }
class Skater;
class TrickInfo;

class UISkate : public eng::Behaviour {
 public:
  Skater* skater = nullptr;

  eng::Widget* root = nullptr;  // "CanvasSkate"
  eng::Widget* btnReturn = nullptr;
  eng::Widget* btnRun = nullptr;
  eng::Widget* btnCoffin = nullptr;
  eng::Widget* btnSkateBack = nullptr;
  eng::Widget* btnOllie = nullptr;
  eng::Widget* btnHelp = nullptr;
  eng::Widget* goScore = nullptr;
  eng::Widget* txScore = nullptr;
  eng::Widget* goBgTrickName = nullptr;
  eng::Widget* txTrick = nullptr;
  eng::Widget* goBgTrickNameNext = nullptr;
  eng::Widget* txTrickNext = nullptr;
  eng::Widget* goSmooth = nullptr;
  eng::Widget* goEx = nullptr;
  eng::Widget* txEx = nullptr;
  eng::Widget* txExDetail = nullptr;

  // Seconds the trick and score boxes stay after the last trick or score.
  static constexpr float kScoreSeconds = 2.0f;
  static constexpr float kExSeconds = 5.0f;

  void Init(Skater* s);

  void SetTrick(const TrickInfo* trickInfo, float score);
  void SetTrick(const TrickInfo& trickInfo, float score) { SetTrick(&trickInfo, score); }
  void SetTrickNext(const TrickInfo* trickInfo);
  void SetTrickNext(const TrickInfo& trickInfo) { SetTrickNext(&trickInfo); }
  void PutScore(bool isSmoots, float bonus, float score);
  void RemoveScore();
  void PutAddEx(int num, int points, int score);
  void setBtns(bool isDef);

  // Button handlers.
  void OnRun();
  void OnCoffin();
  void OnSkateBack();

  // Text helpers (shared with the trick bars): rounding halves to even.
  static long RoundEven(double v);
  // v rounded to two decimals, halves to even, in the short decimal form ("1.12", "2").
  static std::string FormatBonus(double v);

  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;

 private:
  void build();
  void wideLayout();
  void show(eng::Widget* w, bool on);
  // Shows the trick line and the score, and hides them kScoreSeconds after the latest one.
  void showScoreBriefly();
  bool pressedOllie_ = false;
};
