// The main menu: the buttons shown over the posing skater when the player leaves the
// riding. It opens the skater, trick and park editors, the park list, the battle entry,
// the settings, visitor, EX, class and rank panels, returns to riding, and shows the
// visit notice.
//
// Widgets (layer "CanvasMainMenu"): group "goMainBtns" with "btnEditSkater",
// "btnEditTrick", "btnEditPark", "btnOtherPark" (PARKS), "btnBattle", "btnReplay" (the replay
// list), "btnGoMy" (RIDE / HOME),
// "btnClass" (child "txClass"), "btnRank", "btnVisitor" (child "txVisitor"),
// "btnEx" (child "txEx"), "btnSetting", "btnTitle"; the visit notice "goInfoVisit" with
// "txInfoVisit" and "btnCloseInfoVisit".
#pragma once

#include <string>

#include "engine/object.h"

namespace eng {
class Widget;
}
class UIController;
class TextTable;

class UIMainMenu : public eng::Behaviour {
 public:
  static UIMainMenu* instance();

  UIController* uiController = nullptr;  // found when unset
  eng::Widget* goMainBtns = nullptr;
  eng::Widget* btnEditSkater = nullptr;
  eng::Widget* btnEditTrick = nullptr;
  eng::Widget* btnEditPark = nullptr;
  eng::Widget* btnGoMy = nullptr;
  eng::Widget* btnClass = nullptr;
  eng::Widget* btnSetting = nullptr;
  eng::Widget* btnVisitor = nullptr;
  eng::Widget* btnEx = nullptr;
  eng::Widget* btnOtherPark = nullptr;
  eng::Widget* btnBattle = nullptr;
  eng::Widget* btnReplay = nullptr;
  eng::Widget* btnRank = nullptr;
  eng::Widget* btnTitle = nullptr;
  eng::Widget* goInfoVisit = nullptr;
  eng::Widget* txInfoVisit = nullptr;
  eng::Widget* btnCloseInfoVisit = nullptr;
  eng::Widget* txVisitor = nullptr;
  eng::Widget* txEx = nullptr;
  eng::Widget* txClass = nullptr;

  // Stamina the battle entry takes.
  static constexpr int kBattleStamina = 30;

  void Init();
  void ShowBtns(bool isShow);
  bool IsActive() const;
  void SetClassOnBtn(const std::string& c);
  void SetVisitorOnBtn(int v);
  void SetExOnBtn(int e);
  void SetRankOnBtn(int) {}
  void SetInfoVisit();
  // Back to the start-up scene.
  void BackMenu();
  // The battle entry question, and its Yes.
  void AskBattle();
  void EnterBattle();
  // Writes the labels of the current language.
  void Relabel();

  static const TextTable& texts();

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void build();
  UIController* uic();
  eng::Widget* layer_ = nullptr;
  eng::Widget* txRankBtn_ = nullptr;
  bool wideDone_ = false;
};
