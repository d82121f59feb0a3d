#include "ui/UIController.h"

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "park/ParkEditor.h"
#include "scene/ProgressManager.h"
#include "skater/Skater.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterState.h"
#include "sound/GameSound.h"
#include "startup/HostBridge.h"
#include "ui/Lang.h"
#include "ui/Style.h"
#include "ui/UIDialog.h"
#include "ui/UIEditSkater.h"
#include "ui/UIEditPark.h"
#include "ui/UIEditTrick.h"
#include "ui/UIGacha.h"
#include "ui/UIHeader.h"
#include "ui/UISkate.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
UIController* g_instance = nullptr;

Widget* addButton(Widget* parent, const char* name, const char* label, Anchor a, eng::Vec2 pos, eng::Vec2 size) {
  return WidgetKit::addButton(parent, name, label, a, pos, size, 34);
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

void stopBody(Skater* s) {
  if (!s) return;
  if (auto* rb = s->gameObject()->getComponent<eng::RigidBody>()) {
    if (rb->velocity() != eng::Vec3{0}) rb->setVelocity(eng::Vec3{0});
    if (rb->angularVelocity() != eng::Vec3{0}) rb->setAngularVelocity(eng::Vec3{0});
  }
}
}  // namespace

UIController* UIController::instance() { return g_instance; }

void UIController::awake() {
  g_instance = this;
  build();
  wideLayout();
}

void UIController::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  if (layer_ && eng::UI::root().find("CanvasHub") == layer_) eng::UI::root().remove(layer_);
  if (goCanvasJoy && eng::UI::root().find("CanvasJoy") == goCanvasJoy) eng::UI::root().remove(goCanvasJoy);
  layer_ = goCanvasJoy = nullptr;
}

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
  btnBack = addButton(layer_, "btnBack", "BACK", Anchor::TopLeft, {110, 180}, {180, 100});
  btnBack->visible = false;
  btnMenu = addButton(layer_, "btnMenu", "MENU", Anchor::TopLeft, {110, 80}, {180, 100});
}

void UIController::wideLayout() {
  DB& db = DB::instance();
  db.IsWide = IsWideScreen(eng::App::screenWidth(), eng::App::screenHeight());
  if (!db.IsWide) return;
  db.WideMargin = 100.0f;
  rectUiJoyStick->position.x += 50;
  rectUiJoyStickOllie->position.x -= 50;
  btnMenu->position.x += 50;
}

CameraController* UIController::cam() const {
  return cameraController ? cameraController : CameraController::instance();
}

UIDialog* UIController::dlg() {
  if (!dialog) dialog = UIDialog::instance();
  return dialog;
}

UIHeader* UIController::header() {
  if (!uiHeader) uiHeader = UIHeader::instance();
  return uiHeader;
}

void UIController::Init(Skater* s) {
  skater = s;
  if (!cameraController) cameraController = CameraController::instance();
  dlg();
  if (!uiSkate && eng::World::exists()) {
    // The HUD of the scene, when the scene did not hand it over.
    for (auto* go : eng::World::current().allObjects())
      if (auto* u = go->getComponent<UISkate>()) {
        uiSkate = u;
        break;
      }
  }
  if (!goUiOnSkate && uiSkate) goUiOnSkate = uiSkate->root;
  btnBack->onClick = [this] { back(); };
  btnMenu->onClick = [this] {
    if (skater) skater->ToMenu();
  };
  if (header()) header()->Init();
  if (!uiEditSkater) uiEditSkater = gameObject()->getComponent<UIEditSkater>();
  if (!uiEditSkater) uiEditSkater = gameObject()->addComponent<UIEditSkater>();
  uiEditSkater->controller = this;
  if (s && s->skedi) uiEditSkater->skedi = s->skedi;
  SetSelector();
  OpenSkate();
}

void UIController::OpenEditSkater(bool isOpen) {
  if (!uiEditSkater) return;
  uiEditSkater->ShowRootMenu(isOpen);
  if (header()) header()->ShowNameBtn(isOpen);
  if (!isOpen) toMain();
}

bool UIController::IsSkateShowing() const { return goUiOnSkate && goUiOnSkate->visible; }

bool UIController::IsMainMenuShowing() const {
  // The menu: the HUD away, the back button up and the camera at its menu view.
  const CameraController* c = cam();
  return !IsSkateShowing() && btnBack && btnBack->visible && c && c->mode == CameraController::TABTOP;
}

bool UIController::IsMenu() const {
  if (IsSkateShowing()) return false;
  const CameraController* c = cam();
  if (c && c->mode == CameraController::GACHA) return false;
  if (skater && skater->skst && skater->skst->state == SkaterState::State::TIRED) return false;
  return true;
}

void UIController::ShowSkateUI(bool isShow) {
  if (goUiOnSkate) goUiOnSkate->visible = isShow;
  const float sc = isShow ? 1.0f : 0.0f;
  if (rectUiJoyStick) rectUiJoyStick->scale = sc;
  if (rectUiJoyStickOllie) rectUiJoyStickOllie->scale = sc;
  if (btnMenu) btnMenu->visible = isShow;
}

void UIController::ShowBattleUI() {
  if (goUiBattle) goUiBattle->visible = true;
  if (goUiOnSkate) goUiOnSkate->visible = true;
}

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
  if (parkId == 1) db.gameMode = DB::GameMode::OTHERPARK;
  if (ParkEditor* pe = ParkEditor::instance()) pe->ChangePark();
  if (skater) skater->ChangePark();
  OpenSkate();
  if (db.IsBot && progressManager) {
    const int n = parkId == 1 ? 1 : parkId == 0 ? 3 : 0;
    for (int i = 0; i < n; ++i) progressManager->PutBot();
  }
}

void UIController::OpenSkate() {
  DB& db = DB::instance();
  db.dbTrick.SetQueueTrick();
  ShowSkateUI(true);
  if (header()) header()->ShowHeader(false);
  btnBack->visible = false;
  if (CameraController* c = cam()) c->SetSkatePosition();
  if (skater) skater->MenuToSkate();
  if (ParkEditor* pe = ParkEditor::instance()) db.SetWarps(pe->GetAllWarps());
}

void UIController::OpenMenu() {
  Host::Call(Host::kShowMi);
  ShowSkateUI(false);
  if (header()) header()->ShowHeader(true);
  if (skater && skater->transform().localScale().x == -1) skater->SwitchStance();
  toMain();
}

void UIController::toMain() {
  Host::Call(Host::kShowMi);
  btnBack->visible = true;
  if (CameraController* c = cam()) c->SetMenuPosition();
  if (skater) {
    skater->PoseOnMenu(false);
    if (skater->sound) skater->sound->stop();
  }
}

void UIController::SetSelector() {
  if (uiEditSkater) uiEditSkater->SetAllSelector(DB::instance().Textures);
}

void UIController::OpenEditPark(bool isOpen) {
  if (header()) header()->ShowHeader(!isOpen);
  btnBack->visible = !isOpen;
  if (isOpen) {
    if (UIEditPark* ep = UIEditPark::instance()) ep->StartDesign();
  } else {
    if (skater && skater->skrun) skater->skrun->InitStepPlate();
    toMain();
  }
}

void UIController::OpenEditTrick(bool isOpen) {
  if (CameraController* c = cam()) c->SetTabTrickPosition();
  if (UIEditTrick* et = UIEditTrick::instance()) {
    if (!isOpen && et->IsActive()) DB::instance().dbTrick.SaveInactives(false);
    et->ShowTrick(isOpen);
  }
  if (!isOpen) {
    toMain();
  } else {
    if (skater) skater->IdleOnMenu();
    if (CameraController* c = cam()) c->SetTabTrickPosition();
  }
}

void UIController::StartGacha(int len) {
  UIDialog* d = dlg();
  DB& db = DB::instance();
  const int cost = len == 1 ? 10 : 100;
  if (db.GetTotalX() < cost) {
    if (d) d->PutDialogOk(Tx("X が足りません", "Not enough X."));
    return;
  }
  if (!d) return;
  d->ActYes = [this, len, cost] {
    DB::instance().dbTrick.GetGachaResult(len, cost);
    if (UIDialog* dd = dlg()) dd->RemoveDialog();
    OpenEditTrick(false);
    OpenSkate();
    if (skater) skaterPosBack = skater->transform().position();
    ShowSkateUI(false);
    if (UIGacha* g = UIGacha::instance()) {
      g->skater = skater;
      g->Begin(len);
    }
  };
  d->PutDialogYesNo(Tx(std::to_string(len) + "トリックを取得しますか\n\nX " + std::to_string(cost) + " を消費します",
                       len == 1 ? "Draw 1 trick?\n\nIt costs X 10." : "Draw 11 tricks?\n\nIt costs X 100."));
}

void UIController::EndGacha() {
  if (skater && skater->sound) skater->sound->EndGacha();
  OpenMenu();
  if (skater) {
    skater->transform().setPosition(skaterPosBack);
    stopBody(skater);
  }
  if (UIEditTrick* et = UIEditTrick::instance()) et->MakeList();
  OpenEditTrick(true);
  if (ParkEditor* pe = ParkEditor::instance()) pe->AppearPark();
}

void UIController::back() {
  UIDialog* d = dlg();
  if (d && d->IsDialogActive() && !d->IsLoading()) d->RemoveDialog();
  if (DB::instance().gameMode == DB::GameMode::BATTLE || onCapture) return;
  // The skater edit screen (its root menu, then its open category).
  if (uiEditSkater && uiEditSkater->BackStep()) return;
  if (IsMainMenuShowing()) {
    OpenSkate();
    return;
  }
  if (UIEditTrick* et = UIEditTrick::instance(); et && et->IsActive()) {
    et->BackAction();
    return;
  }
  if (UIEditPark* ep = UIEditPark::instance(); ep && ep->IsShowing() && ep->IsActive()) {
    ep->BackAction();
    return;
  }
  if (UIGacha* g = UIGacha::instance(); g && g->IsShowing()) return;  // the show ends with its OK
  // Riding (or no other screen): ask to quit.
  if (d) {
    d->ActYes = [] { eng::App::quit(); };
    d->PutDialogYesNo(Tx("ゲームを終了しますか？", "是否要退出？"));
  }
  stopBody(skater);
}

void UIController::update() {
  if (!skater) return;
  if (IsMenu() && !(UIEditTrick::instance() && UIEditTrick::instance()->IsActive())) stopBody(skater);
  if (eng::Input::keyDown("Escape")) back();
}
