// Riding: the body at rest, the push kick, carving back to idle, braking, the crouch
// pump, the jump charge, the plain ollie and its landing, stance switches.
#include <cmath>

#include "SkaterFixture.h"
#include "skater/EventReceiver.h"

using St = SkaterState::State;
using eng::Vec3;

using RidingTest = SkaterTest;

TEST_F(RidingTest, RestsOnFlatGroundWithTheProbeWellUnderTheGroundedLimit) {
  Skater* s = spawn({0, 0.5f, 0});
  ASSERT_NE(s, nullptr);
  settle(s);
  EXPECT_EQ(st(s), St::IDLE);
  EXPECT_NEAR(s->transform().position().y, 0, 0.03f);
  eng::RaycastHit hit;
  ASSERT_TRUE(eng::Physics::get().raycast(s->CenterOfBalance->position(), -eng::kUp, hit, 100));
  EXPECT_EQ(hit.tag(), "Ground");
  EXPECT_LT(hit.distance, 0.8f);  // well under the grounded limit of 1.2
  EXPECT_GT(hit.distance, 0.4f);  // and above the touchdown height
  EXPECT_EQ(s->DisHigh, 0);
  EXPECT_LT(speed(s), 0.05f);
}

TEST_F(RidingTest, PushKickSetsSixThenTenWithHalfSecondCoolDown) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  // The stick alone only plays the clip; the kick is the clip's event.
  s->VecPush = {0, 1};
  frames(2);
  EXPECT_EQ(st(s), St::PUSH);
  EXPECT_EQ(s->skst->nextCurrentClip, "Push");
  EXPECT_LT(speed(s), 0.2f);
  s->VecPush = {0, 0};
  seconds(0.5f);

  s->PushKick();
  EXPECT_NEAR(speed(s), 6, 1e-3f);
  EXPECT_NEAR(glm::dot(glm::normalize(s->Rigi->velocity()), s->transform().forward()), 1, 1e-3f);
  s->PushKick();  // within the cool-down
  EXPECT_NEAR(speed(s), 6, 1e-3f);
  seconds(0.3f);
  s->PushKick();
  EXPECT_LT(speed(s), 6.01f);
  seconds(0.25f);
  s->PushKick();  // 0.55 s after the first kick, speed between 5 and 11
  EXPECT_NEAR(speed(s), 10, 1e-3f);

  // At 11 or more a kick leaves the speed alone.
  seconds(0.6f);
  setVel(s, s->transform().forward() * 12.f);
  s->PushKick();
  EXPECT_NEAR(speed(s), 12, 1e-3f);
}

TEST_F(RidingTest, HoldingTheStickForwardPushesThroughTheClipsKickEvent) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->VecPush = {0, 1};
  float firstJump = -1, top = 0;
  for (int i = 0; i < 60 * 6; ++i) {
    frames(1);
    if (firstJump < 0 && speed(s) > 3) firstJump = speed(s);
    top = std::max(top, speed(s));
  }
  EXPECT_NEAR(firstJump, 6, 0.3f);
  EXPECT_GT(top, 9.5f);
  EXPECT_LT(top, 12.5f);  // kicks only reach 10; drag keeps it there
  RecordProperty("top_speed_flat", std::to_string(top));
  std::printf("top speed on flat ground after 6 s of pushing: %.2f m/s\n", top);
}

TEST_F(RidingTest, CarvingReturnsToIdleOnceTheFadeSettles) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, s->transform().forward() * 4.f);
  s->VecPush = {1, 0};
  frames(3);
  EXPECT_EQ(st(s), St::TURNRIGHT);
  float yy0 = s->yy;
  frames(6);
  EXPECT_GT(s->yy, yy0);  // +1.8 degrees per step
  s->VecPush = {0, 0};
  frames(2);
  EXPECT_EQ(st(s), St::TURNRIGHT);  // the carve's 0.2 s fade is still running
  seconds(0.4f);
  EXPECT_EQ(st(s), St::IDLE);
}

TEST_F(RidingTest, BrakingSlowsByTenPercentAStep) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, s->transform().forward() * 8.f);
  seconds(0.5f);  // the idle posture changes with the speed; braking waits for its fade
  s->VecPush = {0, -1};
  frames(2);
  EXPECT_EQ(st(s), St::BRAKE);
  EXPECT_EQ(s->skst->nextCurrentClip, "BrakeSlide");
  seconds(1);
  EXPECT_LT(speed(s), 0.5f);
}

TEST_F(RidingTest, CrouchPumpForSlowPlayersOnly) {
  struct Case { float v; bool bot; float expect; };
  for (Case c : {Case{5, false, 6}, Case{10, false, 10}, Case{5, true, 5}}) {
    Skater* s = spawn({c.bot ? 10.f : 0.f, 0, 0}, 0, c.bot);
    settle(s);
    setVel(s, s->transform().forward() * c.v);
    s->OllieBtnDown();
    EXPECT_EQ(st(s), St::CROUCH);
    EXPECT_NEAR(speed(s), c.expect, 1e-3f) << c.v << " bot " << c.bot;
    EXPECT_FLOAT_EQ(s->TimeOllieBtn, 0.6f);
    s->transform().gameObject()->setActive(false);
  }
}

TEST_F(RidingTest, TapJumpsWithSevenTenthsAndHeldWithFullCharge) {
  struct Case { float hold; float factor; };
  for (Case c : {Case{0, 0.7f}, Case{0.2f, 1.0f}}) {
    Skater* s = spawn({c.hold * 100, 0, 0});
    settle(s);
    s->OllieBtnDown();
    if (c.hold > 0) seconds(c.hold);
    s->OllieBtnUp();
    EXPECT_EQ(st(s), St::OLLIE);
    EXPECT_FLOAT_EQ(s->TimeOllieBtn, c.factor);
    // (9000 + 900 x (10 - vy)) x charge, with vy about 0 on the ground.
    EXPECT_NEAR(s->Rigi->pendingForce().y, 18000 * c.factor, 60) << c.hold;
    s->transform().gameObject()->setActive(false);
    frames(1);
  }
}

TEST_F(RidingTest, PlainOllieLandsThroughRandingToIdleAndScores) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, s->transform().forward() * 5.f);
  std::vector<int> trace;
  auto note = [&] {
    if (trace.empty() || trace.back() != st(s)) trace.push_back(st(s));
  };
  s->OllieBtnDown();
  note();
  seconds(0.2f);
  note();
  s->OllieBtnUp();
  float top = 0;
  for (int i = 0; i < 60 * 3; ++i) {
    frames(1);
    note();
    top = std::max(top, s->transform().position().y);
  }
  std::vector<int> want = {St::CROUCH, St::OLLIE, St::RANDING, St::IDLE};
  EXPECT_EQ(trace, want);
  // A full ollie: 6 m/s upwards, about 1.8 m.
  EXPECT_NEAR(top, 1.83f, 0.1f);
  std::printf("jump height of a full ollie: %.2f m\n", top);
  EXPECT_GT(s->score->SumExScore, 0);
  EXPECT_EQ(s->score->Points, 1);
  EXPECT_FALSE(s->score->onCount);
  // Kick flip (100 points) x (1 + 5/20 + distance/200 + height/5)
  float bonus = s->score->CurrentBonus;
  EXPECT_GT(bonus, 1.25f + 0.3f);
  EXPECT_LT(bonus, 1.25f + 0.5f);
}

TEST_F(RidingTest, RollingBackwardsSwitchesStanceOnce) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  face(s, 270);
  frames(1);
  setVel(s, {2, 0, 0});  // backwards for a rider facing -x
  frames(3);
  EXPECT_NEAR(s->yy, 90, 1e-3f);
  EXPECT_EQ(s->transform().localScale().x, -1);
  frames(10);
  EXPECT_NEAR(s->yy, 90, 1e-3f);
  EXPECT_EQ(s->transform().localScale().x, -1);
}

TEST_F(RidingTest, WallBounceThrowsTheSkaterBack) {
  box("wall", "Untagged", {0, 1, 3}, {6, 2, 0.4f});
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, {0, 0, 8});
  bool bounced = false;
  for (int i = 0; i < 60 && !bounced; ++i) {
    frames(1);
    bounced = s->Rigi->velocity().z < -0.5f;
  }
  EXPECT_TRUE(bounced);
}

TEST_F(RidingTest, FalloverSlowsAndKeepsAligned) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, {0, 0, 5});
  s->skst->ToState(St::FALLOVER, true);
  frames(2);
  float v0 = speed(s);
  frames(1);
  EXPECT_NEAR(speed(s) / v0, 1 / 1.05f, 0.02f);
}

TEST_F(RidingTest, RidesUpAKickerFliesOffAndLands) {
  // A wedge rising 1 m over 4 m, tagged as a park object.
  eng::GameObject* kicker = eng::GameObject::create("kicker");
  kicker->tag = "Jib";
  eng::ColliderDef d;
  d.type = eng::ShapeType::ConvexHull;
  d.points = {{-2, 0, 3}, {2, 0, 3}, {-2, 0, 7}, {2, 0, 7}, {-2, 1, 7}, {2, 1, 7}};
  d.friction = 0;
  kicker->addComponent<eng::Collider>(d);

  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, {0, 0, 9});
  std::vector<int> trace;
  float top = 0, pitchOnRamp = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    frames(1);
    if (trace.empty() || trace.back() != st(s)) trace.push_back(st(s));
    top = std::max(top, s->transform().position().y);
    float z = s->transform().position().z;
    if (z > 4.5f && z < 6.5f && s->transform().position().y < 1.1f)
      pitchOnRamp = std::max(pitchOnRamp, eng::wrap180(-s->transform().eulerAngles().x));
  }
  EXPECT_GT(pitchOnRamp, 8);  // lined up with the 14 degree slope
  EXPECT_GT(top, 1.1f);       // launched off the 1 m lip
  ASSERT_GE(trace.size(), 3u);
  EXPECT_NE(std::find(trace.begin(), trace.end(), St::AIR), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), St::RANDING), trace.end());
  EXPECT_EQ(trace.back(), St::IDLE);
  EXPECT_GT(s->transform().position().z, 12);  // never stopped by the front guard
}
