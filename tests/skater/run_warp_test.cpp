// On foot, park triggers (warps, the front guard, the under-board trigger, the board
// ends) and the trick demonstration.
#include <cmath>

#include "SkaterFixture.h"
#include "skater/NoseTailCol.h"
#include "skater/PenetrateGuard.h"
#include "skater/UnderCol.h"
#include "skater/WarpCol.h"

using St = SkaterState::State;
using eng::Vec3;

using RunTest = SkaterTest;

// The plate stands 30 m to the side, out of the runner's way: only whether it is shown matters
// here, on from RunStart to RunEnd.
TEST_F(RunTest, RunsAtExactlyTenAndStopsAtOnce) {
  eng::GameObject* plate = box("plate", "RunPlate", {30, 0.5f, 0}, {2, 0.2f, 2});
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, {0, 0, 3});
  s->skrun->RunStart();
  EXPECT_TRUE(s->skrun->OnRun);
  EXPECT_TRUE(plate->activeSelf());
  s->VecPush = {0, 1};
  frames(3);
  EXPECT_EQ(st(s), St::RUN);
  // Called directly so that no physics step comes between setting the velocity and reading it;
  // after whole frames the speed is a little under 10, hence the wider tolerance further down.
  s->skrun->RunUpdate();  // the run step itself: exactly 10 along the forward axis
  EXPECT_FLOAT_EQ(speed(s), 10);
  EXPECT_NEAR(glm::dot(s->Rigi->velocity() / 10.f, s->transform().forward()), 1, 1e-5f);
  frames(30);
  EXPECT_NEAR(eng::magnitude(s->GetHorizVelocity()), 10, 0.02f);  // one step of drag
  s->VecPush = {0, 0};
  frames(2);
  EXPECT_LT(eng::magnitude(s->GetHorizVelocity()), 1e-3f);

  // Stick back at a standstill turns by 180 / 50 degrees a step.
  seconds(0.5f);
  s->VecPush = {0.0001f, -1};
  float yy0 = s->yy;
  frames(6);  // five steps
  // Six frames are 0.1 s, or five steps of 3.6 = 18 degrees. The tolerance allows one step more or
  // less, from 14.4 to 21.6, since frames and physics steps need not line up.
  EXPECT_NEAR(s->yy - yy0, 5 * 3.6f, 3.7f);

  s->skrun->RunEnd();
  EXPECT_FALSE(s->skrun->OnRun);
  EXPECT_FALSE(plate->activeSelf());
  // The plates are found again while hidden.
  s->skrun->InitStepPlate();
  // Exactly one: the hidden plate must be listed, and not twice.
  EXPECT_EQ(s->skrun->plates.size(), 1u);
}

TEST_F(RunTest, JumpOnFootLandsInRunRandingThenWaits) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->skrun->RunStart();
  seconds(0.5f);
  s->OllieBtnDown();
  s->OllieBtnUp();
  // The same tap that gives OLLIE on the board gives RUNJUMP here, because RunStart came first.
  EXPECT_EQ(st(s), St::RUNJUMP);
  ASSERT_TRUE(until([&] { return st(s) == St::RUNRANDING; }, 3));
  EXPECT_TRUE(until([&] { return st(s) == St::RUNWAIT; }, 2));
}

TEST_F(RunTest, WarpPairSendsOnceThenCoolsDown) {
  auto warp = [&](const char* name, Vec3 p) {
    eng::GameObject* w = box(name, "Untagged", p, {1.5f, 2, 1.5f}, eng::Quat(1, 0, 0, 0), true);
    return w->addComponent<WarpCol>();
  };
  WarpCol* a = warp("warpA", {0, 1, 5});
  WarpCol* b = warp("warpB", {40, 1, 5});
  // Linked both ways, so B could send the skater straight back; only then does the cool-down have
  // something to prevent.
  a->ToWarp = &b->transform();
  b->ToWarp = &a->transform();
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, {0, 0, 4});
  // The ride runs along z, so x can pass 20 only through the warp.
  ASSERT_TRUE(until([&] { return s->transform().position().x > 20; }, 3));
  EXPECT_NEAR(s->transform().position().x, 40, 0.01f);
  EXPECT_GT(s->TimeBufWarp, 1);
  seconds(0.5f);  // inside B: not sent back
  EXPECT_GT(s->transform().position().x, 20);
  // With only the half second taken off, 3.5 would be left and this would fail, so the deduction
  // on leaving A is checked too.
  EXPECT_LT(s->TimeBufWarp, 2.5f);  // 4, minus 2 on leaving A, minus the time
}

TEST_F(RunTest, UnpairedWarpsFollowTheListOrThrowTheSkaterUp) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  DB::instance().WarpPositions = {{1, 0, 1}};
  s->SeekAndWarp({1, 0, 1});
  // A list of one has no partner to go to, so the skater gets an upward force instead. It is read
  // while still pending, before a frame can use it up.
  EXPECT_NEAR(s->Rigi->pendingForce().y, 30000, 1);
  DB::instance().WarpPositions = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}};
  s->SeekAndWarp({3, 0, 3});
  EXPECT_EQ(s->transform().position(), Vec3(4, 0, 4));
  // The skater stands at (4, 0, 4) by now: the position passed in picks the target, not the
  // skater's own. The third entry led on to the fourth, and the second leads back to the first.
  s->SeekAndWarp({2, 0, 2});
  EXPECT_EQ(s->transform().position(), Vec3(1, 0, 1));
  s->SeekAndWarp({9, 9, 9});  // not listed: the first one
  EXPECT_EQ(s->transform().position(), Vec3(1, 0, 1));
}

TEST_F(RunTest, FrontGuardStopsAtObjectWallsButNotWhileLying) {
  box("block", "Jib", {0, 1, 3}, {4, 2, 0.5f});
  for (bool lying : {false, true}) {
    Skater* s = spawn({lying ? 10.f : 0.f, 0, 0});
    settle(s);
    s->setEnabled(false);
    if (lying) s->skst->ToState(St::COFFIN, true);
    setVel(s, {0, 0, 3});
    auto* guard = s->transform().find("penetrateGuard")->gameObject()->getComponent<PenetrateGuard>();
    eng::Collider* wall = nullptr;
    for (auto* go : world->allObjects())
      if (go->name == "block") wall = go->getComponent<eng::Collider>();
    float z0 = s->transform().position().z;
    // Called by hand with the wall's collider, so the skater need not touch the block; the lying
    // one is 10 m to the side of it.
    guard->onTriggerStay(*wall);
    if (lying) {
      EXPECT_FLOAT_EQ(s->transform().position().z, z0);
      EXPECT_GT(speed(s), 2.9f);
    } else {
      // Set back 0.2 m against the direction of travel, and stopped dead.
      EXPECT_NEAR(s->transform().position().z, z0 - 0.2f, 1e-4f);
      EXPECT_EQ(speed(s), 0);
    }
  }
}

TEST_F(RunTest, UnderBoardTriggerChecksEveryEleventhStay) {
  Skater* s = spawn({0, 20, 0});  // high in the air, touching nothing
  // Without gravity the fall stays at about 1 m/s, so the skater remains far above the floor and
  // only the calls made here count as stays.
  s->Rigi->setUseGravity(false);
  s->setEnabled(false);
  s->skst->ToState(St::AIR, true);
  auto* under = s->UnderOfBalance->gameObject()->getComponent<UnderCol>();
  eng::Collider* floor = ground->getComponent<eng::Collider>();
  setVel(s, {0, -1, 2});
  for (int i = 0; i < 10; ++i) under->onTriggerStay(*floor);
  frames(6);
  EXPECT_EQ(st(s), St::AIR);
  // The count has to carry over the frames in between, or this call would be the first again.
  under->onTriggerStay(*floor);  // the eleventh
  frames(6);
  EXPECT_EQ(st(s), St::RANDING);
}

TEST_F(RunTest, BoardEndCountsAsTouchingForAboutASecond) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  NoseTailCol* nose = s->grind->noseCol;
  ASSERT_NE(nose, nullptr);
  eng::GameObject* g = box("gc", "GrindCollider", {50, 5, 50}, {1, 1, 1}, eng::Quat(1, 0, 0, 0), true);
  nose->onTriggerEnter(*g->getComponent<eng::Collider>());
  seconds(0.5f);
  EXPECT_TRUE(nose->IsTouched);
  // No exit is ever reported for the far-off box, so the flag must run out by time: still set at
  // 0.5 s, cleared by 1.1 s.
  seconds(0.6f);
  EXPECT_FALSE(nose->IsTouched);
}

TEST_F(RunTest, TrickDemonstrationCrouchesJumpsAndLands) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->ShowTrick("HeelFlip", false);
  EXPECT_EQ(st(s), St::CROUCH);
  ASSERT_TRUE(until([&] { return st(s) == St::OLLIE; }, 1));
  EXPECT_EQ(s->skst->nextCurrentClip, "HeelFlip");
  // Back to idle first, so that the grind demonstration starts from rest on the ground.
  EXPECT_TRUE(until([&] { return st(s) == St::IDLE; }, 4));

  s->ShowTrickGrind("GrindNose");
  ASSERT_TRUE(until([&] { return st(s) == St::GRIND; }, 1));
  EXPECT_FALSE(s->Rigi->useGravity());  // hanging in the air
  EXPECT_EQ(s->skst->nextCurrentClip, "GrindNose");
  ASSERT_TRUE(until([&] { return st(s) == St::OLLIE; }, 1.5f));
  // Gravity has to return with the jump off, or the skater would not come down to land.
  EXPECT_TRUE(s->Rigi->useGravity());
  EXPECT_TRUE(until([&] { return st(s) == St::IDLE; }, 4));
}
