/*
 * Checks how the controller switches between riding and the menu by looking at the HUD, header,
 * camera, dialog and skater around it. The fixture builds these by hand in one world, gives them
 * the same skater and runs one frame so that the components start. Tests then press named buttons,
 * send Escape or call back() directly, and read visibility, camera mode and velocity. Game mode
 * and the quit request live in DB and eng::App, outside the objects the fixture creates.
 */
#include "ui/UIController.h"

#include "camera/CameraController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/UISkate.h"
#include "ui_fixture.h"

namespace {

struct HubTest : UiWorld {
  CameraController* cam = nullptr;
  UIDialog* dlg = nullptr;
  UIHeader* header = nullptr;
  UISkate* hud = nullptr;
  UIController* uic = nullptr;

  void SetUp() override {
    UiWorld::SetUp();
    auto* camGo = eng::GameObject::create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->addComponent<eng::Camera>();
    cam = camGo->addComponent<CameraController>();
    // Host::SendMessage finds its target by object name, so the dialog has to sit on the object
    // with this name.
    dlg = eng::GameObject::create(Host::kReceiverObject)->addComponent<UIDialog>();
    header = eng::GameObject::create("UIHeader")->addComponent<UIHeader>();
    hud = eng::GameObject::create("CanvasSkate")->addComponent<UISkate>();
    uic = eng::GameObject::create("UIController")->addComponent<UIController>();
    // The skater has to exist before the Init calls below, which all take sk.
    makeSkater();
    hud->Init(sk);
    sk->uiController = uic;
    sk->cameraController = cam;
    cam->Init(sk);
    uic->Init(sk);
    frame();
  }
  // Every question and notice shares one panel and one text widget, so visibility alone would
  // accept a different dialog.
  bool quitAsked() const { return dlg->goDialog->visible && dlg->txQuestion->text == "Quit the game?"; }
};

TEST_F(HubTest, WideMeansAtLeastTwiceAsWideAsHigh) {
  struct Case { int w, h; bool wide; };
  // The border is exactly twice the height: 2160 = 2 * 1080 passes and 2149 is 11 short. A height
  // of 0 must give false although 100 >= 2 * 0 holds, so that case needs its own guard.
  const Case cases[] = {{2160, 1080, true}, {2149, 1080, false}, {1920, 1080, false}, {3000, 1000, true}, {100, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(UIController::IsWideScreen(c.w, c.h), c.wide) << c.w << "x" << c.h;
}

TEST_F(HubTest, WideScreensMoveTheSticksAndMenuButton) {
  eng::App::setScreenSize(2400, 1080);
  // The controller from SetUp was laid out before the size change and serves as the reference.
  // Each control shifts by half the margin, 100 / 2 = 50.
  auto* wide = eng::GameObject::create("Wide")->addComponent<UIController>();
  EXPECT_TRUE(DB::instance().IsWide);
  EXPECT_FLOAT_EQ(DB::instance().WideMargin, 100);
  EXPECT_FLOAT_EQ(wide->rectUiJoyStick->position.x, uic->rectUiJoyStick->position.x + 50);
  EXPECT_FLOAT_EQ(wide->rectUiJoyStickOllie->position.x, uic->rectUiJoyStickOllie->position.x - 50);
  EXPECT_FLOAT_EQ(wide->btnMenu->position.x, uic->btnMenu->position.x + 50);
}

TEST_F(HubTest, InitEndsOnTheSkateScreen) {
  EXPECT_TRUE(uic->IsSkateShowing());
  EXPECT_FALSE(uic->IsMenu());
  EXPECT_FLOAT_EQ(uic->rectUiJoyStick->scale, 1);
  EXPECT_FALSE(header->goHeader->visible);
  EXPECT_FALSE(uic->btnBack->visible);
  EXPECT_EQ(cam->mode, CameraController::SKATE);
  EXPECT_EQ(st->state, SkaterState::IDLE);
}

TEST_F(HubTest, MenuAndBackAgain) {
  rb->setVelocity({3, 0, 3});
  ASSERT_TRUE(eng::UI::press("btnMenu"));
  EXPECT_TRUE(uic->IsMenu());
  EXPECT_TRUE(uic->IsMainMenuShowing());
  EXPECT_FALSE(hud->root->visible);
  EXPECT_FLOAT_EQ(uic->rectUiJoyStickOllie->scale, 0);
  EXPECT_TRUE(header->goHeader->visible);
  EXPECT_TRUE(uic->btnBack->visible);
  EXPECT_EQ(cam->mode, CameraController::TABTOP);
  EXPECT_GE(host->count("ShowMi"), 2);  // opening the menu and the return to the main menu
  frame();
  EXPECT_EQ(rb->velocity(), eng::Vec3(0));  // the menu holds the skater still

  ASSERT_TRUE(eng::UI::press("btnBack"));
  EXPECT_TRUE(uic->IsSkateShowing());
  EXPECT_EQ(cam->mode, CameraController::SKATE);
  EXPECT_FALSE(uic->btnBack->visible);
}

TEST_F(HubTest, MenuUnmirrorsASwitchedSkater) {
  skGo->transform().setLocalScale({-1, 1, 1});
  uic->OpenMenu();
  EXPECT_FLOAT_EQ(skGo->transform().localScale().x, 1);
}

TEST_F(HubTest, IsMenuIsFalseWhileTiredOrInTheGacha) {
  uic->ShowSkateUI(false);
  EXPECT_TRUE(uic->IsMenu());
  st->state = SkaterState::TIRED;
  EXPECT_FALSE(uic->IsMenu());
  // Back to IDLE, so that only the camera mode can make the next check false.
  st->state = SkaterState::IDLE;
  cam->mode = CameraController::GACHA;
  EXPECT_FALSE(uic->IsMenu());
}

TEST_F(HubTest, EscapeWhileRidingAsksToQuitAndStopsTheSkater) {
  rb->setVelocity({0, 0, 6});
  frame([] { eng::Input::setKey("Escape", true); });
  EXPECT_TRUE(quitAsked());
  EXPECT_EQ(rb->velocity(), eng::Vec3(0));
  // Back again with the question up: it goes and comes back in the same step.
  uic->back();
  EXPECT_TRUE(quitAsked());
  eng::UI::press("btnNo");
  EXPECT_FALSE(eng::App::quitRequested());
  uic->back();
  eng::UI::press("btnYes");
  EXPECT_TRUE(eng::App::quitRequested());
  // The quit request is held by eng::App, not by this fixture, and would otherwise still be set
  // for a later test.
  eng::App::resetQuit();
}

TEST_F(HubTest, BackInABattleOrDuringACaptureOnlyDropsTheDialog) {
  DB::instance().gameMode = DB::GameMode::BATTLE;
  dlg->PutDialogOk("hello");
  uic->back();
  EXPECT_FALSE(dlg->goDialog->visible);
  // Leaving the battle makes onCapture the only reason left for back() not to ask about quitting.
  DB::instance().gameMode = DB::GameMode::MYPARK;
  uic->onCapture = true;
  dlg->PutDialogOk(dlg->strLoading);  // the loading dialog stays
  uic->back();
  EXPECT_TRUE(dlg->goDialog->visible);
  EXPECT_EQ(dlg->txQuestion->text, "LOADING...");
}

}  // namespace
