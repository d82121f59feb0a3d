// The rank panel: the places of the player's last ten battles, newest first.
//
// Widgets: panel "goUiRank" with "txRankTitle", "txRankList", "txRankEmpty".
#pragma once

#include <string>

#include "ui/MenuPanel.h"

namespace eng {
class Widget;
}
class TextTable;

class UIRank : public MenuPanel<UIRank> {
 public:
  eng::Widget* txList = nullptr;

  void Show(bool isShow);

  // Battles recorded in a rank history (entries other than -1).
  static int BattleCount(const std::string& rankHistory);
  // One line per recorded battle: "1.  3rd" …, in the current language.
  static std::string ListText(const std::string& rankHistory);

  static const TextTable& texts();

 private:
  friend class MenuPanel<UIRank>;
  void build();
  eng::Widget* txTitle_ = nullptr;
  eng::Widget* txEmpty_ = nullptr;
};
