// The strip at the top of the menu screens: the player's editable display name, the X,
// COIN and stamina counters and a "+" button beside each.
//
// Widgets (under the UI root): "goHeader" strip with "txName", "btnName", "inputName",
// "goX" / "txX" / "btnAddX", "goCoin" / "txCoin" / "btnAddCoin", "goSta" / "txSta" / "btnAddSta";
// each group has its caption ("txXCaption" …) and icon ("txXCaptionIcon": gem, coin, bolt).
#pragma once

#include <string>

#include "engine/object.h"

namespace eng {
class Widget;
}
class UIDialog;
class TextTable;

class UIHeader : public eng::Behaviour {
 public:
  static UIHeader* instance();

  eng::Widget* goHeader = nullptr;
  eng::Widget* txName = nullptr;
  eng::Widget* goX = nullptr;
  eng::Widget* goCoin = nullptr;
  eng::Widget* goSta = nullptr;
  eng::Widget* txX = nullptr;
  eng::Widget* txCoin = nullptr;
  eng::Widget* txSta = nullptr;
  eng::Widget* inputName = nullptr;
  eng::Widget* btnName = nullptr;
  eng::Widget* btnAddX = nullptr;
  eng::Widget* btnAddCoin = nullptr;
  eng::Widget* btnAddSta = nullptr;
  eng::Widget* rectBtnName = nullptr;  // the name button's layout rectangle
  float defRectX_btnName = 0;

  UIDialog* dialog = nullptr;  // found when unset

  void Init();
  void ShowHeader(bool isShow);
  void ShowNameBtn(bool isShow);
  void ResetHeaderInfo();
  // Writes the labels of the current language.
  void Relabel();

  // Name edit: the name button, and the end of editing with the entered text.
  void StartNameEdit();
  void EndNameEdit(const std::string& text);
  // The header's coin action (n coins for n / 10 X) and the stamina offer.
  void BuyCoin(int n);
  void OfferStamina();
  void RecoverStamina();

  static const TextTable& texts();

  // Length in UTF-16 code units of a UTF-8 text.
  static int Utf16Length(const std::string& utf8);

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void build();
  UIDialog* dlg();
  bool wideDone_ = false;
  bool nameBtnShown_ = false;
};
