// Animation events as the skater binds them, the menu hooks, lying down in the air, the
// battle entry points, the player's identity, running on foot off an edge and in the air,
// and the body triggers (front guard on foot, touchdown tags, centre of balance, feet,
// warps).
#include <cmath>

#include "SkaterFixture.h"
#include "camera/CameraController.h"
#include "engine/ui.h"
#include "skater/CenterCol.h"
#include "skater/EventReceiver.h"
#include "skater/FootCol.h"
#include "skater/PenetrateGuard.h"
#include "skater/SkaterFootColliders.h"
#include "skater/UnderCol.h"
#include "skater/WarpCol.h"
#include "startup/HostBridge.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/UISkate.h"

using St = SkaterState::State;
using eng::Vec3;

namespace {
// Stands in for the host app: has() answers true whatever the method name, and invoke() only
// appends the name to calls. Tests can then count how often the skater asked the host for
// something, such as "ShowAD".
struct CountingHost : Host::HostApp {
  std::vector<std::string> calls;
  bool has(const std::string&) const override { return true; }
  void invoke(const std::string& m) override { calls.push_back(m); }
};
}  // namespace

class ReviewLifeTest : public SkaterTest {
 protected:
  // Both pointers stay null until player() fills them from the screens it builds. They belong to
  // the current world, so after fresh() call player() again before using them.
  UIController* uic = nullptr;
  UISkate* hud = nullptr;
  // Created once for the whole test, so the recorded calls carry over a fresh(). The fixture's own
  // reference also keeps the list readable while no host is registered.
  std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();

  // The base world comes first. The host and the language are then in place before a test body
  // spawns its first skater, so calls made during spawning are recorded too.
  void SetUp() override {
    SkaterTest::SetUp();
    eng::UI::reset();
    Host::setHost(host);
    DB::instance().Lang = "en";
  }
  // The base tears its world down while the host is still registered. The UI and the host are
  // global, so they are cleared afterwards to keep them out of the next test.
  void TearDown() override {
    SkaterTest::TearDown();
    eng::UI::reset();
    Host::setHost(nullptr);
  }
  // Must end in SetUp(): the test framework runs TearDown() once more after the test body and
  // needs a world to take down.
  void fresh() {
    TearDown();
    SetUp();
  }
  // The player's skater with the scene's screens and a camera.
  Skater* player(CameraController** camOut = nullptr) {
    // The camera has to exist before the skater, because its controller is handed to
    // ridingOnScreens(), which also fills the screens that hud and uic are taken from.
    eng::GameObject* camGo = eng::GameObject::create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->addComponent<eng::Camera>();
    auto* cc = camGo->addComponent<CameraController>();
    if (camOut) *camOut = cc;
    Screens sc;
    Skater* s = ridingOnScreens(sc, cc);
    hud = sc.hud;
    uic = sc.hub;
    return s;
  }
  static eng::Collider& body(Skater* s) { return *s->gameObject()->getComponent<eng::Collider>(); }
};

TEST_F(ReviewLifeTest, LandingEndThroughTheBodysEvent) {
  struct Case {
    St before;
    bool bot;
    int camera;  // camera mode
    int stamina;
    St after;
  };
  // Each row runs in its own world. The three RANDING rows of the player show that stamina and
  // camera mode decide together: 0 stamina tires it in mode 0 but not in mode 2, and 50 stamina
  // does not tire it in mode 0.
  const Case cases[] = {
      {St::AIR, false, 0, 0, St::AIR},         // ignored in the air
      {St::CROUCH, false, 0, 0, St::CROUCH},   // and while crouching
      {St::RANDING, false, 0, 50, St::IDLE},
      {St::RANDING, false, 0, 0, St::TIRED},   // the player rides with no stamina left
      {St::RANDING, false, 2, 0, St::IDLE},    // not riding (trick edit view): no tiring
      {St::RANDING, true, 0, 0, St::IDLE},     // bots never tire
  };
  for (const Case& c : cases) {
    fresh();
    CameraController* cc = nullptr;
    // Only player() supplies a camera controller. For the bot row cc stays null, so the camera
    // column has no effect there and the mode is set only behind the null check.
    Skater* s = c.bot ? spawn({5, 0, 0}, 0, true) : player(&cc);
    settle(s);
    if (cc) cc->mode = static_cast<CameraController::ModeCamera>(c.camera);
    // Stamina lives in the shared DB, not in the skater. It is set after settle() so that the
    // value in force when the event fires is the one from the table.
    DB::instance().CurrentSta = c.stamina;
    // Any non-zero start will do: the check for 0 in the TIRED row then proves that the event
    // reset the counter.
    s->cntTired = 7;
    s->skst->ToState(c.before, true);
    ASSERT_NE(s->eventReceiver, nullptr);
    s->eventReceiver->RandingEnd();
    SCOPED_TRACE(testing::Message() << "before " << c.before << " bot " << c.bot << " camera " << c.camera);
    EXPECT_EQ(st(s), c.after);
    if (c.after == St::TIRED) {
      EXPECT_EQ(s->cntTired, 0);
      EXPECT_FALSE(uic->IsSkateShowing());
    }
  }
}

TEST_F(ReviewLifeTest, TheOtherBoundEvents) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  EventReceiver* er = s->eventReceiver;
  ASSERT_NE(er, nullptr);
  // Fall end: stopped, on the ground, back on the board.
  s->skst->ToState(St::FALLOVER, true);
  // Speed and DisHigh are given non-zero values first, otherwise the two checks for 0 would pass
  // even if FallOverEnd() cleared nothing.
  setVel(s, {0, 0, 3});
  s->DisHigh = 0.7f;
  er->FallOverEnd();
  EXPECT_EQ(speed(s), 0);
  EXPECT_EQ(s->DisHigh, 0);
  EXPECT_EQ(st(s), St::IDLE);
  // Run landing end and coffin end.
  s->skst->ToState(St::RUNRANDING, true);
  frames(20);
  er->RunRandingEnd();
  EXPECT_EQ(st(s), St::RUNWAIT);
  s->skst->ToState(St::COFFINRETURN, true);
  frames(20);
  er->CoffinEnd();
  EXPECT_EQ(st(s), St::IDLE);
  // Push kick from a standstill.
  setVel(s, {0, 0, 0});
  er->PushKick();
  EXPECT_NEAR(speed(s), 6, 1e-3f);
  // The impact callback runs once and is then unbound.
  int hits = 0;
  // The callback holds a reference to the local hits, so it must not outlive this test. The second
  // impact() call shows that running the unbound event is harmless and leaves the count at 1.
  er->actImpact = [&] { ++hits; };
  er->impact();
  er->impact();
  EXPECT_EQ(hits, 1);
  EXPECT_FALSE(static_cast<bool>(er->actImpact));
}

TEST_F(ReviewLifeTest, MenuHooksPoseTurnAndRebindTheEvents) {
  Skater* s = player();
  EventReceiver* er = s->eventReceiver;
  // Empties the five callbacks bound at start-up. When bound() is true after a menu hook, that
  // hook must have bound them again itself.
  auto unbind = [&] {
    er->actPushKick = er->actRandingEnd = er->actRunRandingEnd = er->actFallOverEnd = er->actCoffinEnd = nullptr;
  };
  auto bound = [&] {
    return er->actPushKick && er->actRandingEnd && er->actRunRandingEnd && er->actFallOverEnd && er->actCoffinEnd;
  };
  // Yaw in degrees, with 0 along +z and 90 along +x. atan2 returns -180 to 180, so comparing with
  // h0 + 40 works only while the sum stays within that range.
  auto headingOf = [&] {
    Vec3 f = s->transform().forward();
    return eng::rad2deg(std::atan2(f.x, f.z));
  };
  setVel(s, {0, 0, 4});
  s->ToMenu();
  EXPECT_EQ(speed(s), 0);
  EXPECT_EQ(st(s), St::POSE);
  EXPECT_TRUE(uic->IsMenu());

  // Reference heading for the whole sequence: IdleOnMenu() turns the skater to h0 + 40,
  // PoseOnMenu(true) turns it back by 40, and PoseOnMenu(false) must leave it at h0.
  float h0 = headingOf();
  unbind();
  s->IdleOnMenu();
  EXPECT_EQ(st(s), St::IDLE);
  EXPECT_NEAR(headingOf(), h0 + 40, 0.01f);
  EXPECT_TRUE(bound());

  unbind();
  frames(20);
  s->PoseOnMenu(true);
  EXPECT_EQ(st(s), St::POSE);
  EXPECT_NEAR(headingOf(), h0, 0.01f);
  EXPECT_TRUE(bound());
  unbind();
  s->PoseOnMenu(false);  // already posing: no turn
  EXPECT_NEAR(headingOf(), h0, 0.01f);
  EXPECT_TRUE(bound());

  unbind();
  s->MenuToSkate();
  EXPECT_EQ(st(s), St::IDLE);
  EXPECT_TRUE(bound());
}

TEST_F(ReviewLifeTest, LyingDownInTheAirIsTheLyingJump) {
  struct Case { St before, after; };
  for (Case c : {Case{St::OLLIE, St::COFFINJUMP}, Case{St::AIR, St::COFFINJUMP}, Case{St::IDLE, St::COFFIN}}) {
    fresh();
    Skater* s = spawn({0, 0, 0});
    settle(s);
    s->setEnabled(false);
    // Without gravity the skater stays at height 20 during the 20 frames below, so the two air
    // rows are still well clear of the ground when Coffin() is called.
    s->Rigi->setUseGravity(false);
    if (c.before != St::IDLE) s->transform().setPosition({0, 20, 0});  // well off the ground
    s->skst->ToState(c.before, true);
    frames(20);
    s->Coffin(true);
    EXPECT_EQ(st(s), c.after) << c.before;
  }
}

TEST_F(ReviewLifeTest, BattleEntryPointsLogAndSkipBots) {
  Skater* p = player();
  Skater* b = spawn({5, 0, 0}, 0, true);
  // Drops whatever was logged while spawning. The bot logs its prepareBattle() as well, so one
  // line from each skater makes 2, while startBattle() is called on the player alone.
  logs.clear();
  p->prepareBattle();
  p->startBattle();
  b->prepareBattle();
  EXPECT_EQ(countLogs("prepareBattle()"), 2);
  EXPECT_EQ(countLogs("startBattle()"), 1);
}

TEST_F(ReviewLifeTest, ThePlayersIdentityAndPlates) {
  // The user's data must be in the DB before player() runs, since the checks expect the new skater
  // to carry it already. The bot is spawned first so that the player becomes number 2.
  DB& db = DB::instance();
  db.UserID = "u123";
  db.UserDisplayName = "Rider";
  Skater* b = spawn({5, 0, 0}, 0, true);
  Skater* p = player();
  EXPECT_EQ(p->UserName, "u123");
  EXPECT_EQ(p->UserWear, db.StrWear);
  EXPECT_EQ(p->UserClass, DB::GetClass(db.CurrentRankHistory));
  EXPECT_EQ(p->txmName->text, "Rider");
  EXPECT_FALSE(p->txmName->gameObject()->activeSelf());
  EXPECT_FALSE(p->txmRank->gameObject()->activeSelf());
  EXPECT_EQ(p->txmRank->text, "2");  // the second skater of the scene
  EXPECT_EQ(b->txmRank->text, "1");
  EXPECT_TRUE(b->UserName.empty());  // a bot's identity comes from its own set-up
  p->SetTxmRank(7);
  EXPECT_EQ(p->txmRank->text, "7");
}

TEST_F(ReviewLifeTest, RunningOffAnEdgeJumpsAndSteersInTheAir) {
  // The deck reaches from z = -3 to 3. Starting at z = -2, the runner has 5 m to cover before the
  // edge, which is why the position check after the jump asks for z above 2.9.
  box("deck", "Jib", {0, 2.5f, 0}, {6, 1, 6});  // top at 3
  Skater* s = spawn({0, 3.05f, -2});
  settle(s);
  s->skrun->RunStart();
  // RunStart() asks the host for "ShowAD" once and RunEnd() once more, so the total at the end of
  // the test is 2.
  EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "ShowAD"), 1);
  seconds(0.5f);
  s->VecPush = {0, 1};
  // Off the edge of the deck the ground is 3 m down: the runner is in the air.
  bool jumped = until([&] { return st(s) == St::RUNJUMP; }, 2);
  // If the runner never left the deck, the remaining checks would only add noise, so the test
  // reports where it got stuck and stops.
  if (!jumped) {
    Vec3 p = s->transform().position();
    ADD_FAILURE() << "state " << st(s) << " at " << p.x << "," << p.y << "," << p.z;
    return;
  }
  EXPECT_GT(s->transform().position().z, 2.9f);
  EXPECT_TRUE(s->skrun->onAir);
  s->VecPush = {0, 0};
  EXPECT_TRUE(until([&] { return st(s) == St::RUNWAIT; }, 3));  // landed and waiting
  s->skrun->RunEnd();
  EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "ShowAD"), 2);
}

TEST_F(ReviewLifeTest, AJumpOnFootSteersOnlyWithNoSurfaceUnderIt) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->skrun->RunStart();
  seconds(0.5f);
  s->VecPush = {0, 1};
  frames(10);
  s->OllieBtnUp();
  ASSERT_EQ(st(s), St::RUNJUMP);
  // With its own step off, each RunUpdate() call below is the only source of force, and the jump
  // state is not moved on by the frames in between.
  s->setEnabled(false);
  for (bool overGround : {true, false}) {
    ground->setActive(overGround);
    frames(1);
    // Forces add up until a physics step uses them, so the slate is wiped to measure just the one
    // RunUpdate() call.
    s->Rigi->force_ = Vec3(0);
    s->VecPush = {1, 0};
    s->skrun->RunUpdate();
    Vec3 f = s->Rigi->pendingForce();
    if (overGround) {
      // Over a surface the jump's step ends at the probe: no steering.
      EXPECT_EQ(f, Vec3(0));
      EXPECT_TRUE(s->skrun->onAir);
      continue;
    }
    // A stick held fully right pushes along the flight direction turned 90 degrees about the
    // vertical. Flying along +z, that is a force of 200 along +x. Length and dot product both
    // being 200 means that the whole force points that way.
    Vec3 v = eng::normalizedOrZero(s->Rigi->velocity());
    EXPECT_NEAR(glm::length(f), 200, 1);
    EXPECT_NEAR(glm::dot(f, eng::angleAxis(90, eng::kUp) * v), 200, 1);
  }
}

TEST_F(ReviewLifeTest, TurningOnFootFromStandingStill) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->skrun->RunStart();
  seconds(0.5f);
  struct Case { eng::Vec2 stick; St turn; };
  for (Case c : {Case{{1, 0}, St::RUNTURNRIGHT}, Case{{-1, 0}, St::RUNTURNLEFT}}) {
    s->VecPush = {0, 0};
    s->skst->ToState(St::RUNWAIT, true);
    frames(20);
    // A small forward speed is set so that the speed check shows RunUpdate() stopping the runner
    // as the turn begins.
    setVel(s, {0, 0, 2});
    float yy0 = s->yy;
    s->VecPush = c.stick;
    s->skrun->RunUpdate();
    EXPECT_EQ(st(s), c.turn);
    EXPECT_LT(speed(s), 1e-4f);
    // One step turns by stick.x * 90 / 50, so a full right stick adds 1.8 degrees and a full left
    // stick takes 1.8 away.
    EXPECT_NEAR(s->yy - yy0, c.stick.x * 90 / 50, 1e-3f);
    setVel(s, {0, 0, 2});
    s->skrun->RunUpdate();  // still turning: held still
    EXPECT_LT(speed(s), 1e-4f);
  }
}

TEST_F(ReviewLifeTest, StepPlatesAreThePlayersAndFollowAParkChange) {
  eng::GameObject* plate = box("plate", "RunPlate", {30, 0.5f, 0}, {2, 0.2f, 2});
  Skater* b = spawn({5, 0, 0}, 0, true);
  plate->setActive(false);
  b->skrun->RunStart();
  EXPECT_FALSE(plate->activeSelf());  // a bot never shows them
  b->skrun->RunEnd();
  // Shown by hand, because a plate that is already hidden could not reveal whether the bot's
  // RunEnd() hides plates.
  plate->setActive(true);
  b->skrun->RunEnd();
  EXPECT_TRUE(plate->activeSelf());  // nor hides them

  plate->setActive(false);
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->skrun->RunStart();
  EXPECT_TRUE(plate->activeSelf());
  // The new park's plates, found and shown while on foot.
  eng::GameObject* plate2 = box("plate2", "RunPlate", {-30, 0.5f, 0}, {2, 0.2f, 2});
  // This plate is created after RunStart() and hidden, so only the search made by ChangePark() can
  // find and show it.
  plate2->setActive(false);
  s->ChangePark();
  EXPECT_TRUE(s->skrun->OnRun);
  EXPECT_TRUE(plate->activeSelf());
  EXPECT_TRUE(plate2->activeSelf());
}

TEST_F(ReviewLifeTest, FrontGuardOnFootOnlyStepsBack) {
  eng::GameObject* wall = box("wall", "Jib", {0, 1, 3}, {4, 2, 0.5f});
  struct Case { bool bot; bool stops; };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    Skater* s = spawn({c.bot ? 10.f : 0.f, 0, 0}, 0, c.bot);
    settle(s);
    s->setEnabled(false);
    s->skrun->OnRun = true;
    setVel(s, {0, 0, 3});
    auto* guard = s->transform().find("penetrateGuard")->gameObject()->getComponent<PenetrateGuard>();
    // A bot's start-up may have turned it: the step back is along its own forward.
    const eng::Vec3 p0 = s->transform().position(), f = s->transform().forward();
    // The trigger is called by hand, so the wall need not touch the skater. Both skaters move back
    // 0.2 m, but the player keeps its speed of 3 while the bot is stopped.
    guard->onTriggerEnter(*wall->getComponent<eng::Collider>());
    EXPECT_NEAR(glm::distance(s->transform().position(), p0 - f * 0.2f), 0, 1e-4f) << c.bot;
    EXPECT_EQ(speed(s) == 0, c.stops) << c.bot;
  }
  // Other tags are not walls.
  Skater* s = spawn({20, 0, 0});
  settle(s);
  s->setEnabled(false);
  eng::GameObject* bar = box("bar", "JibRail", {20, 0.5f, 2}, {0.1f, 0.1f, 4});
  auto* guard = s->transform().find("penetrateGuard")->gameObject()->getComponent<PenetrateGuard>();
  float z0 = s->transform().position().z;
  guard->onTriggerStay(*bar->getComponent<eng::Collider>());
  EXPECT_FLOAT_EQ(s->transform().position().z, z0);
}

TEST_F(ReviewLifeTest, TouchdownOnlyOnRideableTags) {
  struct Case { const char* tag; St state; bool lands; };
  const Case cases[] = {{"Ground", St::AIR, true},          {"Jib", St::OLLIE, true},
                        {"JibChild", St::COFFINJUMP, true}, {"Ground", St::RUNJUMP, true},
                        {"GrindCollider", St::AIR, false},  {"JibRail", St::AIR, false},
                        {"Ground", St::IDLE, false},        {"Ground", St::GRIND, false}};
  for (const Case& c : cases) {
    fresh();
    Skater* s = spawn({0, 20, 0});
    s->Rigi->setUseGravity(false);
    s->setEnabled(false);
    if (c.state == St::RUNJUMP) s->skrun->OnRun = true;
    s->skst->ToState(c.state, true);
    setVel(s, {0, -1, 2});
    // Placed far from the skater so that the contact passed in by hand is the only one. The tag
    // and the state then decide the outcome alone.
    eng::GameObject* thing = box("thing", c.tag, {50, 0, 50}, {1, 1, 1});
    auto* under = s->UnderOfBalance->gameObject()->getComponent<UnderCol>();
    under->onTriggerEnter(*thing->getComponent<eng::Collider>());
    frames(6);  // the landing's delayed steps
    // The table only says whether the skater lands, so any of the three landed states counts,
    // whether on the board, on foot or lying down.
    bool landed = st(s) == St::RANDING || st(s) == St::RUNRANDING || st(s) == St::COFFIN;
    EXPECT_EQ(landed, c.lands) << c.tag << " in " << c.state;
  }
}

TEST_F(ReviewLifeTest, CentreOfBalanceRunsTheFallCheckForForeignColliders) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  s->skst->ToState(St::OLLIE, true);
  s->transform().setPosition({0, 0.5f, 0});
  s->transform().setRotation(eng::angleAxis(90, eng::Vec3(0, 0, 1)));  // on its side, near the ground
  auto* cc = s->CenterOfBalance->gameObject()->getComponent<CenterCol>();
  ASSERT_NE(cc, nullptr);
  // The own body goes first: the state must still be OLLIE here, so the fall that follows can only
  // come from the contact with the ground.
  cc->onTriggerEnter(body(s));  // its own body: no contact
  EXPECT_EQ(st(s), St::OLLIE);
  cc->onTriggerEnter(*ground->getComponent<eng::Collider>());
  EXPECT_EQ(st(s), St::FALLOVER);
}

TEST_F(ReviewLifeTest, FootAreasFollowForeignContacts) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  auto* feet = s->gameObject()->getComponent<SkaterFootColliders>();
  ASSERT_NE(feet, nullptr);
  FootCol* front = nullptr;
  for (auto* fc : s->gameObject()->getComponentsInChildren<FootCol>(true))
    if (fc->footArea == SkaterFootColliders::FRONTRIGHT) front = fc;
  ASSERT_NE(front, nullptr);
  eng::Collider& floor = *ground->getComponent<eng::Collider>();
  // Lifting the foot first gives a known start. The count n is taken with this foot off, so the
  // exit of the skater's own body must leave n alone and touching the floor again must give n + 1.
  front->onTriggerExit(floor);
  EXPECT_FALSE(feet->IsFoot(SkaterFootColliders::FRONTRIGHT));
  const int n = feet->GetFootNum();
  front->onTriggerExit(body(s));  // its own body does not count
  EXPECT_EQ(feet->GetFootNum(), n);
  front->onTriggerEnter(floor);
  EXPECT_TRUE(feet->IsFoot(SkaterFootColliders::FRONTRIGHT));
  EXPECT_EQ(feet->GetFootNum(), n + 1);
}

TEST_F(ReviewLifeTest, AWarpIgnoresOtherCollidersAndACoolingSkater) {
  eng::GameObject* w = box("warp", "Untagged", {0, 1, 30}, {1.5f, 2, 1.5f}, eng::Quat(1, 0, 0, 0), true);
  auto* warp = w->addComponent<WarpCol>();
  eng::GameObject* to = eng::GameObject::create("to");
  to->transform().setPosition({60, 0, 30});
  warp->ToWarp = &to->transform();
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  // Not a skater's collider: nothing.
  eng::GameObject* crate = box("crate", "Jib", {70, 0, 70}, {1, 1, 1});
  warp->onTriggerEnter(*crate->getComponent<eng::Collider>());
  EXPECT_NEAR(s->transform().position().x, 0, 1e-3f);
  // Cooling down: nothing.
  s->TimeBufWarp = 0.5f;
  warp->onTriggerEnter(body(s));
  EXPECT_NEAR(s->transform().position().x, 0, 1e-3f);
  EXPECT_FLOAT_EQ(s->TimeBufWarp, 0.5f);
  s->TimeBufWarp = 0;
  // With the cooldown at 0 the skater is moved to the target at x = 60 and the cooldown is set to
  // 4. Leaving the trigger then sets it to 2, replacing the longer time.
  warp->onTriggerEnter(body(s));
  EXPECT_NEAR(s->transform().position().x, 60, 1e-3f);
  EXPECT_FLOAT_EQ(s->TimeBufWarp, 4);
  warp->onTriggerExit(body(s));
  EXPECT_FLOAT_EQ(s->TimeBufWarp, 2);
}
