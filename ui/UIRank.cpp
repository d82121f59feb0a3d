/*
 * Turns a comma-separated rank history into the lines of the rank panel. BattleCount and ListText
 * split the string the same way and both rely on isPlace to decide which entries count. Show
 * refreshes the texts from the database only when opening, and needs the panel to be built.
 */
#include "ui/UIRank.h"

#include "data/DB.h"
#include "data/TextUtil.h"
#include "engine/ui.h"
#include "ui/Texts.h"
#include "ui/WidgetKit.h"

using eng::Anchor;

namespace {
const TextTable kTexts("Rank", {
                                   {"title", "最近のバトル結果", "RECENT BATTLES"},
                                   {"empty", "まだバトルの記録がありません", "No battles yet."},
                                   {"line", "{0}戦前　{1}位", "{0} battle(s) ago:  #{1}"},
                                   {"latest", "前回　{0}位", "Last battle:  #{0}"},
                               });

bool isPlace(const std::string& p, int& v) {
  // The six-character limit and the digit check keep std::stoi from throwing or overflowing. "0"
  // is rejected at the end, and v has meaning only when the result is true.
  if (p.empty() || p.size() > 6 || p == "-1") return false;
  for (char c : p)
    if (c < '0' || c > '9') return false;
  v = std::stoi(p);
  return v > 0;
}
}  // namespace

const TextTable& UIRank::texts() { return kTexts; }

void UIRank::build() {
  if (root) return;
  makePanel("goUiRank", {900, 820}, "txRankTitle", &txTitle_);
  txList = WidgetKit::addLabel(root, "txRankList", Anchor::Center, {0, 40}, {760, 640}, 40);
  txEmpty_ = WidgetKit::addLabel(root, "txRankEmpty", Anchor::Center, {0, 0}, {760, 100}, 40);
}

int UIRank::BattleCount(const std::string& history) {
  int n = 0, v = 0;
  for (const std::string& p : TextUtil::split(history, ','))
    if (isPlace(p, v)) ++n;
  return n;
}

std::string UIRank::ListText(const std::string& history) {
  std::string out;
  int ago = 0, v = 0;
  for (const std::string& p : TextUtil::split(history, ',')) {
    // Counts skipped entries too, so the distance stays right: "3,-1,2" lists place 3 as the last
    // battle and place 2 as 3 battles ago.
    ++ago;
    if (!isPlace(p, v)) continue;
    if (!out.empty()) out += "\n";
    out += ago == 1 ? kTexts("latest", {std::to_string(v)}) : kTexts("line", {std::to_string(ago), std::to_string(v)});
  }
  return out;
}

void UIRank::Show(bool isShow) {
  if (isShow) {
    txTitle_->text = kTexts("title");
    txList->text = ListText(DB::instance().CurrentRankHistory);
    txEmpty_->text = kTexts("empty");
    // Visible only when no entry was a valid place.
    txEmpty_->visible = txList->text.empty();
  }
  root->visible = isShow;
}
