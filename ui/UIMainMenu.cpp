/*
 * Builds the main menu and connects its buttons to the screens they open. awake creates the
 * widgets, start shifts some of them on wide displays, and Init attaches the clicks and copies the
 * player's numbers from DB, so Init needs the widgets awake made. Most clicks hide the button
 * group and hand over to UIController or a panel singleton; ShowBtns(true) brings the group back
 * with fresh labels and counters. Singletons are tested for null before use, so a missing one
 * leaves its action undone.
 */
#include "ui/UIMainMenu.h"

#include "data/DB.h"
#include "engine/log.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "startup/HostBridge.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIClass.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIEx.h"
#include "ui/UIHeader.h"
#include "ui/UIRank.h"
#include "ui/UIReplay.h"
#include "ui/UISetting.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;

namespace {
// Set in awake and cleared in onDestroy; null outside that span.
UIMainMenu* g_instance = nullptr;

// Each entry is a key, the Japanese text and the English text. {0} and {1} are filled from the
// arguments passed with the key. The cost in "battleAsk" is written out as 30, so it has to change
// together with kBattleStamina.
const TextTable kTexts(
    "MainMenu",
    {
        {"editSkater", "スケーター", "SKATER"},
        {"editTrick", "トリック", "TRICKS"},
        {"editPark", "パーク編集", "EDIT PARK"},
        {"otherPark", "パーク一覧", "PARKS"},
        {"battle", "バトル", "BATTLE"},
        {"replay", "リプレイ", "REPLAY"},
        {"ride", "滑る", "RIDE"},
        {"home", "マイパークへ", "HOME"},
        {"class", "クラス", "CLASS"},
        {"rank", "戦績", "RANKS"},
        {"visitor", "訪問者", "VISITORS"},
        {"ex", "EX", "EX"},
        {"setting", "設定", "SETTINGS"},
        {"title", "タイトル", "TITLE"},
        {"close", "閉じる", "CLOSE"},
        {"otherParkLocked", "他人のパークは変更出来ません", "Other skater's park cannot be changed."},
        {"classInfo", "S - A - B - C - D - E - F - G - N\n\n現在のあなたの評価です\n過去のバトル結果から算出されます",
         "S - A - B - C - D - E - F - G - N\n\nYour current class,\nworked out from your past battle results."},
        {"visit", "{0}人が遊びに来ました\n{1} EX 獲得しました", "{0}skater came to my park.\nGot {1} EX."},
        {"battleAsk", "10人同時バトルです\nスタミナを30消費します\n入場しますか?",
         "10-skater battle\nIt uses 30 stamina.\nEnter?"},
        {"staShort", "スタミナが足りません", "Not enough stamina."},
    });

// The caption starts empty because Relabel writes it, and does so again whenever the menu is
// shown.
Widget* addMenuButton(Widget* parent, const char* name, Anchor a, eng::Vec2 pos, eng::Vec2 size, float font = 44) {
  return WidgetKit::addButton(parent, name, "", a, pos, size, font);
}

// A button with a caption on top and a value below (the class letter, the counters).
Widget* addValueButton(Widget* parent, const char* name, const char* valueName, eng::Vec2 pos, Widget** value) {
  // The button is returned and its value label goes out through value, so the number can change
  // without touching the caption.
  Widget* b = WidgetKit::addButton(parent, name, "", Anchor::BottomLeft, pos, {200, 120}, 30);
  b->align = eng::TextAlign::Center;
  Widget* v = WidgetKit::addLabel(b, valueName, Anchor::Bottom, {0, -10}, {190, 56}, 44);
  v->pivot = {0.5f, 1};
  v->textColor = {1.0f, 0.85f, 0.45f, 1};
  *value = v;
  return b;
}
}  // namespace

UIMainMenu* UIMainMenu::instance() { return g_instance; }
const TextTable& UIMainMenu::texts() { return kTexts; }

void UIMainMenu::awake() {
  g_instance = this;
  build();
}

void UIMainMenu::onDestroy() {
  // A later instance may have taken the pointer in its own awake; that one must stay registered.
  if (g_instance == this) g_instance = nullptr;
  WidgetKit::removeFromRoot(layer_);
}

// Looks the controller up on first need and keeps it. The result can still be null, in which case
// the next call tries again.
UIController* UIMainMenu::uic() {
  if (!uiController) uiController = UIController::instance();
  return uiController;
}

void UIMainMenu::build() {
  if (layer_) return;
  layer_ = WidgetKit::addLayer("CanvasMainMenu");
  goMainBtns = layer_->add(eng::WidgetKind::Panel, "goMainBtns");
  goMainBtns->anchor = Anchor::Stretch;
  goMainBtns->size = {0, 0};
  goMainBtns->color = {0, 0, 0, 0};
  // The group stretches over the whole layer but is transparent, so it must let the pointer
  // through between the buttons.
  goMainBtns->blocksPointer = false;
  goMainBtns->visible = false;

  // The editors on the left, the places to go on the right, the panels along the bottom.
  const eng::Vec2 big{340, 130};
  btnEditSkater = addMenuButton(goMainBtns, "btnEditSkater", Anchor::Left, {210, -190}, big);
  btnEditTrick = addMenuButton(goMainBtns, "btnEditTrick", Anchor::Left, {210, -40}, big);
  btnEditPark = addMenuButton(goMainBtns, "btnEditPark", Anchor::Left, {210, 110}, big);
  btnOtherPark = addMenuButton(goMainBtns, "btnOtherPark", Anchor::Right, {-210, -190}, big);
  btnBattle = addMenuButton(goMainBtns, "btnBattle", Anchor::Right, {-210, -40}, big);
  btnBattle->color = Style::kButtonLight;
  btnReplay = addMenuButton(goMainBtns, "btnReplay", Anchor::Right, {-210, 110}, big);
  btnGoMy = addMenuButton(goMainBtns, "btnGoMy", Anchor::BottomRight, {-230, -120}, {380, 160}, 56);
  btnGoMy->color = Style::kAccent;

  btnClass = addValueButton(goMainBtns, "btnClass", "txClass", {140, -100}, &txClass);
  btnRank = addValueButton(goMainBtns, "btnRank", "txRankBtn", {360, -100}, &txRankBtn_);
  btnVisitor = addValueButton(goMainBtns, "btnVisitor", "txVisitor", {580, -100}, &txVisitor);
  btnEx = addValueButton(goMainBtns, "btnEx", "txEx", {800, -100}, &txEx);
  btnSetting = WidgetKit::addButton(goMainBtns, "btnSetting", "", Anchor::BottomLeft, {1020, -100}, {200, 120}, 34);
  btnTitle = WidgetKit::addButton(goMainBtns, "btnTitle", "", Anchor::BottomLeft, {1240, -100}, {200, 120}, 34);
  for (Widget* b : {btnClass, btnRank, btnVisitor, btnEx}) {
    // The caption sits in the upper half of the button.
    b->fontSize = 28;
  }

  // A child of the layer and not of goMainBtns, so hiding the buttons does not hide the notice.
  goInfoVisit = WidgetKit::addPanel(layer_, "goInfoVisit", Anchor::Top, {0, 300}, {900, 300});
  txInfoVisit = WidgetKit::addLabel(goInfoVisit, "txInfoVisit", Anchor::Center, {0, -40}, {840, 160}, 42);
  btnCloseInfoVisit =
      WidgetKit::addButton(goInfoVisit, "btnCloseInfoVisit", "", Anchor::Center, {0, 90}, {240, 90}, 36);
  // Comes last because it writes to every captioned button, including the notice's close button.
  Relabel();
}

void UIMainMenu::start() {
  const DB& db = DB::instance();
  if (db.IsWide && !wideDone_) {
    // The shift is added to the present position, so a second run would move the buttons again;
    // the flag limits it to one. With a margin of 100 the listed buttons move 70 to the right.
    wideDone_ = true;
    for (Widget* w : {btnClass, btnSetting, btnVisitor, btnEx}) w->position.x += 0.7f * db.WideMargin;
  }
}

void UIMainMenu::Relabel() {
  btnEditSkater->text = kTexts("editSkater");
  btnEditTrick->text = kTexts("editTrick");
  btnEditPark->text = kTexts("editPark");
  btnOtherPark->text = kTexts("otherPark");
  btnBattle->text = kTexts("battle");
  btnReplay->text = kTexts("replay");
  // The same gameMode test decides what the click in Init does, so caption and action must change
  // together. The mode can differ between two showings, which is one reason ShowBtns relabels.
  btnGoMy->text = DB::instance().gameMode == DB::GameMode::OTHERPARK ? kTexts("home") : kTexts("ride");
  // Captions of the value buttons sit above their values.
  btnClass->text = kTexts("class") + "\n ";
  btnRank->text = kTexts("rank") + "\n ";
  btnVisitor->text = kTexts("visitor") + "\n ";
  btnEx->text = kTexts("ex") + "\n ";
  btnSetting->text = kTexts("setting");
  btnTitle->text = kTexts("title");
  btnCloseInfoVisit->text = kTexts("close");
}

// Handlers are assigned, not added, so running this again replaces them and rereads the counters.
// They capture this and look up the controller and panels at click time, so those may be created
// later.
void UIMainMenu::Init() {
  DB& db = DB::instance();
  btnEditSkater->onClick = [this] {
    Host::Call(Host::kShowAD);
    ShowBtns(false);
    if (uic()) uic()->OpenEditSkater(true);
  };
  btnEditTrick->onClick = [this] {
    ShowBtns(false);
    if (uic()) uic()->OpenEditTrick(true);
  };
  btnEditPark->onClick = [this] {
    // In another skater's park the click ends with a message and the menu stays up; the buttons
    // are hidden only once the editor may open.
    if (DB::instance().gameMode == DB::GameMode::OTHERPARK) {
      if (UIDialog* d = UIDialog::instance()) d->PutDialogOk(kTexts("otherParkLocked"));
      return;
    }
    ShowBtns(false);
    if (uic()) uic()->OpenEditPark(true);
    Host::Call(Host::kShowAD);
  };
  // In another skater's park this asks for GoOtherPark(0), elsewhere it starts riding. The menu
  // hides in both cases, even without a controller.
  btnGoMy->onClick = [this] {
    if (UIController* u = uic()) {
      if (DB::instance().gameMode == DB::GameMode::OTHERPARK)
        u->GoOtherPark(0);
      else
        u->OpenSkate();
    }
    ShowBtns(false);
  };
  btnClass->onClick = [this] {
    UIDialog* d = UIDialog::instance();
    if (!d) return;
    // The explanation first, then the class panel with the player's standing.
    d->ActOk = [this] {
      ShowBtns(false);
      if (UIHeader* h = UIHeader::instance()) h->ShowHeader(false);
      if (UIClass* c = UIClass::instance()) c->ShowForPlayer();
    };
    d->PutDialogOk(kTexts("classInfo"));
  };
  btnRank->onClick = [this] {
    ShowBtns(false);
    if (UIHeader* h = UIHeader::instance()) h->ShowHeader(false);
    if (UIRank* r = UIRank::instance()) r->Show(true);
  };
  btnSetting->onClick = [this] {
    ShowBtns(false);
    if (UISetting* s = UISetting::instance()) s->Show(true);
  };
  btnVisitor->onClick = [this] {
    ShowBtns(false);
    if (UIHeader* h = UIHeader::instance()) h->ShowHeader(false);
    if (uic()) uic()->OpenVisitor();
  };
  btnEx->onClick = [this] {
    ShowBtns(false);
    if (UIEx* e = UIEx::instance()) e->Show(true);
  };
  btnOtherPark->onClick = [this] {
    ShowBtns(false);
    if (uic()) uic()->OpenOtherPark(true);
  };
  btnBattle->onClick = [this] { AskBattle(); };
  // The saved replays over the menu; SAVE LAST RIDE there saves the ride the menu ended.
  btnReplay->onClick = [] { UIReplay::OpenList(); };
  btnTitle->onClick = [this] { BackMenu(); };
  btnCloseInfoVisit->onClick = [this] { goInfoVisit->visible = false; };

  // First fill of the counters. ShowBtns later refreshes class, EX and battle count but not the
  // visitors, which change through SetVisitorOnBtn.
  SetClassOnBtn(DB::GetClass(db.CurrentRankHistory));
  SetVisitorOnBtn(db.CurrentVisitor);
  SetExOnBtn(db.CurrentEx);
  txRankBtn_->text = std::to_string(UIRank::BattleCount(db.CurrentRankHistory));
  // Zero new visitors means no notice.
  if (db.VisitAddVisitor > 0) SetInfoVisit();
}

// Texts are refreshed before the group turns visible, so old values are not shown. Hiding changes
// visibility alone and makes no host call.
void UIMainMenu::ShowBtns(bool isShow) {
  if (isShow) {
    Relabel();
    const DB& db = DB::instance();
    SetExOnBtn(db.CurrentEx);
    SetClassOnBtn(DB::GetClass(db.CurrentRankHistory));
    txRankBtn_->text = std::to_string(UIRank::BattleCount(db.CurrentRankHistory));
  }
  goMainBtns->visible = isShow;
  if (isShow) Host::Call(Host::kShowAD);
}

// The null test lets this be asked before build has run.
bool UIMainMenu::IsActive() const { return goMainBtns && goMainBtns->visible; }

void UIMainMenu::SetClassOnBtn(const std::string& c) { txClass->text = c; }
void UIMainMenu::SetVisitorOnBtn(int v) { txVisitor->text = std::to_string(v); }
void UIMainMenu::SetExOnBtn(int e) { txEx->text = std::to_string(e); }

// With 3 visitors and 6 EX, {0} becomes 3 and {1} becomes 6. The text is composed here once, so
// Relabel does not translate a notice already on screen.
void UIMainMenu::SetInfoVisit() {
  const DB& db = DB::instance();
  txInfoVisit->text = kTexts("visit", {std::to_string(db.VisitAddVisitor), std::to_string(db.VisitAddEx)});
  goInfoVisit->visible = true;
}

void UIMainMenu::BackMenu() { eng::Scenes::load(0); }

// Only asks; stamina is checked and taken in EnterBattle after Yes. Without a dialog nothing
// happens, so the battle is not entered unasked.
void UIMainMenu::AskBattle() {
  UIDialog* d = UIDialog::instance();
  if (!d) return;
  d->ActYes = [this] { EnterBattle(); };
  d->PutDialogYesNo(kTexts("battleAsk"));
}

void UIMainMenu::EnterBattle() {
  DB& db = DB::instance();
  UIDialog* d = UIDialog::instance();
  // Having exactly 30 is enough; 29 gets the message and the menu stays open.
  if (db.CurrentSta < kBattleStamina) {
    if (d) d->PutDialogOk(kTexts("staShort"));
    return;
  }
  UIController* u = uic();
  // The controller is checked before stamina is taken, so a missing one costs the player nothing.
  if (!u) return;
  db.FluctStamina(-kBattleStamina);
  ShowBtns(false);
  u->GoOtherPark(2);
}
