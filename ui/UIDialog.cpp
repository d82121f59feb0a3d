/*
 * Builds the dialog layer (one question panel, a coin shop and an X shop over a dimming scrim) and
 * runs the actions that callers leave in the action slots. A shop pack puts its purchase into
 * ActYes and asks a question; Yes then calls ActCoin for coins, or the host application for X,
 * whose answer comes back through onHostMessage and is credited to DB. What is open is read from
 * the panels' visible flags, so code that changes one must also bring the scrim up to date.
 * Widgets are built in awake and get their handlers in start.
 */
#include "ui/UIDialog.h"

#include "data/DB.h"
#include "engine/scheduler.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIHeader.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
UIDialog* g_instance = nullptr;

// Each row is an id, the Japanese text and the English text. Ids such as "coin100" and "x10" are
// passed as plain strings by wire(), so renaming one means changing both places. The {0} in "xGot"
// is filled with the credited amount.
const TextTable kTexts(
    "Dialog", {
                  {"yes", "はい", "YES"},
                  {"no", "いいえ", "NO"},
                  {"ok", "OK", "OK"},
                  {"back", "戻る", "BACK"},
                  {"coinTitle", "COIN ショップ", "COIN SHOP"},
                  {"coinHint", "X を COIN に交換します", "Trade X for COIN"},
                  {"xTitle", "X ショップ", "GET X"},
                  {"xHint", "短い休憩を見ると X がもらえます", "Watch a short break to get X"},
                  {"coin100", "100 COIN を購入しますか？\nX 10 を消費します", "Buy 100 COIN?\nIt uses X 10."},
                  {"coin500", "500 COIN を購入しますか？\nX 50 を消費します", "Buy 500 COIN?\nIt uses X 50."},
                  {"coin1000", "1000 COIN を購入しますか？\nX 100 を消費します", "Buy 1000 COIN?\nIt uses X 100."},
                  {"coin3000", "3000 COIN を購入しますか？\nX 300 を消費します", "Buy 3000 COIN?\nIt uses X 300."},
                  {"x10", "X 10\n購入しますか？", "Get X 10?"},
                  {"x50", "X 50\n購入しますか？", "Get X 50?"},
                  {"x100", "X 100\n購入しますか？", "Get X 100?"},
                  {"x300", "X 300\n購入しますか？", "Get X 300?"},
                  {"noResponse", "応答がありません\n", "No response."},
                  {"notEnoughX", "X が足りません", "Not enough X."},
                  {"xGot", "X {0} を獲得しました", "You got X {0}."},
              });

// Accepts null, so state tests can run before build() has made the panels.
bool shown(const Widget* w) { return w && w->visible; }

Widget* addPanel(Widget* parent, const char* name, eng::Vec2 size) {
  return WidgetKit::addPanel(parent, name, Anchor::Center, {0, 0}, size);
}

Widget* addButton(Widget* parent, const char* name, const std::string& label, eng::Vec2 pos,
                  eng::Vec2 size = {260, 110}) {
  return WidgetKit::addButton(parent, name, label, Anchor::Center, pos, size, 38);
}

// A pack button with the picture of what it gives: a coin between the label's two lines,
// or a gem above "X n".
Widget* addShopPack(Widget* parent, const char* name, const std::string& label, eng::Vec2 pos, const char* icon,
                    float iconY) {
  Widget* b = addButton(parent, name, label, pos, {230, 200});
  b->color = Style::kButtonLight;
  Widget* pic = b->add(WidgetKind::Image, std::string(name) + "Icon");
  pic->position = {0, iconY};
  pic->size = {52, 52};
  pic->icon = icon;
  pic->blocksPointer = false;
  return b;
}

Widget* addTitle(Widget* parent, const char* name, float y, float font) {
  return WidgetKit::addLabel(parent, name, Anchor::Center, {0, y}, {1000, 80}, font);
}

// The name is also the stem of the picture's widget: "btnCoin100" gets "btnCoin100Icon".
struct Pack {
  const char* name;
  const char* label;
};

struct PackLook {
  const char* icon;
  float iconY;  // from the button's centre
};

// A shop: title, hint, four packs in a row and a back button.
Widget* addShop(Widget* parent, const char* name, const std::string& textPrefix, const Pack (&packs)[4],
                PackLook look, Widget** const (&out)[4], Widget** back, const char* backName, Widget** title,
                Widget** hint) {
  // Title and hint widgets are named from the prefix: "txCoin" gives "txCoinTitle" and
  // "txCoinHint". Their text stays equal to that name until relabel() runs at the end of build().
  Widget* shop = addPanel(parent, name, {1200, 640});
  *title = addTitle(shop, (textPrefix + "Title").c_str(), -250, 52);
  *hint = addTitle(shop, (textPrefix + "Hint").c_str(), -175, 34);
  // Four packs at a pitch of 270 give x = -405, -135, 135 and 405, which centres the row; buttons
  // 230 wide leave gaps of 40. Each out entry points at the member that receives the button.
  for (int i = 0; i < 4; ++i) *out[i] = addShopPack(shop, packs[i].name, packs[i].label, {-405.0f + 270 * i, 0}, look.icon, look.iconY);
  *back = addButton(shop, backName, "BACK", {0, 220});
  return shop;
}

// Reads the mode at the time of the call, while wire() uses the answer just once, when the
// handlers are attached.
bool isBattle() { return DB::instance().gameMode == DB::GameMode::BATTLE; }
}  // namespace

const TextTable& UIDialog::texts() { return kTexts; }

UIDialog* UIDialog::instance() { return g_instance; }

void UIDialog::awake() {
  g_instance = this;
  build();
}

// Handlers are attached here and not in awake, because the wiring depends on the game mode found
// at start.
void UIDialog::start() { wire(); }

// The instance pointer is cleared only if it still names this object, so a newer dialog keeps its
// place. Scheduled calls owned by this object are stopped, and the layer is removed only while the
// UI root still holds that same widget.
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
  // Dims the screen and takes every press while a dialog or a shop is up.
  scrim_ = root_->add(WidgetKind::Panel, "dlgScrim");
  scrim_->anchor = Anchor::Stretch;
  scrim_->size = {0, 0};
  scrim_->color = {0.01f, 0.02f, 0.05f, 0.66f};
  // Being modal is what keeps presses from reaching the screens below; refreshScrim() turns it on
  // and off with the panels.
  scrim_->modal = true;
  scrim_->visible = false;

  // Addresses of the member pointers, in the same order as the packs listed below; addShop fills
  // them by index.
  Widget** coin[] = {&btnCoin100, &btnCoin500, &btnCoin1000, &btnCoin3000};
  goXtoCoin = addShop(root_, "goXtoCoin", "txCoin",
                      {{"btnCoin100", "100 COIN\n\nX 10"},
                       {"btnCoin500", "500 COIN\n\nX 50"},
                       {"btnCoin1000", "1000 COIN\n\nX 100"},
                       {"btnCoin3000", "3000 COIN\n\nX 300"}},
                      {"coin", -6}, coin, &btnCoinBack, "btnCoinBack", &txCoinTitle_, &txCoinHint_);
  Widget** x[] = {&btnX10, &btnX50, &btnX100, &btnX300};
  goX =
      addShop(root_, "goX", "txX", {{"btnX10", "X 10"}, {"btnX50", "X 50"}, {"btnX100", "X 100"}, {"btnX300", "X 300"}},
              {"gem", -64}, x, &btnXBack, "btnXBack", &txXTitle_, &txXHint_);

  // The question goes last so it draws over everything else of the layer.
  goDialog = addPanel(root_, "goDialog", {1000, 520});
  txQuestion = goDialog->add(WidgetKind::Text, "txQuestion");
  txQuestion->position = {0, -60};
  txQuestion->size = {920, 320};
  txQuestion->fontSize = 42;
  txQuestion->textColor = {1, 1, 1, 1};
  txQuestion->blocksPointer = false;
  btnYes = addButton(goDialog, "btnYes", "YES", {-170, 175});
  btnYes->color = Style::kAccent;
  btnNo = addButton(goDialog, "btnNo", "NO", {170, 175});
  btnOk = addButton(goDialog, "btnOk", "OK", {0, 175});
  btnOk->color = Style::kAccent;
  relabel();
}

// Labels follow the language each time a panel opens (the language may change meanwhile).
void UIDialog::relabel() {
  btnYes->text = kTexts("yes");
  btnNo->text = kTexts("no");
  btnOk->text = kTexts("ok");
  btnCoinBack->text = btnXBack->text = kTexts("back");
  txCoinTitle_->text = kTexts("coinTitle");
  txCoinHint_->text = kTexts("coinHint");
  txXTitle_->text = kTexts("xTitle");
  txXHint_->text = kTexts("xHint");
}

// One panel at a time: a question over a shop hides the shop, which comes back when
// the question is answered without opening another one.
void UIDialog::coverShop() {
  // When neither shop is visible the method returns without touching coveredShop_, so a second
  // question opened over the first still remembers the shop hidden earlier.
  if (shown(goXtoCoin))
    coveredShop_ = goXtoCoin;
  else if (shown(goX))
    coveredShop_ = goX;
  else
    return;
  coveredShop_->visible = false;
}

void UIDialog::uncoverShop() {
  if (!coveredShop_ || shown(goDialog)) return;  // a follow-up question keeps it covered
  coveredShop_->visible = true;
  coveredShop_ = nullptr;
}

// The scrim is derived from the three panels, not switched by hand. Call this after the last
// visibility change, or the screen stays dimmed and blocked, or open underneath a dialog.
void UIDialog::refreshScrim() {
  if (scrim_) scrim_->visible = shown(goDialog) || shown(goXtoCoin) || shown(goX);
}

void UIDialog::wire() {
  // A second call would do nothing, and a battle also sets the flag, so the shops are not wired
  // later by calling this again.
  if (wired_) return;
  wired_ = true;
  btnYes->onClick = [this] { OnYes(); };
  btnNo->onClick = [this] { OnNo(); };
  btnOk->onClick = [this] { OnOk(); };
  // In a battle the shops stay unwired.
  if (isBattle()) return;

  btnCoin100->onClick = [this] { askCoin(100, "coin100"); };
  btnCoin500->onClick = [this] { askCoin(500, "coin500"); };
  btnCoin1000->onClick = [this] { askCoin(1000, "coin1000"); };
  btnCoin3000->onClick = [this] { askCoin(3000, "coin3000"); };
  btnCoinBack->onClick = [this] { RemoveDialog(); };

  btnX10->onClick = [this] { askX(1, "x10"); };
  btnX50->onClick = [this] { askX(2, "x50"); };
  btnX100->onClick = [this] { askX(3, "x100"); };
  btnX300->onClick = [this] { askX(4, "x300"); };
  // The pending end action is moved out of its slot before it runs. It therefore runs once, and it
  // may store a new ActEndX without that being wiped.
  btnXBack->onClick = [this] {
    RemoveDialog();
    if (ActEndX) {
      Action a = std::move(ActEndX);
      ActEndX = nullptr;
      a();
    }
  };
}

// ActCoin is looked up when Yes is pressed, not when the question opens, and it stays set for the
// next purchase.
void UIDialog::askCoin(int coins, const char* textId) {
  ActYes = [this, coins] {
    if (ActCoin) ActCoin(coins);
  };
  PutDialogYesNo(kTexts(textId));
}

// The pack number is stored on Yes, just before the host call, because CashVideo_CallBack later
// turns that number into an amount.
void UIDialog::askX(int pack, const char* textId) {
  ActYes = [this, pack] {
    cashVideoNum = pack;
    Host::Call(Host::kCashVideo);
  };
  PutDialogYesNo(kTexts(textId));
}

// Yes and No run their action from a copy, so an action may set new actions or open a
// new dialog without destroying itself; both actions are cleared afterwards.
void UIDialog::answerYesNo(Action answer) {
  // Hiding comes before the action: if the action opens another dialog, that one stays visible.
  // uncoverShop() then sees it and leaves the shop hidden, and the scrim is worked out last from
  // the final state.
  goDialog->visible = false;
  if (answer) answer();
  ActYes = nullptr;
  ActNo = nullptr;
  uncoverShop();
  refreshScrim();
}

void UIDialog::OnYes() { answerYesNo(ActYes); }

void UIDialog::OnNo() { answerYesNo(ActNo); }

// Same order as answerYesNo: hide, run, clear, then bring back a covered shop unless the action
// opened another question.
void UIDialog::OnOk() {
  goDialog->visible = false;
  Action a = ActOk;
  if (a) a();
  ActOk = nullptr;
  uncoverShop();
  refreshScrim();
}

// Shows the question without touching ActYes or ActNo; the caller sets them, as askCoin and askX
// do before calling.
void UIDialog::PutDialogYesNo(const std::string& text) {
  relabel();
  coverShop();
  txQuestion->text = text;
  btnOk->visible = false;
  btnYes->visible = true;
  btnNo->visible = true;
  goDialog->visible = true;
  refreshScrim();
}

void UIDialog::PutDialogOk(const std::string& text) {
  relabel();
  coverShop();
  txQuestion->text = text;
  btnOk->visible = true;
  btnYes->visible = false;
  btnNo->visible = false;
  goDialog->visible = true;
  refreshScrim();
}

void UIDialog::PutDialogLoading() {
  // Each wait counts its own 20 s.
  timeLoading = 0;
  // PutDialogOk shows the OK button, so it has to be hidden after this call, not before.
  PutDialogOk(strLoading);
  btnOk->visible = false;
}

// A total equal to the cost is enough: with 50 X a cost of 50 is paid and 51 is refused. A
// negative cost is refused as well. On refusal onPaid is dropped without being run.
bool UIDialog::PayXOrRefuse(int cost, Action onPaid) {
  DB& db = DB::instance();
  if (cost < 0 || db.GetTotalX() < cost) {
    PutDialogOk(kTexts("notEnoughX"));
    return false;
  }
  db.PayX(cost, true, std::move(onPaid));
  return true;
}

void UIDialog::PutDialogCoin() {
  relabel();
  goX->visible = false;
  goXtoCoin->visible = true;
  refreshScrim();
}

void UIDialog::PutDialogX() {
  relabel();
  goXtoCoin->visible = false;
  goX->visible = true;
  refreshScrim();
}

// Closes everything without running or clearing the stored actions. A covered shop is forgotten
// too, so it does not reappear with the next answer.
void UIDialog::RemoveDialog() {
  goDialog->visible = false;
  goXtoCoin->visible = false;
  goX->visible = false;
  coveredShop_ = nullptr;
  refreshScrim();
}

bool UIDialog::IsDialogActive() const {
  if (isBattle()) return shown(goDialog);
  return shown(goDialog) || shown(goXtoCoin);
}

// The text itself is the loading state. Once update() replaces it with the "noResponse" text this
// turns false, the timer stops and RemoveDialogLoading leaves the panel open.
bool UIDialog::IsLoading() const { return shown(goDialog) && txQuestion->text == strLoading; }

void UIDialog::RemoveDialogLoading() {
  if (IsLoading()) RemoveDialog();
}

void UIDialog::RemoveDialogWithoutLoad() {
  if (!IsLoading()) RemoveDialog();
}

// While no header has been found the lookup is repeated on each call, so callers must accept null.
UIHeader* UIDialog::header() {
  if (!uiHeader) uiHeader = UIHeader::instance();
  return uiHeader;
}

// Turns the stored pack number into X: 1, 2, 3 and 4 give 10, 50, 100 and 300. Another number
// credits nothing and shows no message.
void UIDialog::CashVideo_CallBack() {
  int amount = 0;
  switch (cashVideoNum) {
    case 1:
      amount = 10;
      break;
    case 2:
      amount = 50;
      break;
    case 3:
      amount = 100;
      break;
    case 4:
      amount = 300;
      break;
    default:
      return;
  }
  if (ActEndX) {
    ActOk = [this] {
      // ActEndX is fetched when OK is pressed, not when this is set up. If the X shop's back
      // button has already taken it, the slot is empty and the action does not run twice.
      Action a = std::move(ActEndX);
      ActEndX = nullptr;
      if (a) a();
    };
  }
  DB& db = DB::instance();
  db.CurrentChargedX += amount;
  db.SaveState();
  if (header()) header()->ResetHeaderInfo();
  // The player sees the credit; its OK also runs a pending end-of-shop action.
  PutDialogOk(kTexts("xGot", {std::to_string(amount)}));
}

// Uses the same handler as the coin shop, with the amount of its largest pack, and does nothing
// when no handler is set.
void UIDialog::CoinVideo_CallBack() {
  if (ActCoin) ActCoin(3000);
}

// Credits and saves at once, without a message and without looking at cashVideoNum.
void UIDialog::Buy300X() {
  DB& db = DB::instance();
  db.CurrentChargedX += 300;
  db.SaveState();
  if (header()) header()->ResetHeaderInfo();
}

void UIDialog::ShowVIVO() {}

// The strings must match the host's message names exactly. False tells the caller that the message
// was not handled here; "ShowVIVO" counts as handled although it has no effect.
bool UIDialog::onHostMessage(const std::string& method) {
  if (method == "CashVideo_CallBack")
    CashVideo_CallBack();
  else if (method == "CoinVideo_CallBack")
    CoinVideo_CallBack();
  else if (method == "Buy300X")
    Buy300X();
  else if (method == "ShowVIVO")
    ShowVIVO();
  else
    return false;
  return true;
}

void UIDialog::update() {
  if (header()) header()->ResetHeaderInfo();
  if (IsLoading()) {
    timeLoading += eng::Time::deltaTime();
    if (timeLoading > 20) txQuestion->text = kTexts("noResponse");
  }
}
