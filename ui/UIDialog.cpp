#include "ui/UIDialog.h"

#include "data/DB.h"
#include "engine/scheduler.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "ui/Lang.h"
#include "ui/Style.h"
#include "ui/UIHeader.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
UIDialog* g_instance = nullptr;

bool shown(const Widget* w) { return w && w->visible; }

Widget* addPanel(Widget* parent, const char* name, eng::Vec2 size) {
  Widget* p = parent->add(WidgetKind::Panel, name);
  p->size = size;
  p->color = Style::kPanel;
  p->visible = false;
  return p;
}

Widget* addButton(Widget* parent, const char* name, const std::string& label, eng::Vec2 pos, eng::Vec2 size = {260, 100}) {
  return WidgetKit::addButton(parent, name, label, Anchor::Center, pos, size, 36);
}

bool isBattle() { return DB::instance().gameMode == DB::GameMode::BATTLE; }
}  // namespace

UIDialog* UIDialog::instance() { return g_instance; }

void UIDialog::awake() {
  g_instance = this;
  build();
}

void UIDialog::start() { wire(); }

void UIDialog::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  if (eng::World::exists()) eng::World::current().scheduler().stopAll(this);
  if (root_ && eng::UI::root().find("DialogLayer") == root_) eng::UI::root().remove(root_);
  root_ = nullptr;
}

void UIDialog::build() {
  if (root_) return;
  // A layer over the whole screen so the dialogs sit above every other panel.
  root_ = eng::UI::root().add(WidgetKind::Panel, "DialogLayer");
  root_->anchor = Anchor::Stretch;
  root_->size = {0, 0};
  root_->color = {0, 0, 0, 0};
  root_->blocksPointer = false;

  goXtoCoin = addPanel(root_, "goXtoCoin", {1100, 560});
  btnCoin100 = addButton(goXtoCoin, "btnCoin100", "100 COIN\nX 10", {-390, -60});
  btnCoin500 = addButton(goXtoCoin, "btnCoin500", "500 COIN\nX 50", {-130, -60});
  btnCoin1000 = addButton(goXtoCoin, "btnCoin1000", "1000 COIN\nX 100", {130, -60});
  btnCoin3000 = addButton(goXtoCoin, "btnCoin3000", "3000 COIN\nX 300", {390, -60});
  btnCoinBack = addButton(goXtoCoin, "btnCoinBack", "BACK", {0, 170});

  goX = addPanel(root_, "goX", {1100, 560});
  btnX10 = addButton(goX, "btnX10", "X 10", {-390, -60});
  btnX50 = addButton(goX, "btnX50", "X 50", {-130, -60});
  btnX100 = addButton(goX, "btnX100", "X 100", {130, -60});
  btnX300 = addButton(goX, "btnX300", "X 300", {390, -60});
  btnXBack = addButton(goX, "btnXBack", "BACK", {0, 170});

  // The question goes last so it draws over an open shop.
  goDialog = addPanel(root_, "goDialog", {1000, 520});
  txQuestion = goDialog->add(WidgetKind::Text, "txQuestion");
  txQuestion->position = {0, -70};
  txQuestion->size = {920, 300};
  txQuestion->fontSize = 40;
  txQuestion->textColor = {1, 1, 1, 1};
  txQuestion->blocksPointer = false;
  btnYes = addButton(goDialog, "btnYes", "YES", {-170, 170});
  btnNo = addButton(goDialog, "btnNo", "NO", {170, 170});
  btnOk = addButton(goDialog, "btnOk", "OK", {0, 170});
}

void UIDialog::wire() {
  if (wired_) return;
  wired_ = true;
  btnYes->onClick = [this] { OnYes(); };
  btnNo->onClick = [this] { OnNo(); };
  btnOk->onClick = [this] { OnOk(); };
  // In a battle the shops stay unwired.
  if (isBattle()) return;

  btnCoin100->onClick = [this] {
    askCoin(100, "100 COIN を購入しますか？\nX 10 を消費します", "想要获得100个金币嘛？\n\n它需要10个现金来兑换");
  };
  btnCoin500->onClick = [this] {
    askCoin(500, "500 COIN を購入しますか？\nX 50 を消費します", "想要获得500个金币嘛？\n\n它需要50个现金来兑换");
  };
  btnCoin1000->onClick = [this] {
    askCoin(1000, "1000 COIN を購入しますか？\nX 100 を消費します", "想要获得1000个金币嘛？\n\n它需要100个X现金来兑换");
  };
  btnCoin3000->onClick = [this] {
    askCoin(3000, "3000 COIN を購入しますか？\nX 300 を消費します", "想要获得3000个金币嘛？\n\n它需要300个X现金来兑换");
  };
  btnCoinBack->onClick = [this] { RemoveDialog(); };

  btnX10->onClick = [this] { askX(1, "X 10\n購入しますか？", "你想要获得10个X现金嘛 ?"); };
  btnX50->onClick = [this] { askX(2, "X 50\n購入しますか？", "你想要获得50个X现金嘛  ?"); };
  btnX100->onClick = [this] { askX(3, "X 100\n購入しますか？", "你想要获得100个X现金嘛  ?"); };
  btnX300->onClick = [this] { askX(4, "X 300\n購入しますか？", "你想要获得300个X现金嘛  ?"); };
  btnXBack->onClick = [this] {
    RemoveDialog();
    if (ActEndX) {
      Action a = std::move(ActEndX);
      ActEndX = nullptr;
      a();
    }
  };
}

void UIDialog::askCoin(int coins, const std::string& ja, const std::string& other) {
  ActYes = [this, coins] {
    if (ActCoin) ActCoin(coins);
  };
  PutDialogYesNo(Tx(ja, other));
}

void UIDialog::askX(int pack, const std::string& ja, const std::string& other) {
  ActYes = [this, pack] {
    cashVideoNum = pack;
    Host::Call(Host::kCashVideo);
  };
  PutDialogYesNo(Tx(ja, other));
}

// Yes and No run their action from a copy, so an action may set new actions or open a
// new dialog without destroying itself; both actions are cleared afterwards.
void UIDialog::answerYesNo(Action answer) {
  goDialog->visible = false;
  if (answer) answer();
  ActYes = nullptr;
  ActNo = nullptr;
}

void UIDialog::OnYes() { answerYesNo(ActYes); }

void UIDialog::OnNo() { answerYesNo(ActNo); }

void UIDialog::OnOk() {
  goDialog->visible = false;
  Action a = ActOk;
  if (a) a();
  ActOk = nullptr;
}

void UIDialog::PutDialogYesNo(const std::string& text) {
  txQuestion->text = text;
  btnOk->visible = false;
  btnYes->visible = true;
  btnNo->visible = true;
  goDialog->visible = true;
}

void UIDialog::PutDialogOk(const std::string& text) {
  txQuestion->text = text;
  btnOk->visible = true;
  btnYes->visible = false;
  btnNo->visible = false;
  goDialog->visible = true;
}

void UIDialog::PutDialogCoin() { goXtoCoin->visible = true; }
void UIDialog::PutDialogX() { goX->visible = true; }

void UIDialog::RemoveDialog() {
  goDialog->visible = false;
  goXtoCoin->visible = false;
  goX->visible = false;
}

bool UIDialog::IsDialogActive() const {
  if (isBattle()) return shown(goDialog);
  return shown(goDialog) || shown(goXtoCoin);
}

bool UIDialog::IsLoading() const { return shown(goDialog) && txQuestion->text == strLoading; }

void UIDialog::RemoveDialogLoading() {
  if (IsLoading()) RemoveDialog();
}

void UIDialog::RemoveDialogWithoutLoad() {
  if (!IsLoading()) RemoveDialog();
}

UIHeader* UIDialog::header() {
  if (!uiHeader) uiHeader = UIHeader::instance();
  return uiHeader;
}

void UIDialog::CashVideo_CallBack() {
  int amount = 0;
  switch (cashVideoNum) {
    case 1: amount = 10; break;
    case 2: amount = 50; break;
    case 3: amount = 100; break;
    case 4: amount = 300; break;
    default: return;
  }
  if (ActEndX) {
    ActOk = [this] {
      Action a = std::move(ActEndX);
      ActEndX = nullptr;
      if (a) a();
    };
  }
  DB& db = DB::instance();
  db.CurrentChargedX += amount;
  db.SaveState();
  if (header()) header()->ResetHeaderInfo();
}

void UIDialog::CoinVideo_CallBack() {
  if (ActCoin) ActCoin(3000);
}

void UIDialog::Buy300X() {
  DB& db = DB::instance();
  db.CurrentChargedX += 300;
  db.SaveState();
  if (header()) header()->ResetHeaderInfo();
}

void UIDialog::ShowVIVO() {}

bool UIDialog::onHostMessage(const std::string& method) {
  if (method == "CashVideo_CallBack") CashVideo_CallBack();
  else if (method == "CoinVideo_CallBack") CoinVideo_CallBack();
  else if (method == "Buy300X") Buy300X();
  else if (method == "ShowVIVO") ShowVIVO();
  else return false;
  return true;
}

void UIDialog::update() {
  if (header()) header()->ResetHeaderInfo();
  if (IsLoading()) {
    timeLoading += eng::Time::deltaTime();
    if (timeLoading > 20) txQuestion->text = Tx("応答がありません\n", "No response.");
  }
}
