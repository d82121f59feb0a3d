// Rules of the riding step and the jump that the scenario tests do not reach on their
// own: slope steering across a bank, the stance switch by the dominant axis, the jump
// force in its special cases, air steering and the straight-up fall-back.
#include <cmath>

#include "SkaterFixture.h"

using St = SkaterState::State;
using eng::Vec3;

namespace {
// Counts physics steps, so a test can run exactly one.
struct StepCounter : eng::Behaviour {
  int n = 0;
  void fixedUpdate() override { ++n; }
};
}  // namespace

class ReviewRulesTest : public SkaterTest {
 protected:
  StepCounter* counter = nullptr;
  void SetUp() override {
    SkaterTest::SetUp();
    counter = eng::GameObject::create("steps")->addComponent<StepCounter>();
  }
  // Runs frames until `n` more physics steps have run.
  void steps(int n) {
    int target = counter->n + n;
    while (counter->n < target) world->frame(1 / 60.f);
  }
};

// Riding across a steep bank (the board's up below 0.9 upright) turns the heading down the
// fall line: yy changes by the folded roll / (speed x 3 + 1) a step, the faster the less.
// A gentle bank does not steer.
TEST_F(ReviewRulesTest, SlopeSteeringTurnsDownTheFallLine) {
  struct Case { float roll; float speed; bool steers; };
  const Case cases[] = {{40, 5, true}, {-40, 5, true}, {40, 10, true}, {20, 5, false}};
  float x = 0;
  for (const Case& c : cases) {
    // A wide bank rolled about the z axis; the skater rides along z, across its slope.
    eng::GameObject* bank =
        box("bank", "Jib", {x, 2, 0}, {12, 1, 40}, eng::angleAxis(c.roll, Vec3(0, 0, 1)));
    const Vec3 n = bank->transform().up();
    const Vec3 top = Vec3(x, 2, 0) + n * 0.5f;
    Skater* s = spawn(top + n * 0.02f);
    s->transform().setRotation(eng::fromToRotation(eng::kUp, n));
    s->Rigi->setUseGravity(false);  // hold the speed for the measurement
    s->skst->ToState(St::IDLE, true);
    setVel(s, eng::projectOnPlane(Vec3(0, 0, c.speed), n));
    frames(3);  // aligned to the bank
    ASSERT_EQ(st(s), St::IDLE);
    float roll = eng::wrap180(s->transform().eulerAngles().z);
    ASSERT_NEAR(roll, c.roll, 1) << c.roll;
    float yy0 = s->yy;
    float v = speed(s);
    steps(1);
    float want = c.steers ? -roll / (v * 3 + 1) : 0;
    EXPECT_NEAR(s->yy - yy0, want, 0.05f) << "roll " << c.roll << " speed " << c.speed;
    // Downhill is where the surface normal leans; a larger yy turns towards +x.
    if (c.steers) { EXPECT_GT((s->yy - yy0) * n.x, 0) << c.roll; }
    s->gameObject()->setActive(false);
    bank->setActive(false);
    x += 30;
  }
}

// The skater switches stance when it rolls backwards faster than 1 along the dominant
// horizontal axis of its velocity (velocities along the board: the drift goes first).
TEST_F(ReviewRulesTest, StanceSwitchByTheDominantAxis) {
  struct Case { float heading; float back; bool switches; };  // back: speed backwards
  const Case cases[] = {
      {0, 2, true},       // facing +z, rolling -z
      {0, 0.8f, false},   // too slow
      {0, -2, false},     // forwards
      {90, 2, true},
      {60, 1.5f, true},   // x dominates: sin 60 > 0.5, vx -1.3
      {30, 1.3f, true},   // z dominates: cos 30 > 0.5, vz -1.13
      {30, 1.1f, false},  // z dominates but vz is only -0.95
      {200, 1.6f, true},  // cos 200 < -0.5 and vz 1.5
  };
  float x = 0;
  for (const Case& c : cases) {
    Skater* s = spawn({x, 0, 0});
    x += 6;
    settle(s);
    face(s, c.heading);
    setVel(s, -s->transform().forward() * c.back);
    float yy0 = s->yy;
    steps(1);
    bool switched = s->transform().localScale().x == -1;
    EXPECT_EQ(switched, c.switches) << c.heading << " back " << c.back;
    if (c.switches) { EXPECT_NEAR(s->yy - yy0, yy0 < 180 ? 180 : -180, 1e-3f); }
    s->gameObject()->setActive(false);
  }
}

// The jump force: (9000 + 900 x max(0, 10 - vy)) x charge; a rider already rising at 10
// gets the first term only; on a vertical wall the board's up x 8000 + world up x 4000.
TEST_F(ReviewRulesTest, JumpForceCases) {
  struct Case { const char* what; float vy; float roll; float hold; Vec3 force; };
  const Case cases[] = {
      {"held, rising at 4", 4, 0, 0.3f, {0, 9000 + 900 * 6, 0}},
      {"held, rising at 12", 12, 0, 0.3f, {0, 9000, 0}},
      {"on a wall", 0, 90, 0, {-8000, 4000, 0}},
  };
  float x = 0;
  for (const Case& c : cases) {
    Skater* s = spawn({x, 0, 0});
    x += 6;
    settle(s);
    s->OllieBtnDown();
    if (c.hold > 0) seconds(c.hold);
    s->setEnabled(false);  // the values below are the jump's, not the next step's
    s->transform().setRotation(eng::fromEuler(0, 0, c.roll));
    setVel(s, {0, c.vy, 0});
    const Vec3 before = s->Rigi->pendingForce();
    s->OllieBtnUp();
    EXPECT_EQ(st(s), St::OLLIE) << c.what;
    Vec3 f = s->Rigi->pendingForce() - before;
    EXPECT_NEAR(f.x, c.force.x, 5) << c.what;
    EXPECT_NEAR(f.y, c.force.y, 5) << c.what;
    EXPECT_NEAR(f.z, c.force.z, 5) << c.what;
    s->gameObject()->setActive(false);
  }
}

// Steering in the air: the stick sideways adds 200 across the velocity; the stick back
// neither brakes nor slows a jump.
TEST_F(ReviewRulesTest, AirSteeringAndNoBrakeInAJump) {
  ground->setActive(false);
  struct Case { eng::Vec2 stick; float side; };
  const Case cases[] = {{{1, 0}, 200}, {{-1, 0}, -200}, {{0, -1}, 0}};
  float x = 0;
  for (const Case& c : cases) {
    Skater* s = spawn({x, 50, 0});
    x += 10;
    s->Rigi->setUseGravity(false);
    s->skst->ToState(St::OLLIE, true);
    setVel(s, {0, 0, 6});
    s->VecPush = c.stick;
    steps(10);
    EXPECT_EQ(st(s), St::OLLIE);
    // Ten steps of 200 N on 60 kg: 200 x 0.02 / 60 m/s a step to the right (+x) of the
    // velocity. Braking would have taken the forward speed down to 6 / 1.1^10 = 2.3.
    EXPECT_NEAR(s->Rigi->velocity().x, c.side * 0.02f / 60 * 10, 0.01f) << c.stick.x << "," << c.stick.y;
    EXPECT_GT(s->Rigi->velocity().z, 5.8f);
    s->gameObject()->setActive(false);
  }
}

// Launched almost straight up, the skater keeps only the vertical part of its velocity
// and comes back down where it went up.
TEST_F(ReviewRulesTest, AlmostVerticalFlightGoesStraightUp) {
  ground->setActive(false);
  struct Case { Vec3 v; bool straightened; };
  const Case cases[] = {{{0.3f, 8, 0.3f}, true}, {{2, 8, 0}, false}, {{0, 8, 0}, true}};
  float x = 0;
  for (const Case& c : cases) {
    Skater* s = spawn({x, 50, 0});
    x += 10;
    s->Rigi->setUseGravity(false);
    s->skst->ToState(St::AIR, true);
    setVel(s, c.v);
    s->onAirRotation(10);
    Vec3 v = s->Rigi->velocity();
    if (c.straightened) {
      EXPECT_EQ(v.x, 0);
      EXPECT_EQ(v.z, 0);
    } else {
      EXPECT_EQ(v.x, c.v.x);
    }
    EXPECT_EQ(v.y, c.v.y);
    s->gameObject()->setActive(false);
  }
}

// The idle posture follows the speed once the last cross-fade has settled: on a wall
// always the low one; on a slope (or just above the ground) middle below 5 and low from
// 5; on the flat high below 5 and middle from 5; from 12 on it stays.
TEST_F(ReviewRulesTest, IdlePostureBySpeedSlopeAndWall) {
  struct Case { const char* from; Vec3 euler; float dis; float speed; const char* to; };
  const Case cases[] = {
      {"IdleHigh", {0, 0, 90}, 0, 3, "IdleLow"},      // riding a wall
      {"IdleLow", {0, 0, 90}, 0, 3, "IdleLow"},
      {"IdleHigh", {12, 0, 0}, 0, 3, "IdleMiddle"},   // on a slope
      {"IdleLow", {12, 0, 0}, 0, 3, "IdleMiddle"},
      {"IdleMiddle", {12, 0, 0}, 0, 3, "IdleMiddle"},
      {"IdleMiddle", {0, 0, 0}, 0.5f, 7, "IdleLow"},  // just above the ground
      {"IdleLow", {12, 0, 0}, 0, 7, "IdleLow"},
      {"IdleLow", {0, 0, 0}, 0, 3, "IdleHigh"},       // flat
      {"IdleMiddle", {0, 0, 0}, 0, 3, "IdleHigh"},
      {"IdleHigh", {0, 0, 0}, 0, 7, "IdleMiddle"},
      {"IdleLow", {0, 0, 0}, 0, 7, "IdleMiddle"},
      {"IdleHigh", {0, 0, 0}, 0, 13, "IdleHigh"},     // fast: stays
      {"IdleHigh", {12, 0, 0}, 0, 13, "IdleHigh"},
  };
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);  // no riding step: the posture update alone
  for (const Case& c : cases) {
    s->skst->ToState(St::IDLE, true);
    s->skst->nextCurrentClip = c.from;
    s->skst->timeFade = -0.2f;
    s->transform().setRotation(eng::fromEuler(c.euler));
    s->DisHigh = c.dis;
    setVel(s, {0, 0, c.speed});
    s->skst->update();
    EXPECT_EQ(s->skst->nextCurrentClip, c.to)
        << c.from << " pitch " << c.euler.x << " roll " << c.euler.z << " dis " << c.dis << " speed " << c.speed;
    s->skst->ToState(St::POSE, true);
  }
}
