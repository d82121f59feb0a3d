// The trick screen: the player's owned air and grind tricks as two lists of trick rows
// (each with its bonus, or the penalty for having fewer than ten air tricks on), the draw
// odds, and the two draw buttons (one trick for X10, eleven for X100).
//
// A row's switch is real: off keeps the trick out of the air queue, on puts it back; the
// last air trick that is on cannot be switched off. The flags are stored when the screen
// closes.
//
// Widgets (under "goTrick"): tabs "btnTabAir", "btnTabGrind"; lists in "scrollAir" /
// "scrollGrind" (contents "goListContentAir" / "goListContentGrind", rows "TrickBar<id>",
// switches "btnTrickBar<id>"); "btnGachaListOpen", "goGachaList" ("txGachaList",
// "btnGachaListClose"); "btnNewTrick1", "btnNewTrick11"; "goExplain".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {
class Widget;
}
class UITrickBar;

class UIEditTrick : public eng::Behaviour {
 public:
  static UIEditTrick* instance();

  eng::Widget* goTrick = nullptr;
  eng::Widget* goListContentAir = nullptr;
  eng::Widget* goListContentGrind = nullptr;
  eng::Widget* scrollAir = nullptr;
  eng::Widget* scrollGrind = nullptr;
  eng::Widget* btnTabAir = nullptr;
  eng::Widget* btnTabGrind = nullptr;
  eng::Widget* goGachaList = nullptr;
  eng::Widget* txGachaList = nullptr;
  eng::Widget* btnGachaListOpen = nullptr;
  eng::Widget* btnGachaListClose = nullptr;
  eng::Widget* btnNewTrick1 = nullptr;
  eng::Widget* btnNewTrick11 = nullptr;
  eng::Widget* goExplain = nullptr;
  eng::Widget* txExplainJa = nullptr;
  eng::Widget* txExplainEn = nullptr;

  std::vector<UITrickBar*> listUtbAir;  // air rows in list order (owned by rows_)

  void Init();
  void MakeList();
  void AdjustScoreByActCnt();
  void makeGachaList();
  int GetTrickNumAir() const { return static_cast<int>(listUtbAir.size()); }
  void ShowTrick(bool isshow);
  bool IsActive() const;
  // The Back step while the screen shows: store the switches, close, back to the menu.
  void BackAction();
  // The explanation in the current language (also after a language change).
  void SetExplainLanguage();
  // The two draw buttons.
  void NewTrick(int len);
  int RowCountGrind() const { return grindRows_; }

  UIEditTrick();
  ~UIEditTrick() override;
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void build();
  void tapRow(UITrickBar* bar);
  void showTab(bool air);
  std::vector<std::unique_ptr<UITrickBar>> rows_;
  int grindRows_ = 0;
  bool inited_ = false;
};
