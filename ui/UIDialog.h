// The one modal dialog of the park scene (a question with Yes / No, or a message with
// OK) with one-shot actions, plus the coin shop and the X shop. It also takes the
// host application's completion messages (its object is named Host::kReceiverObject).
//
// Widgets (under the UI root):
//   "dlgScrim" dims the screen under an open dialog or shop
//   "goDialog" panel: "txQuestion", "btnYes", "btnNo", "btnOk"
//   "goXtoCoin" coin shop: "btnCoin100", "btnCoin500", "btnCoin1000", "btnCoin3000", "btnCoinBack"
//   (each pack shows its icon, "btnCoin100Icon" …, "btnX10Icon" …)
//   "goX" X shop: "btnX10", "btnX50", "btnX100", "btnX300", "btnXBack"
#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "startup/HostBridge.h"

namespace eng {
class Widget;
}
class UIHeader;
class TextTable;

class UIDialog : public eng::Behaviour, public Host::MessageReceiver {
 public:
  using Action = std::function<void()>;

  static UIDialog* instance();

  eng::Widget* goDialog = nullptr;
  eng::Widget* goXtoCoin = nullptr;
  eng::Widget* goX = nullptr;
  eng::Widget* btnYes = nullptr;
  eng::Widget* btnNo = nullptr;
  eng::Widget* btnOk = nullptr;
  eng::Widget* btnCoin100 = nullptr;
  eng::Widget* btnCoin500 = nullptr;
  eng::Widget* btnCoin1000 = nullptr;
  eng::Widget* btnCoin3000 = nullptr;
  eng::Widget* btnCoinBack = nullptr;
  eng::Widget* btnX10 = nullptr;
  eng::Widget* btnX50 = nullptr;
  eng::Widget* btnX100 = nullptr;
  eng::Widget* btnX300 = nullptr;
  eng::Widget* btnXBack = nullptr;
  eng::Widget* txQuestion = nullptr;

  Action ActYes, ActNo, ActOk;
  std::function<void(int)> ActCoin;
  Action ActEndX;
  const std::string strLoading = "LOADING...";
  float timeLoading = 0;  // seconds
  int cashVideoNum = 0;   // 1..4: the X pack last asked of the host

  // The header refreshed every frame and after a credit (found when unset).
  UIHeader* uiHeader = nullptr;

  void PutDialogYesNo(const std::string& text);
  void PutDialogOk(const std::string& text);
  // The loading text, without buttons; after 20 s it turns into "No response.".
  void PutDialogLoading();
  void PutDialogCoin();
  void PutDialogX();
  void RemoveDialog();
  bool IsDialogActive() const;
  bool IsLoading() const;
  void RemoveDialogLoading();
  void RemoveDialogWithoutLoad();

  // Pays X (free first) when the total covers the cost and runs onPaid; otherwise shows
  // "not enough X" and takes nothing. Every payment in X goes through here.
  bool PayXOrRefuse(int cost, Action onPaid = nullptr);

  // The dialog's and the shops' texts.
  static const TextTable& texts();

  // Host callbacks.
  void CashVideo_CallBack();
  void CoinVideo_CallBack();
  void Buy300X();
  void ShowVIVO();
  bool onHostMessage(const std::string& method) override;

  // Button handlers.
  void OnYes();
  void OnNo();
  void OnOk();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  // Hides the dialog, runs the answer (a copy, so it may set new actions) and clears Yes and No.
  void answerYesNo(Action answer);
  void build();
  void wire();
  void askCoin(int coins, const char* textId);
  void askX(int pack, const char* textId);
  void relabel();
  void coverShop();
  void uncoverShop();
  void refreshScrim();
  UIHeader* header();
  eng::Widget* root_ = nullptr;
  eng::Widget* scrim_ = nullptr;
  eng::Widget* coveredShop_ = nullptr;  // a shop hidden under the question
  eng::Widget* txCoinTitle_ = nullptr;
  eng::Widget* txCoinHint_ = nullptr;
  eng::Widget* txXTitle_ = nullptr;
  eng::Widget* txXHint_ = nullptr;
  bool wired_ = false;
};
