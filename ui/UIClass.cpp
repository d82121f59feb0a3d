/*
 * Builds the class panel, works out a standing from a rank history and places a marker for it on a
 * vertical scale. ShowForPlayer runs the whole path: StandingOf turns the stored history into a
 * class index and a percentage, SetClassInfo writes them into the marker and labels, and Show
 * reveals the panel. The widgets must exist before the last two run, while StandingOf is static
 * and needs no panel.
 */
#include "ui/UIClass.h"

#include <cmath>
#include <sstream>

#include "data/DB.h"
#include "engine/ui.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;

namespace {
const TextTable kTexts("Class", {
                                    {"title", "クラス", "CLASS"},
                                });

// Rank sums of each class letter, best first (the ranges DB::GetClass uses).
struct Range {
  const char* letter;
  int lo, hi;
};
constexpr Range kRanges[] = {{"S", 10, 10}, {"A", 11, 17}, {"B", 18, 26}, {"C", 27, 37},
                             {"D", 38, 50}, {"E", 51, 65}, {"F", 66, 82}, {"G", 83, 100}};

// Rounds to one decimal by scaling: 66.67 becomes 667 / 10 and prints as 66.7, while a whole 50
// prints without a decimal.
std::string percentText(float p) {
  std::ostringstream o;
  o << std::round(p * 10) / 10;
  return o.str();
}
}  // namespace

const TextTable& UIClass::texts() { return kTexts; }

void UIClass::build() {
  if (root) return;
  makePanel("goUiClass", {1100, 820}, "txClassTitle", &txTitle_);
  txName = WidgetKit::addLabel(root, "txName", Anchor::Center, {230, -60}, {560, 70}, 44);
  txNum = WidgetKit::addLabel(root, "txNum", Anchor::Center, {230, 30}, {560, 70}, 44);
  txNum->textColor = {1.0f, 0.85f, 0.45f, 1};
  // The scale: one label per class, lowest at the bottom; the marker slides along it.
  scaleMidY_ = 40;
  Widget* bar = root->add(eng::WidgetKind::Image, "goClassBar");
  bar->position = {-250, scaleMidY_ - 30};
  bar->size = {12, 600};
  bar->color = {1, 1, 1, 0.35f};
  bar->blocksPointer = false;
  for (int i = 0; i < 10; ++i) {
    Widget* t = WidgetKit::addLabel(root, "txClassStep" + std::to_string(i), Anchor::Center,
                                    {-360, scaleMidY_ - linePosY[i]}, {160, 50}, 34);
    t->text = StrClasses[i];
  }
  goLine = root->add(eng::WidgetKind::Image, "goLine");
  goLine->position = {-250, scaleMidY_};
  goLine->size = {120, 14};
  goLine->color = Style::kAccent;
  goLine->blocksPointer = false;
}

void UIClass::SetClassInfo(int c, float p) {
  // An index outside StrClasses falls back to 0. Classes N to S lie 56 apart, so p scales to that
  // step: class 6 at 50 percent has height 112 + 28 = 140 and y 40 - 140 = -100.
  if (c < 0 || c >= int(StrClasses.size())) c = 0;
  // Layout y runs downwards; the class heights run upwards.
  goLine->position.y = scaleMidY_ - (linePosY[c] + p * 56 / 100);
  txName->text = DB::instance().UserDisplayName;
  txNum->text = std::string("[ ") + StrClasses[c] + " ]  -  " + percentText(p) + "%";
}

UIClass::Standing UIClass::StandingOf(const std::string& history) {
  const std::string letter = DB::GetClass(history);
  if (letter == "N") return {0, 0};
  const int sum = DB::GetSumRank(history);
  for (int i = 0; i < 8; ++i) {
    const Range& r = kRanges[i];
    if (letter != r.letter) continue;
    // S is index 8, G index 1.
    const int index = 8 - i;
    const float span = float(r.hi - r.lo + 1);
    // A sum of 20 in B (18 to 26) gives 6 * 100 / 9, about 66.7. The span counts both ends, so
    // even the best sum of a range stays below 100.
    return {index, float(r.hi - sum) * 100.0f / span};
  }
  return {0, 0};
}

void UIClass::ShowForPlayer() {
  txTitle_->text = kTexts("title");
  const Standing s = StandingOf(DB::instance().CurrentRankHistory);
  SetClassInfo(s.classIndex, s.percent);
  Show(true);
}

void UIClass::Show(bool isShow) { root->visible = isShow; }
