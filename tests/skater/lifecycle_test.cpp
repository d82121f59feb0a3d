// Start-up, the stamina clock, running out of stamina with its dialogs, the menu hooks,
// lying on the board, respawn and changing park.
#include <cmath>

#include "SkaterFixture.h"
#include "camera/CameraController.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "startup/HostBridge.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/UISkate.h"

using St = SkaterState::State;
using eng::Vec3;

namespace {
// Stands in for the host application: it claims to have every method, so calls are not held back,
// and keeps their names in order for the tests to count.
struct CountingHost : Host::HostApp {
  std::vector<std::string> calls;
  bool has(const std::string&) const override { return true; }
  void invoke(const std::string& m) override { calls.push_back(m); }
};
}  // namespace

class LifecycleTest : public SkaterTest {
 protected:
  UIController* uic = nullptr;
  UIDialog* dialog = nullptr;
  UISkate* hud = nullptr;
  std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();

  // The base set-up comes first because it replaces the DB instance, and a language set earlier
  // would be lost. English is fixed since dialog texts are compared word for word.
  void SetUp() override {
    SkaterTest::SetUp();
    eng::UI::reset();
    Host::setHost(host);
    DB::instance().Lang = "en";
  }
  // The world is destroyed before the UI reset because the screens hold pointers to their widgets,
  // such as the dialog's buttons.
  void TearDown() override {
    eng::Input::reset();
    SkaterTest::TearDown();
    eng::UI::reset();
    Host::setHost(nullptr);
  }

  // The player's skater with the scene's screens, as the scene bootstrap sets it up.
  Skater* player(Vec3 pos = {0, 0, 0}, CameraController* cc = nullptr) {
    eng::GameObject* canvas = eng::GameObject::create("HostReceiver");
    dialog = canvas->addComponent<UIDialog>();
    canvas->addComponent<UIHeader>();
    hud = canvas->addComponent<UISkate>();
    uic = canvas->addComponent<UIController>();
    eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
    go->transform().setPosition(pos);
    Skater* s = go->getComponent<Skater>();
    // Listing has to come before SetMySkater: a skater missing from this list is not started, and
    // its skst, used a few lines below, would stay null.
    DB::instance().Skaters.push_back(s);
    s->SetData(cc, uic, hud);
    s->SetMySkater();
    uic->Init(s);
    face(s, 0);
    s->skst->ToState(St::IDLE, true);
    seconds(1);
    return s;
  }
  // The pointer is null until player() has built the screens; that counts as no dialog shown.
  bool dialogShown() const { return dialog && dialog->goDialog->visible; }
};

TEST_F(LifecycleTest, StartSkaterRunsOnceAndOnlyForListedSkaters) {
  eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
  // From (10, 0, 0) the origin lies towards -x, which is a heading of 270 degrees.
  go->transform().setPosition({10, 0, 0});
  Skater* s = go->getComponent<Skater>();
  s->StartSkater();
  EXPECT_EQ(s->skedi, nullptr);
  EXPECT_EQ(s->skst, nullptr);
  DB::instance().Skaters.push_back(s);
  s->StartSkater();
  ASSERT_NE(s->skedi, nullptr);
  ASSERT_NE(s->skst, nullptr);
  EXPECT_NEAR(s->yy, 270, 1e-3f);  // facing the world origin
  // A marker value: if the second StartSkater ran its set-up again, the heading would return to
  // 270.
  s->yy = 12;
  s->StartSkater();
  EXPECT_EQ(s->yy, 12);
  EXPECT_TRUE(s->IsOtherPeer);  // not simulated until SetMySkater
  s->SetMySkater();
  EXPECT_FALSE(s->IsOtherPeer);
  EXPECT_FALSE(s->Rigi->isKinematic());
  EXPECT_EQ(s->txmRank->text, "1");
}

TEST_F(LifecycleTest, RidingCostsOnePointEveryFiveChecks) {
  Skater* s = player();
  DB& db = DB::instance();
  std::vector<double> at;
  int sta = db.CurrentSta;
  for (int i = 0; i < 60 * 40; ++i) {
    frames(1);
    // Notes the game time of each change in stamina. The gaps between these times are what the
    // test measures, not the moment of the first one.
    if (db.CurrentSta != sta) {
      at.push_back(eng::Time::time());
      sta = db.CurrentSta;
    }
  }
  // Forty seconds at 5.1 s a point leave room for seven, with some time to spare for the start.
  ASSERT_GE(at.size(), 7u);
  // The checks come every 51 steps (1.02 s); the fifth after a point finds less than
  // a second left of the 6 s: a point every 5.1 s.
  for (size_t i = 2; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 5.1, 0.03) << i;
  EXPECT_EQ(s->consumptionStaminaOnePark, static_cast<int>(at.size()));
}

TEST_F(LifecycleTest, TenthPointAwardsExAndRestarts) {
  Skater* s = player();
  DB& db = DB::instance();
  s->score->Points = 20;
  s->score->SumExScore = 10000;
  // With nine points already spent in this park, the next one is the tenth and triggers the award.
  // It arrives within the 8 s allowed, as points come about every 5.1 s.
  s->consumptionStaminaOnePark = 9;
  int ex = db.CurrentEx;
  int sta = db.CurrentSta;
  ASSERT_TRUE(until([&] { return db.CurrentSta != sta; }, 8));
  EXPECT_EQ(db.CurrentEx, ex + 5 + 5);
  EXPECT_EQ(s->consumptionStaminaOnePark, 0);
  // Set to values other than zero so that the reset made by ChangePark can be seen.
  s->consumptionStaminaOnePark = 4;
  s->score->Points = 7;
  s->ChangePark();
  EXPECT_EQ(s->consumptionStaminaOnePark, 0);
  EXPECT_EQ(s->score->Points, 0);
  EXPECT_NEAR(s->transform().position().y, 8, 1e-3f);
  EXPECT_EQ(st(s), St::AIR);
}

TEST_F(LifecycleTest, MenuGivesAPointBackAboutEveryMinute) {
  Skater* s = player();
  DB& db = DB::instance();
  // Makes room for the refill, so that a point given back is not lost against a full stamina.
  db.FluctStamina(-50);
  int sta = db.CurrentSta;
  s->ToMenu();
  EXPECT_EQ(st(s), St::POSE);
  EXPECT_TRUE(uic->IsMenu());
  s->Rigi->setVelocity({0, 0, 5});
  // The skater was given speed, yet nothing is spent: riding for 58 s would have cost about eleven
  // points. The gain falls between 58 and 62 s.
  seconds(58);
  EXPECT_EQ(db.CurrentSta, sta);
  seconds(4);
  EXPECT_EQ(db.CurrentSta, sta + 1);
}

TEST_F(LifecycleTest, GachaRidingCostsNothingAndWraps) {
  eng::GameObject* camGo = eng::GameObject::create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->addComponent<eng::Camera>();
  auto* cc = camGo->addComponent<CameraController>();
  Skater* s = player({0, 0, 0}, cc);
  cc->mode = CameraController::GACHA;
  DB& db = DB::instance();
  int sta = db.CurrentSta;
  // Longer than the 5.1 s in which ordinary riding costs a point, so an unchanged stamina means
  // this mode is free.
  seconds(8);
  EXPECT_EQ(db.CurrentSta, sta);
  EXPECT_FALSE(uic->IsMenu());
  // Just past the edge on both axes. Each coordinate should reappear near the opposite edge, x
  // below -399 and z above 399.
  s->transform().setPosition({401, 0, -402});
  frames(2);
  EXPECT_LT(s->transform().position().x, -399);
  EXPECT_GT(s->transform().position().z, 399);
}

TEST_F(LifecycleTest, OutOfStaminaSlowsStopsAndOffersARefill) {
  for (bool ja : {false, true}) {
    SCOPED_TRACE(ja ? "ja" : "en");
    if (ja) {
      // The second language needs its own world, so the fixture is rebuilt by hand. Lang is set
      // after SetUp because SetUp puts it back to English.
      TearDown();
      SetUp();
      DB::instance().Lang = "ja";
    }
    Skater* s = player();
    DB& db = DB::instance();
    // Neither balance covers the price of 5 alone, so the payment has to draw on both: 3 + 4 - 5 =
    // 2.
    db.CurrentFreeX = 3;
    db.CurrentChargedX = 4;
    db.CurrentSta = 0;
    s->skst->ToState(St::RANDING, true);
    // The end of the landing is where stamina is looked at: with none left the player goes to
    // TIRED instead of IDLE.
    s->RandingEnd();
    EXPECT_EQ(st(s), St::TIRED);
    EXPECT_FALSE(uic->IsSkateShowing());
    s->Rigi->setVelocity({0, 0, 20});
    frames(2);
    EXPECT_NEAR(speed(s), 20 / std::pow(1.02f, 1), 0.3f);
    seconds(2.1f);  // 100 steps of slowing, then it stops
    // Dividing 20 by 1.02 a hundred times still leaves about 2.8, so a speed near zero shows the
    // separate stop after the slowing.
    EXPECT_LT(speed(s), 0.01f);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialog->txQuestion->text, ja ? "スタミナが切れました。\nX5消費して回復しますか？"
                                           : "Out of stamina.\nRecover it for X 5?");
    EXPECT_TRUE(dialog->btnYes->visible);
    dialog->btnYes->onClick();
    EXPECT_EQ(db.GetTotalX(), 2);
    EXPECT_EQ(db.CurrentSta, 100);
    EXPECT_TRUE(uic->IsSkateShowing());
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialog->txQuestion->text, ja ? "スタミナを回復しました" : "Stamina recovered.");
    frames(20);
    EXPECT_EQ(st(s), St::IDLE);
  }
}

TEST_F(LifecycleTest, WithoutFiveXTheDialogReturnsToTheMenu) {
  Skater* s = player();
  DB& db = DB::instance();
  // One short of the price, so no refill is offered and the dialog has just its OK button, which
  // leads to the menu.
  db.CurrentFreeX = 4;
  db.CurrentSta = 0;
  s->skst->ToState(St::RANDING, true);
  s->RandingEnd();
  ASSERT_EQ(st(s), St::TIRED);
  seconds(0.5f);
  ASSERT_TRUE(dialogShown());
  EXPECT_EQ(dialog->txQuestion->text, "Out of stamina.\nBack to the menu.");
  EXPECT_FALSE(dialog->btnYes->visible);
  dialog->btnOk->onClick();
  EXPECT_EQ(st(s), St::POSE);
  EXPECT_TRUE(uic->IsMenu());
}

TEST_F(LifecycleTest, BotsNeverTire) {
  // Stamina is one value shared through DB, so the bot meets the same zero that tires a player,
  // and still goes on to IDLE.
  DB::instance().CurrentSta = 0;
  Skater* b = spawn({5, 0, 0}, 0, true);
  settle(b);
  b->skst->ToState(St::RANDING, true);
  b->RandingEnd();
  EXPECT_EQ(st(b), St::IDLE);
}

TEST_F(LifecycleTest, LyingPaddlingAndGettingUp) {
  Skater* s = player();
  s->Coffin(true);
  EXPECT_EQ(st(s), St::COFFIN);
  eng::Input::setAxis("Vertical", 1);  // the HUD feeds the stick every step
  frames(30);
  EXPECT_GT(speed(s), 0.5f);  // paddling: 100 forward a step below 10
  // The stick is let go first, so that paddling does not go on while the skater gets up.
  eng::Input::setAxis("Vertical", 0);
  s->Coffin(false);
  EXPECT_EQ(st(s), St::COFFINRETURN);
  EXPECT_TRUE(until([&] { return st(s) == St::IDLE; }, 3));  // the get-up clip's end
}

TEST_F(LifecycleTest, RespawnCallsTheHostAndFacesTheOrigin) {
  Skater* s = player();
  s->Rigi->setVelocity({3, 0, 3});
  s->ToEntry();
  EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "ShowAD"), 1);
  // The place of respawn is read back rather than assumed; the expected facing is then worked out
  // from it, level with the ground.
  Vec3 p = s->transform().position();
  EXPECT_NEAR(p.y, 8, 1e-3f);
  EXPECT_EQ(speed(s), 0);
  Vec3 f = s->transform().forward();
  EXPECT_NEAR(glm::dot(f, glm::normalize(Vec3(-p.x, 0, -p.z))), 1, 1e-3f);
  Host::setHost(nullptr);  // no host: the respawn still happens
  s->ToEntry();
  EXPECT_NEAR(s->transform().position().y, 8, 1e-3f);
}

TEST_F(LifecycleTest, TheScenesFirstRideStartsInIdle) {
  // The screen hub hands the skater to riding right after it was made.
  Screens sc;
  Skater* s = playerOnScreens(sc);
  EXPECT_EQ(st(s), St::DEFAULT);
  sc.hub->Init(s);
  // No frame runs between Init and this check, so the change from DEFAULT to IDLE has to happen
  // inside Init itself.
  EXPECT_EQ(st(s), St::IDLE);
  EXPECT_EQ(s->skst->nextCurrentClip, "IdleHigh");
}
