/*
 * Shows one trick as a tappable row with its state, stars, name, bonus and score. SetInfo must
 * come first: it takes a signed count whose sign means on or off and whose size is the number of
 * copies, and stores the base score and bonus steps that SetMinus later recalculates from. BarTap
 * flips the display and leaves the consequences to the two action callbacks.
 */
#include "ui/UITrickBar.h"

#include <cstdlib>

#include "data/DB.h"
#include "data/TrickInfo.h"
#include "engine/ui.h"
#include "ui/TrickNames.h"
#include "ui/UISkate.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
Widget* addText(Widget* parent, const char* name, eng::Vec2 pos, eng::Vec2 size, float font) {
  return WidgetKit::addLeftLabel(parent, name, pos, size, font);
}
}  // namespace

UITrickBar::UITrickBar(Widget* parent) : parent_(parent) {
  row = parent->add(WidgetKind::Panel, "TrickBar");
  row->size = {1100, 90};
  row->color = {0, 0, 0, 0.35f};
  row->shape = eng::WidgetShape::Rounded;
  row->cornerRadius = 12;
  // A transparent button stretched over the row, so a tap anywhere on it counts.
  btnTap = row->add(WidgetKind::Button, "btnTrickBar");
  btnTap->anchor = Anchor::Stretch;
  btnTap->size = {0, 0};
  btnTap->color = {1, 1, 1, 0};
  btnTap->onClick = [this] { BarTap(); };
  goOn = addText(row, "TrickBarOn", {10, 0}, {70, 70}, 40);
  goOn->text = "ON";
  goOn->textColor = {0.3f, 0.9f, 0.4f, 1};
  goOff = addText(row, "TrickBarOff", {10, 0}, {70, 70}, 40);
  goOff->text = "OFF";
  goOff->textColor = {0.6f, 0.6f, 0.6f, 1};
  txType = addText(row, "TrickBarType", {100, 0}, {70, 70}, 36);
  txStar = addText(row, "TrickBarStar", {180, 0}, {200, 70}, 30);
  txName = addText(row, "TrickBarName", {390, 0}, {420, 70}, 36);
  txBonus = addText(row, "TrickBarBonus", {820, 0}, {160, 70}, 28);
  txScore = addText(row, "TrickBarScore", {990, 0}, {110, 70}, 36);
}

// Follows parent_, so the parent widget must outlive this object.
UITrickBar::~UITrickBar() {
  // The list may have been cleared already; remove the row only while it is still there.
  if (parent_ && row) {
    for (const auto& c : parent_->children()) {
      if (c.get() == row) {
        parent_->remove(row);
        // Removing changes the list being walked, so the loop must not continue afterwards.
        break;
      }
    }
  }
}

// Changes the display and isOn_ without running the actions.
void UITrickBar::showOn(bool on) {
  isOn_ = on;
  goOn->visible = on;
  goOff->visible = !on;
  txName->textColor = {1, 1, 1, on ? 1.0f : 0.5f};
}

// v counts steps of ten percent, and the text simply appends "0%": with score 100, 3 gives "100
// +30%" and -2 gives "100 -20%". Reads score, so that must be set beforehand.
void UITrickBar::setBonus(int v) {
  if (v > 0) {
    txBonus->text = std::to_string(score) + " +" + std::to_string(v) + "0%";
    txBonus->textColor = colorAdd;
  } else if (v < 0) {
    txBonus->text = std::to_string(score) + " " + std::to_string(v) + "0%";
    txBonus->textColor = colorMinus;
  } else {
    txBonus->text.clear();
  }
}

// For n = -3 and a Score of 200 the bar is off with 3 copies: two extra copies add 20%, giving 240
// and "200 +20%". A null trick leaves the bar unchanged.
void UITrickBar::SetInfo(int n, const TrickInfo* ti, bool onres) {
  if (!ti) return;
  showOn(n > 0);
  txType->text = ti->GetTypeText();
  // The first star is fixed, so a Star of 0 or 1 shows one.
  std::string stars = "★";
  for (int i = 1; i < ti->Star; ++i) stars += " ★";
  txStar->text = stars;
  txName->text = TrickDisplayName(*ti);
  const int copies = std::abs(n);
  addPerCount = copies - 1;
  score = ti->Score;
  txScore->text = std::to_string(UISkate::RoundEven(ti->Score * ((copies - 1) * 0.1 + 1)));
  setBonus(addPerCount > 0 ? addPerCount : 0);
  TrickId = ti->ID;
  onGachaResult = onres;

  // The trick's ID in the names tells the widgets of different rows apart.
  const std::string id = std::to_string(TrickId);
  row->name = "TrickBar" + id;
  btnTap->name = "btnTrickBar" + id;
  goOn->name = "TrickBarOn" + id;
  goOff->name = "TrickBarOff" + id;
  txType->name = "TrickBarType" + id;
  txStar->name = "TrickBarStar" + id;
  txName->name = "TrickBarName" + id;
  txBonus->name = "TrickBarBonus" + id;
  txScore->name = "TrickBarScore" + id;
}

// Starts from the stored addPerCount, so repeated calls do not add up. With score 200, 2 steps and
// minus 3, an active bar shows 180 and "200 -10%". An inactive bar ignores minus and shows its own
// full value.
void UITrickBar::SetMinus(int minus) {
  if (!isOn_) {
    if (addPerCount > 0) {
      txScore->text = std::to_string(UISkate::RoundEven(score * (addPerCount * 0.1 + 1)));
      setBonus(addPerCount);
    } else {
      txBonus->text.clear();
      txScore->text = std::to_string(score);
    }
    return;
  }
  const int v = addPerCount - minus;
  setBonus(v);
  txScore->text = std::to_string(UISkate::RoundEven(score * (v * 0.1 + 1)));
}

// isOn_ is kept, and the next showOn brings one of the labels back.
void UITrickBar::HideTuta() {
  goOn->visible = false;
  goOff->visible = false;
}

// The display switches before the callback runs. A refused deactivation changes nothing and calls
// nothing, and gacha result rows ignore taps.
void UITrickBar::BarTap() {
  if (onGachaResult) return;
  if (isOn_) {
    // The last active air trick cannot be switched off.
    if (DB::instance().dbTrick.IsCanTrickDeactive(TrickId)) {
      showOn(false);
      if (DeactivateAction) DeactivateAction();
    }
  } else {
    showOn(true);
    if (ActivateAction) ActivateAction();
  }
}
