/*
 * Runs the hub around riding: it switches between the riding HUD and the main menu, opens and
 * closes the edit and list screens, moves between parks, and leads the player through trick draws
 * and the trick rental. Init must run after awake, because it wires the buttons awake has built,
 * looks up the other screens and starts the ride with OpenSkate. OpenMenu and OpenSkate are the
 * two main states, and closing screens mostly lead back through toMain. The dialogs work by
 * callbacks: the answer action is stored first, then the question is put up, and longer flows
 * chain from one answer to the next. Most screen pointers may stay null, and the code then skips
 * that screen or falls back to a message.
 */
#include "ui/UIController.h"

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/scheduler.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "appearance/PictureController.h"
#include "park/ParkEditor.h"
#include "scene/ProgressManager.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterState.h"
#include "sound/GameSound.h"
#include "startup/HostBridge.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIClass.h"
#include "ui/UIDialog.h"
#include "ui/UIEditPark.h"
#include "ui/UIEditSkater.h"
#include "ui/UIEditTrick.h"
#include "ui/UIEx.h"
#include "ui/UIGacha.h"
#include "ui/UIHeader.h"
#include "ui/UIMainMenu.h"
#include "ui/UIOtherPark.h"
#include "ui/UIPopGoPark.h"
#include "ui/UIRank.h"
#include "ui/UISetting.h"
#include "ui/UISkate.h"
#include "ui/UIVisitor.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
UIController* g_instance = nullptr;

const TextTable kTexts("Controller", {
    {"back", "戻る", "BACK"},
    {"menu", "メニュー", "MENU"},
    {"quit", "ゲームを終了しますか？", "Quit the game?"},
    {"unpaid", "未会計のアイテムがあります\n変更前に戻りますが宜しいですか？",
     "Some items are not paid for.\nGo back to how it was before?"},
    {"notEnoughX", "X が足りません", "Not enough X."},
    {"gachaAsk", "{0}トリックを取得しますか\n\nX {1} を消費します", "Get {0} trick(s)?\n\nIt uses X {1}."},
    {"rentalOffer", "レンタルトリック\n\n11トリックを無料で1日レンタル出来ます。いかがですか？",
     "RENTAL TRICK\n\nYou can rent 11 tricks for free one day. How is it?"},
    {"rentalA", "レンタル期間が終了しました\n\nレンタルしてた11トリックをX100で引き取れます。いかがですか？",
     "The rental period has ended.\nYou can get the 11 tricks you rented by X100. How is it?"},
    {"rentalGot", "11トリックを引き取りました", "You got 11 tricks."},
    {"payFailed", "通信に失敗しました。電波状況の良い場所へ移動してください。リトライします。",
     "Failed to data connection. Please try again in a good place in the communication situation."},
    {"rentalB", "レンタルしていた11トリックが失われます。宜しいですか？", "You will lose 11 tricks you've rented.\nIs it OK?"},
    {"rentalEnded", "レンタルを終了しました", "Rental has ended."},
    {"returnFailed", "通信に失敗しました", "Failed to data connection."},
    {"rentalC", "Xが不足しています。\n購入しますか？", "You do not have enough X.\nGet more X?"},
    {"notYet", "この画面は準備中です", "This screen is coming soon."},
    {"gotTricks", "{0}トリックを獲得しました", "You got {0} trick(s)."},
});

Widget* addButton(Widget* parent, const char* name, Anchor a, eng::Vec2 pos, eng::Vec2 size) {
  return WidgetKit::addButton(parent, name, "", a, pos, size, 36);
}

Widget* addStick(Widget* parent, const char* name, Anchor a, eng::Vec2 pos) {
  Widget* s = parent->add(WidgetKind::Image, name);
  s->anchor = a;
  s->position = pos;
  s->size = {300, 300};
  // An invisible area: the desktop shell draws and works the stick on it.
  s->color = {Style::kStick.r, Style::kStick.g, Style::kStick.b, 0};
  s->blocksPointer = false;
  return s;
}

// Clears both the linear and the angular velocity. A null skater or one without a rigid body is
// ignored, and a body already at rest is not written to, which matters because update calls this
// every frame in the menu.
void stopBody(Skater* s) {
  if (!s) return;
  if (auto* rb = s->gameObject()->getComponent<eng::RigidBody>()) {
    if (rb->velocity() != eng::Vec3{0}) rb->setVelocity(eng::Vec3{0});
    if (rb->angularVelocity() != eng::Vec3{0}) rb->setAngularVelocity(eng::Vec3{0});
  }
}

// Returns the first object's component of type T in the world's object order, or null when there
// is no world or no match. It walks all objects, so findScreens calls it only for pointers that
// are still empty.
template <class T>
T* findInScene() {
  if (!eng::World::exists()) return nullptr;
  for (auto* go : eng::World::current().allObjects())
    if (auto* c = go->getComponent<T>()) return c;
  return nullptr;
}

bool hasBot() {
  for (Skater* s : DB::instance().Skaters)
    if (s && s->IsAi) return true;
  return false;
}

// Bots a park gets: three in the own park, one in a visited park, none in a battle park.
int botsFor(int parkId) { return parkId == 0 ? 3 : parkId == 1 ? 1 : 0; }
}  // namespace

UIController* UIController::instance() { return g_instance; }
const TextTable& UIController::texts() { return kTexts; }

void UIController::awake() {
  g_instance = this;
  build();
  // Must follow build, since it shifts the sticks and the menu button that build creates.
  wideLayout();
}

void UIController::onDestroy() {
  // Cleared only if it still points here, so a newer controller that has already registered itself
  // in awake is kept.
  if (g_instance == this) g_instance = nullptr;
  // Drops the delayed calls registered under this object, such as the follow-up dialogs and the
  // end of a face capture, whose lambdas hold this pointer.
  if (eng::World::exists()) eng::World::current().scheduler().stopAll(this);
  // A layer is removed only if the UI root still holds this very widget under its name; a layer of
  // the same name made by another controller is left alone.
  if (layer_ && eng::UI::root().find("CanvasHub") == layer_) eng::UI::root().remove(layer_);
  if (goCanvasJoy && eng::UI::root().find("CanvasJoy") == goCanvasJoy) eng::UI::root().remove(goCanvasJoy);
  layer_ = goCanvasJoy = nullptr;
}

// Makes two full-screen, fully transparent layers that let the pointer through, so only the
// buttons on them react. layer_ doubles as the sign that building is done, and a second call does
// nothing.
void UIController::build() {
  if (layer_) return;
  goCanvasJoy = eng::UI::root().add(WidgetKind::Panel, "CanvasJoy");
  goCanvasJoy->anchor = Anchor::Stretch;
  goCanvasJoy->size = {0, 0};
  goCanvasJoy->color = {0, 0, 0, 0};
  goCanvasJoy->blocksPointer = false;
  rectUiJoyStick = addStick(goCanvasJoy, "rectUiJoyStick", Anchor::BottomLeft, {260, -260});
  rectUiJoyStickOllie = addStick(goCanvasJoy, "rectUiJoyStickOllie", Anchor::BottomRight, {-560, -260});

  layer_ = eng::UI::root().add(WidgetKind::Panel, "CanvasHub");
  layer_->anchor = Anchor::Stretch;
  layer_->size = {0, 0};
  layer_->color = {0, 0, 0, 0};
  layer_->blocksPointer = false;
  btnBack = addButton(layer_, "btnBack", Anchor::TopLeft, {120, 190}, {200, 100});
  // Hidden while riding; toMain brings it up with the menu.
  btnBack->visible = false;
  btnMenu = addButton(layer_, "btnMenu", Anchor::TopLeft, {110, 80}, {180, 100});
  Relabel();
}

void UIController::Relabel() {
  btnBack->text = kTexts("back");
  btnMenu->text = kTexts("menu");
}

void UIController::wideLayout() {
  DB& db = DB::instance();
  db.IsWide = IsWideScreen(eng::App::screenWidth(), eng::App::screenHeight());
  if (!db.IsWide) return;
  db.WideMargin = 100.0f;
  // These shifts add to the current positions, so this may run only once per build. On a wide
  // screen the left stick goes from x 260 to 310, the right one from -560 to -610 and the menu
  // button from 110 to 160.
  rectUiJoyStick->position.x += 50;
  rectUiJoyStickOllie->position.x -= 50;
  btnMenu->position.x += 50;
}

CameraController* UIController::cam() const {
  return cameraController ? cameraController : CameraController::instance();
}

// Looks the dialog up on first use and keeps it. The result can still be null if no dialog exists
// yet, so most callers test it; a later call then tries again.
UIDialog* UIController::dlg() {
  if (!dialog) dialog = UIDialog::instance();
  return dialog;
}

UIHeader* UIController::header() {
  if (!uiHeader) uiHeader = UIHeader::instance();
  return uiHeader;
}

// Fills only the pointers that are still null, so one set beforehand is kept and a repeated call
// picks up screens that have appeared since. Screens that are not found stay null.
void UIController::findScreens() {
  if (!cameraController) cameraController = CameraController::instance();
  dlg();
  header();
  if (!uiSkate) uiSkate = findInScene<UISkate>();
  if (!goUiOnSkate && uiSkate) goUiOnSkate = uiSkate->root;
  if (!uiMainMenu) uiMainMenu = UIMainMenu::instance();
  if (!uiEx) uiEx = UIEx::instance();
  if (!uiClass) uiClass = UIClass::instance();
  if (!uiRank) uiRank = UIRank::instance();
  if (!uiSetting) uiSetting = UISetting::instance();
  if (!pictureController) pictureController = findInScene<PictureController>();
  if (!progressManager) progressManager = ProgressManager::instance();
  if (!uiEditTrick) uiEditTrick = UIEditTrick::instance();
  if (!uiGacha) uiGacha = UIGacha::instance();
  if (!uiEditPark) uiEditPark = UIEditPark::instance();
  if (!uiOtherPark) uiOtherPark = UIOtherPark::instance();
  if (!uiPopGoPark) uiPopGoPark = UIPopGoPark::instance();
  if (!uiVisitor) uiVisitor = UIVisitor::instance();
  // The skater edit screen lives on the hub's own object.
  if (!uiEditSkater) uiEditSkater = gameObject()->getComponent<UIEditSkater>();
  // The skater edit screen is added here if the hub object has none, so the two lines below can
  // use it without a test.
  if (!uiEditSkater) uiEditSkater = gameObject()->addComponent<UIEditSkater>();
  uiEditSkater->controller = this;
  uiEditSkater->faceCapture = [this] { CaptureFace(); };
}

void UIController::Init(Skater* s) {
  skater = s;
  // Comes first because the steps below use the screens it finds.
  findScreens();
  btnBack->onClick = [this] { back(); };
  // The handler reads the skater member at click time, so a later Init with another skater takes
  // effect here too.
  btnMenu->onClick = [this] {
    if (skater) skater->ToMenu();
  };
  if (uiEditSkater && s && s->skedi) uiEditSkater->skedi = s->skedi;
  SetSelector();
  if (uiMainMenu) uiMainMenu->Init();
  if (header()) header()->Init();
  editTrickInit();
  editParkInit();
  // Last, because it shows the HUD and hands control to the skater, which needs the screens,
  // selectors and lists set up above.
  OpenSkate();
}

bool UIController::IsSkateShowing() const { return goUiOnSkate && goUiOnSkate->visible; }

bool UIController::IsMainMenuShowing() const {
  if (uiMainMenu) return uiMainMenu->IsActive();
  // A scene without the menu buttons: the HUD away, the back button up, the menu view.
  const CameraController* c = cam();
  return !IsSkateShowing() && btnBack && btnBack->visible && c && c->mode == CameraController::TABTOP;
}

// True when the player is off the board in some menu view. The draw show's camera and a TIRED
// skater are excluded, so update does not freeze the body in those cases even though the HUD is
// away.
bool UIController::IsMenu() const {
  if (IsSkateShowing()) return false;
  const CameraController* c = cam();
  if (c && c->mode == CameraController::GACHA) return false;
  if (skater && skater->skst && skater->skst->state == SkaterState::State::TIRED) return false;
  return true;
}

void UIController::ShowSkateUI(bool isShow) {
  if (goUiOnSkate) goUiOnSkate->visible = isShow;
  // The sticks are hidden by a scale of 0 instead of the visible flag used for the HUD and the
  // menu button.
  const float sc = isShow ? 1.0f : 0.0f;
  if (rectUiJoyStick) rectUiJoyStick->scale = sc;
  if (rectUiJoyStickOllie) rectUiJoyStickOllie->scale = sc;
  if (btnMenu) btnMenu->visible = isShow;
}

// Unlike ShowSkateUI, this leaves the sticks and the menu button as they are.
void UIController::ShowBattleUI() {
  if (goUiBattle) goUiBattle->visible = true;
  if (goUiOnSkate) goUiOnSkate->visible = true;
}

// Goes from the menu to riding: swaps the HUD for the header and menu buttons, moves the camera
// and releases the skater. It undoes what OpenMenu did to the bots as well.
void UIController::OpenSkate() {
  DB& db = DB::instance();
  db.dbTrick.SetQueueTrick();
  ShowSkateUI(true);
  if (header()) header()->ShowHeader(false);
  btnBack->visible = false;
  if (uiMainMenu) uiMainMenu->ShowBtns(false);
  if (CameraController* c = cam()) c->SetSkatePosition();
  if (skater) skater->MenuToSkate();
  // The warps are read again on every start of riding, so the list follows a park that has been
  // edited or exchanged in the meantime.
  if (ParkEditor* pe = ParkEditor::instance()) db.SetWarps(pe->GetAllWarps());
  if (db.IsBot) {
    for (Skater* s : db.Skaters) {
      if (!s || !s->IsAi || !s->skai) continue;
      // Bots were paused by OpenMenu; they are released and sent back to their starting places.
      s->skai->onPause = false;
      s->skai->onVelStop = false;
      s->skai->toInitPos();
    }
  }
}

void UIController::OpenMenu() {
  Host::Call(Host::kShowMi);
  ShowSkateUI(false);
  if (header()) header()->ShowHeader(true);
  // An x scale of -1 means the skater is mirrored; switching stance before the menu pose turns it
  // back.
  if (skater && skater->transform().localScale().x == -1) skater->SwitchStance();
  toMain();
  for (Skater* s : DB::instance().Skaters)
    if (s && s->IsAi && s->skai) s->skai->ToPause(true);
  // Comes after toMain so that a rental question appears over the finished menu. Visited parks and
  // battles do not ask.
  if (DB::instance().gameMode == DB::GameMode::MYPARK) CheckRental();
}

// The common way back to the main menu from the edit and list screens. It does not show the header
// itself, so a caller that has hidden it must bring it back first.
void UIController::toMain() {
  Host::Call(Host::kShowMi);
  Relabel();
  btnBack->visible = true;
  if (uiMainMenu) uiMainMenu->ShowBtns(true);
  // The name is edited on the skater edit screen; while that screen is not part of the
  // build, the menu offers the name button itself.
  if (header() && !editSkaterBuilt()) header()->ShowNameBtn(true);
  if (CameraController* c = cam()) c->SetMenuPosition();
  if (skater) {
    skater->PoseOnMenu(false);
    if (skater->sound) skater->sound->stop();
  }
}

void UIController::SetSelector() {
  // The skater edit screen fills its thumbnails from DB.Textures.
  editSkaterSetAllSelector();
}

// ---------------------------------------------------------------- screens

void UIController::notYet(const char* what) {
  eng::Log::info(std::string("UIController: the ") + what + " screen is not part of this build yet");
  // The menu is restored before the message, so closing the dialog leaves the player on a working
  // screen.
  toMain();
  if (UIDialog* d = dlg()) d->PutDialogOk(kTexts("notYet"));
}

void UIController::OpenEditSkater(bool isOpen) {
  // A false result means the screen could not be used: opening then ends in the notice, closing
  // simply returns to the menu.
  if (!editSkaterOpen(isOpen)) {
    if (isOpen) return notYet("skater edit");
    return toMain();
  }
  if (header()) header()->ShowNameBtn(isOpen);
  if (!isOpen) toMain();
}

void UIController::OpenEditTrick(bool isOpen) {
  CameraController* c = cam();
  if (!editTrickBuilt()) {
    if (isOpen) return notYet("trick edit");
    return toMain();
  }
  if (c) c->SetTabTrickPosition();
  // The rows' switches are kept when the screen closes, whichever way it closes.
  if (!isOpen && editTrickShowing()) DB::instance().dbTrick.SaveInactives(false);
  // The switches are saved above while the screen still counts as showing; after this call with
  // false that test could no longer tell that there was something to keep.
  editTrickShow(isOpen);
  if (!isOpen) return toMain();
  if (skater) skater->IdleOnMenu();
  if (c) c->SetTabTrickPosition();
}

void UIController::OpenEditPark(bool isOpen) {
  // Park editing takes the whole view, so the header and the back button go away while it is open.
  // If it cannot start, the header is restored here and the back button by toMain inside notYet.
  if (header()) header()->ShowHeader(!isOpen);
  btnBack->visible = !isOpen;
  if (isOpen) {
    if (!editParkStart()) {
      if (header()) header()->ShowHeader(true);
      notYet("park edit");
    }
    return;
  }
  // Set up again because the park may have changed during editing, and done before the menu
  // returns.
  if (skater && skater->skrun) skater->skrun->InitStepPlate();
  toMain();
}

void UIController::OpenOtherPark(bool isOpen) {
  if (!otherParkShow(isOpen)) {
    if (isOpen) return notYet("park list");
    return toMain();
  }
  if (isOpen) {
    if (CameraController* c = cam()) c->SetTabParkPosition();
  } else {
    toMain();
  }
}

void UIController::OpenVisitor() {
  if (!visitorOpen()) {
    // notYet leads through toMain, which leaves the header's visibility alone, so it is shown
    // here.
    if (header()) header()->ShowHeader(true);
    notYet("visitor");
  }
}

// Park 2 loads a scene of its own and returns at once. Parks 0 and 1 are exchanged in the running
// scene: bots out, park id and mode set, park and skater changed, then riding starts. The id must
// be set before ChangePark is called.
void UIController::GoOtherPark(int parkId) {
  Host::Call(Host::kShowMi);
  DB& db = DB::instance();
  if (parkId == 2) {
    // A battle has its own scene set-up (the room, the clock, the battle HUD).
    db.gameMode = DB::GameMode::BATTLE;
    db.ParkID = 2;
    eng::Scenes::load("SoloPark");
    return;
  }
  db.RemoveBots();
  db.ParkID = parkId;
  if (parkId == 0) db.gameMode = DB::GameMode::MYPARK;
  else if (parkId == 1) db.gameMode = DB::GameMode::OTHERPARK;
  else if (parkId == 2) db.gameMode = DB::GameMode::BATTLE;
  if (ParkEditor* pe = ParkEditor::instance()) pe->ChangePark();
  if (skater) skater->ChangePark();
  OpenSkate();
  otherParkHide();
  // New bots come last, after the old ones were removed and riding has started. Park 0 gets three
  // and park 1 gets one, provided bots are switched on.
  if (db.IsBot && progressManager)
    for (int i = 0; i < botsFor(parkId); ++i) progressManager->PutBot();
}

// Brings the scene in line with the bot setting and acts only when the two differ: bots switched
// on with none present are added, bots switched off with some present are removed. Leaving the
// settings unchanged therefore adds no second set.
void UIController::switchBots() {
  DB& db = DB::instance();
  if (db.IsBot) {
    if (hasBot() || !progressManager) return;
    for (int i = 0; i < botsFor(db.ParkID); ++i) progressManager->PutBot();
  } else if (hasBot()) {
    db.RemoveBots();
  }
}

// ---------------------------------------------------------------- back

void UIController::back() {
  // The numbered steps are tried in order and the first one that matches uses up the press by
  // returning. Only step 1 lets the press go on to the screen beneath. The order matters: a popup
  // is closed before the list under it, and the quit question is reached only when nothing else
  // took the press.
  DB& db = DB::instance();
  UIDialog* d = dlg();
  // 1. A dialog goes first (the loading text stays), and the step goes on.
  if (d && d->IsDialogActive() && !d->IsLoading()) d->RemoveDialog();
  // The X shop does not count as a dialog above; Back leaves it as its own back button
  // does (running a pending end-of-shop action) instead of riding off with it open.
  if (d && d->goX && d->goX->visible && !d->IsDialogActive()) {
    // With a handler on the shop's own back button, that handler does the closing; without one the
    // dialog is simply removed.
    if (d->btnXBack && d->btnXBack->onClick) d->btnXBack->onClick();
    else d->RemoveDialog();
    return;
  }
  // 2.
  if (db.gameMode == DB::GameMode::BATTLE || onCapture) return;
  // 3.
  if (IsMainMenuShowing()) return OpenSkate();
  // 4.
  if ((uiClass && uiClass->IsActive()) || (uiRank && uiRank->IsActive())) {
    // The class and rank panels share one step, and both are hidden whichever of them was open.
    if (uiClass) uiClass->Show(false);
    if (uiRank) uiRank->Show(false);
    if (uiMainMenu) uiMainMenu->ShowBtns(true);
    if (header()) header()->ShowHeader(true);
    return;
  }
  // 5.
  if (visitorShowing()) {
    // The park popup can lie over the visitor list; the first press closes the popup and the next
    // one the list.
    if (popGoParkUp()) return popGoParkClose();
    visitorHide();
    if (uiMainMenu) uiMainMenu->ShowBtns(true);
    if (header()) header()->ShowHeader(true);
    return;
  }
  // 6. The header stays as it is.
  if (uiEx && uiEx->IsActive()) {
    uiEx->Show(false);
    if (uiMainMenu) uiMainMenu->ShowBtns(true);
    return;
  }
  // 7.
  if (uiSetting && uiSetting->IsActive()) {
    // A true result means the settings panel has used the press itself, so it stays open and
    // nothing is saved yet.
    if (uiSetting->IsPolicyBack()) return;
    uiSetting->Show(false);
    // Settings are stored when the panel is left this way, the switches as the texts "True" and
    // "False", and flushed at once. Afterwards the scene's bots and the texts of the visitor and
    // trick screens are brought up to date.
    eng::Prefs::setString(DB::KeyLanguage, db.Lang);
    eng::Prefs::setString(DB::KeySound, db.IsSound ? "True" : "False");
    eng::Prefs::setString(DB::KeyBot, db.IsBot ? "True" : "False");
    eng::Prefs::flush();
    switchBots();
    visitorResetTexts();
    editTrickResetLang();
    if (uiMainMenu) uiMainMenu->ShowBtns(true);
    return;
  }
  // 8.
  if (editSkaterShowing()) {
    backEditSkater();
    return;
  }
  // 9.
  if (editTrickShowing()) {
    db.dbTrick.SaveInactives(false);
    editTrickShow(false);
    return toMain();
  }
  // 10.
  if (otherParkShowing()) {
    if (popGoParkUp()) return popGoParkClose();
    otherParkHide();
    return toMain();
  }
  // 11.
  if (editSkaterThmShowing()) return editSkaterBackRoot();
  // 12.
  if (const CameraController* c = cam(); c && c->mode == CameraController::DESIGN) return editParkBack();
  // The draw show ends with its own OK.
  if (uiGacha && uiGacha->IsShowing()) return;
  // 13. Riding: ask to quit.
  if (d) {
    // The action is stored before the question is put up, so it is in place when the player
    // answers.
    d->ActYes = [] { eng::App::quit(); };
    d->PutDialogYesNo(kTexts("quit"));
  }
  // Also runs when there is no dialog, so the press at least stops the skater.
  stopBody(skater);
}

// ---------------------------------------------------------------- gacha

void UIController::StartGacha(int len) {
  UIDialog* d = dlg();
  if (!d) return;
  // A single draw costs 10, any other length 100. With a balance of 99 a single draw is offered
  // and a longer one is refused before the question appears.
  const int cost = len == 1 ? 10 : 100;
  if (DB::instance().GetTotalX() < cost) return d->PutDialogOk(kTexts("notEnoughX"));
  d->ActYes = [this, len, cost] {
    DB& db = DB::instance();
    // The balance is checked again: it may have changed while the question was up.
    if (db.GetTotalX() < cost) {
      if (UIDialog* dd = dlg()) dd->PutDialogOk(kTexts("notEnoughX"));
      return;
    }
    // The result is drawn and stored before the show starts, so the show only presents what has
    // already been decided.
    db.dbTrick.GetGachaResult(len, cost);
    startGachaShow(len);
  };
  d->PutDialogYesNo(kTexts("gachaAsk", {std::to_string(len), std::to_string(cost)}));
}

void UIController::startGachaShow(int cards) {
  if (UIDialog* d = dlg()) d->RemoveDialog();
  // Closing the trick screen also saves its switches. OpenSkate then leaves the menu state, and
  // since it brings the riding HUD up, the HUD is hidden again below.
  OpenEditTrick(false);
  OpenSkate();
  // Remembered so that EndGacha can put the skater back where it stood before the show.
  if (skater) skaterPosBack = skater->transform().position();
  ShowSkateUI(false);
  gachaSetLength(cards);
  if (uiGacha) {
    // The show hides the park, takes the camera to its place and starts its sound.
    uiGacha->skater = skater;
    uiGacha->Begin(cards);
    return;
  }
  // No presentation (a scene without the show): the drawn tricks are kept, the menu comes
  // back and says what was drawn.
  eng::Log::info("UIController: no gacha presentation in this scene");
  // Runs the same ending as after a show, so both ways leave the player on the trick list; the
  // message goes up afterwards.
  EndGacha();
  if (UIDialog* d = dlg()) d->PutDialogOk(kTexts("gotTricks", {std::to_string(cards)}));
}

// Ends the show by way of the menu: the skater returns to its remembered place without speed, the
// menu buttons are hidden again and the trick screen opens. The list is rebuilt before it opens,
// so the newly drawn tricks are in it.
void UIController::EndGacha() {
  if (skater && skater->sound) skater->sound->EndGacha();
  OpenMenu();
  if (skater) {
    skater->transform().setPosition(skaterPosBack);
    if (skater->Rigi) skater->Rigi->setVelocity(eng::Vec3{0});
  }
  if (uiMainMenu) uiMainMenu->ShowBtns(false);
  editTrickMakeList();
  OpenEditTrick(true);
  if (ParkEditor* pe = ParkEditor::instance()) pe->AppearPark();
}

// ---------------------------------------------------------------- rental

int UIController::GetTrickNumAir() const {
  // The air tricks the player owns: the rows the trick screen lists (counted here, since
  // the screen's rows are only rebuilt when it opens).
  const DBTrick& t = DB::instance().dbTrick;
  int n = 0;
  // Stops at the shorter of the two lists, so an owned count without matching trick info is not
  // looked up.
  for (size_t i = 0; i < t.Tricks.size() && i < t.TrickInfoes.size(); ++i) {
    const auto type = t.TrickInfoes[i].Type;
    if (t.Tricks[i] != 0 && type != TrickInfo::TrickType::GRIND && type != TrickInfo::TrickType::OTHER) ++n;
  }
  return n;
}

// Lets the scheduler open the next dialog after a short delay, outside the handler of the answer
// that led to it. Without a world there is no scheduler and the next step runs at once.
void UIController::followUp(const char* name, std::function<void()> next) {
  if (!eng::World::exists()) return next();
  eng::World::current().scheduler().invoke(this, name, kFollowUpSeconds, std::move(next));
}

void UIController::CheckRental() {
  DB& db = DB::instance();
  UIDialog* d = dlg();
  if (!d) return;
  // The offer needs rental phase 0, at least 5 logins and at most 14 air tricks. Accepting draws
  // 11 tricks at cost 0 and reports 1, declining reports -1. If the offer does not apply, a rental
  // that has run out leads to the questions below.
  if (db.PhaseRental == 0 && db.LoginCount > 4 && GetTrickNumAir() < 15) {
    d->ActYes = [this] {
      DB& b = DB::instance();
      b.dbTrick.GetGachaResult(11, 0);
      b.AskRentalSuggest(1);
      startGachaShow(11);
    };
    d->ActNo = [] { DB::instance().AskRentalSuggest(-1); };
    d->PutDialogYesNo(kTexts("rentalOffer"));
  } else if (db.IsRentalOver()) {
    RentalDialogA();
  }
}

// Asks whether to keep the rented tricks for 100 X. Yes with too little X leads to question C, Yes
// with enough pays, and No leads to B, which asks about giving them up.
void UIController::RentalDialogA() {
  UIDialog* d = dlg();
  if (!d) return;
  d->ActYes = [this] {
    DB& db = DB::instance();
    // The balance is read when the player answers, so X bought through question C counts on the
    // next round.
    if (db.GetTotalX() < 100) return followUp("RentalDialogC", [this] { RentalDialogC(); });
    db.PayX(
        100, true,
        [this] {
          if (header()) header()->ResetHeaderInfo();
          DB::instance().EndRentalFix();
          if (UIDialog* dd = dlg()) dd->PutDialogOk(kTexts("rentalGot"));
        },
        [this] {
          UIDialog* dd = dlg();
          if (!dd) return;
          // A failed payment does not end the rental: once the message is confirmed, the same
          // question returns and the player can try again.
          dd->ActOk = [this] { followUp("RentalDialogA", [this] { RentalDialogA(); }); };
          dd->PutDialogOk(kTexts("payFailed"));
        });
  };
  d->ActNo = [this] { followUp("RentalDialogB", [this] { RentalDialogB(); }); };
  d->PutDialogYesNo(kTexts("rentalA"));
}

void UIController::RentalDialogB() {
  UIDialog* d = dlg();
  if (!d) return;
  // The list is rebuilt only once the return has succeeded; on failure the message appears and the
  // list stays as it was. Answering No goes back to question A.
  d->ActYes = [this] {
    DB::instance().EndRental(
        [this] {
          if (UIDialog* dd = dlg()) dd->PutDialogOk(kTexts("rentalEnded"));
          editTrickMakeList();
        },
        [this] {
          if (UIDialog* dd = dlg()) dd->PutDialogOk(kTexts("returnFailed"));
        });
  };
  d->ActNo = [this] { followUp("RentalDialogA", [this] { RentalDialogA(); }); };
  d->PutDialogYesNo(kTexts("rentalB"));
}

void UIController::RentalDialogC() {
  UIDialog* d = dlg();
  if (!d) return;
  d->ActYes = [this] {
    UIDialog* dd = dlg();
    // Runs when the X shop is left, whether or not anything was bought, and returns to question A,
    // which checks the balance again.
    dd->ActEndX = [this] {
      if (UIDialog* x = dlg()) x->RemoveDialog();
      RentalDialogA();
    };
    dd->PutDialogX();
  };
  d->ActNo = [this] { followUp("RentalDialogB", [this] { RentalDialogB(); }); };
  d->PutDialogYesNo(kTexts("rentalC"));
}

// ---------------------------------------------------------------- capture

void UIController::CaptureFace() {
  // While this is set, back() stops after its dialog and shop steps, so the player cannot leave
  // the screen in the middle of a capture.
  onCapture = true;
  if (CameraController* c = cam()) c->SetCaptureFacePosition(DB::instance().TexturesInt[0]);
  if (skater && skater->skst) skater->skst->StopForCapture(true);
  if (pictureController) pictureController->TakeFace();
  // Releases the skater and restores the menu view before the flag is cleared. It is delayed so
  // that the camera and skater hold still for kCaptureSeconds; without a world it runs
  // immediately.
  auto end = [this] {
    if (skater && skater->skst) skater->skst->StopForCapture(false);
    toMain();
    onCapture = false;
  };
  if (!eng::World::exists()) return end();
  eng::World::current().scheduler().invoke(this, "CaptureFaceEnd", kCaptureSeconds, end);
}

// ---------------------------------------------------------------- frame

void UIController::update() {
  // Until Init has supplied a skater, neither the stopping nor the Escape key is handled.
  if (!skater) return;
  // Holds the skater in place each frame in the menu, so it cannot drift; with the trick screen up
  // it is left free to move.
  if (IsMenu() && !editTrickShowing()) stopBody(skater);
  if (eng::Input::keyDown("Escape")) back();
}
