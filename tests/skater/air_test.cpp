// Air: the trick stick's sectors, the spin and flip rates and their decay, the fall on a
// tilted landing, the nollie turning back, the landing sequence's timing.
#include <cmath>

#include "SkaterFixture.h"

using St = SkaterState::State;
using eng::Vec3;

using AirTest = SkaterTest;

namespace {
// A stick of the given direction (0 up, 90 right) and length.
eng::Vec2 stick(float deg, float len) {
  float r = eng::deg2rad(deg);
  // Sine goes to x and cosine to y because the angle is counted from up, not from the x axis: 90
  // degrees at 1.6 gives (1.6, 0).
  return {std::sin(r) * len, std::cos(r) * len};
}
}  // namespace

TEST_F(AirTest, TrickStickSectorsAtTakeOff) {
  struct Case { float deg, len; Skater::SpinType kind; float side, flip; };
  // The straight sector reaches 30 degrees inclusive, and 30.5 is already diagonal. A diagonal
  // gets the full rate on both axes rather than a share of it, and a length of 0.75 gives half of
  // 340.
  const Case cases[] = {
      {45, 1.6f, Skater::FRONTRIGHT, 340, 340},  // full deflection
      {45, 0.75f, Skater::FRONTRIGHT, 170, 170},
      {30, 1.6f, Skater::FRONT, 0, 340},
      {30.5f, 1.6f, Skater::FRONTRIGHT, 340, 340},
      {0, 1.6f, Skater::FRONT, 0, 340},
      {180, 1.6f, Skater::BACK, 0, -340},
      {90, 1.6f, Skater::RIGHT, 340, 0},
      {-90, 1.6f, Skater::LEFT, -340, 0},
      {135, 1.6f, Skater::BACKRIGHT, 340, -340},
      {-45, 1.6f, Skater::FRONTLEFT, -340, 340},
      {-135, 1.6f, Skater::BACKLEFT, -340, -340},
      {45, 0.3f, Skater::NONE, 0, 0},  // too little deflection
  };
  float x = 0;
  for (const Case& c : cases) {
    Skater* s = spawn({x, 0, 0});
    x += 5;
    settle(s);
    s->VecOllie = stick(c.deg, c.len);
    s->OllieBtnUp();
    EXPECT_EQ(st(s), St::OLLIE);
    EXPECT_EQ(s->spinType, c.kind) << c.deg << " " << c.len;
    EXPECT_NEAR(s->spinForceSide, c.side, 0.5f) << c.deg << " " << c.len;
    EXPECT_NEAR(s->spinForceFlip, c.flip, 0.5f) << c.deg << " " << c.len;
    // Skaters of earlier cases are switched off so they take no further part in the simulation;
    // the 5 unit spacing keeps the starting places apart as well.
    s->gameObject()->setActive(false);
  }
}

TEST_F(AirTest, InAirStickAddsHalfAgainstTheSpinAndSetsWithIt) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->VecOllie = stick(90, 1.6f);
  s->OllieBtnUp();
  ASSERT_EQ(s->spinType, Skater::RIGHT);
  s->VecOllie = stick(-90, 1.6f);
  s->OllieBtnUp();  // the button again, in the air
  // Against the running spin the new rate counts half: 340 - 340 / 2 = 170, still turning right.
  EXPECT_NEAR(s->spinForceSide, 340 - 170, 0.5f);
  EXPECT_EQ(s->spinType, Skater::RIGHT);  // an existing kind stays
  s->VecOllie = stick(90, 1.6f);
  s->OllieBtnUp();
  // With the spin the rate is set, not added: 170 becomes 340, where adding would give 510.
  EXPECT_NEAR(s->spinForceSide, 340, 0.5f);
}

TEST_F(AirTest, SpinDecaysToTenAndStays) {
  // Without ground or gravity no landing can end the spin, so the decay can be watched for as long
  // as needed.
  ground->setActive(false);
  Skater* s = spawn({0, 50, 0});
  s->Rigi->setUseGravity(false);
  s->skst->ToState(St::OLLIE, true);
  s->spinType = Skater::RIGHT;
  s->spinForceSide = 340;
  float yy0 = s->yy;
  seconds(1);
  // About 0.5 x rate per second: 340 x (1 - 0.01)^50.
  EXPECT_NEAR(s->spinForceSide, 340 * std::pow(0.99f, 50), 3);
  // Falling from 340 to about 206 within the second, the rate averages about 269, so the heading
  // must gain more than 250 degrees.
  EXPECT_GT(s->yy - yy0, 250);
  // Reaching 10 takes about 351 steps of 1 percent, roughly 7 s, so ten seconds in total are
  // enough.
  seconds(9);
  EXPECT_LE(s->spinForceSide, 10);
  // The last decay step starts above 10 and takes 1 percent, so the rate cannot come to rest below
  // 9.9.
  EXPECT_GT(s->spinForceSide, 9.8f);
  float held = s->spinForceSide;
  seconds(2);
  EXPECT_FLOAT_EQ(s->spinForceSide, held);
  EXPECT_GT(s->score->spin, 0);
}

// Decay depends on the kind of spin. The rates are given signs that match each kind: left is
// negative sideways, back is negative in the flip.
TEST_F(AirTest, FrontLeftKeepsItsRatesAndBackRightDecays) {
  ground->setActive(false);
  for (auto [kind, side, flip] : {std::tuple{Skater::FRONTLEFT, -200.f, 200.f}, std::tuple{Skater::BACKRIGHT, 200.f, -200.f}}) {
    Skater* s = spawn({0, 50, 0});
    s->Rigi->setUseGravity(false);
    s->skst->ToState(St::OLLIE, true);
    s->spinType = kind;
    s->spinForceSide = side;
    s->spinForceFlip = flip;
    seconds(1);
    if (kind == Skater::FRONTLEFT) {
      EXPECT_FLOAT_EQ(s->spinForceSide, -200);
      EXPECT_FLOAT_EQ(s->spinForceFlip, 200);
    } else {
      // After 50 steps 200 x 0.99^50 is about 121, just inside the limit of 125.
      EXPECT_LT(s->spinForceSide, 125);
      EXPECT_GT(s->spinForceFlip, -125);
    }
    s->gameObject()->setActive(false);
  }
}

TEST_F(AirTest, LandingTiltedBeyondSixtyFallsAndLosesTheCombo) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  setVel(s, {0, 0, 4});
  s->OllieBtnDown();
  seconds(0.2f);
  s->VecOllie = stick(0, 0.55f);  // a slow forward flip: about 120 degrees at touchdown
  s->OllieBtnUp();
  ASSERT_EQ(s->spinType, Skater::FRONT);
  EXPECT_GT(s->score->CurrentScore, 0);
  // The take-off has already raised CurrentScore, but nothing is banked yet. These two totals are
  // kept to show that the fall adds nothing to them.
  int points = s->score->Points;
  float sum = s->score->SumExScore;
  bool fell = until([&] { return st(s) == St::FALLOVER; }, 3);
  ASSERT_TRUE(fell);
  EXPECT_EQ(s->score->CurrentScore, 0);
  EXPECT_FALSE(s->score->onCount);
  EXPECT_EQ(s->spinForceFlip, 0);
  // Long enough for a landing count still waiting at the moment of the fall to show up.
  seconds(1.5f);
  EXPECT_EQ(s->score->Points, points);
  EXPECT_EQ(s->score->SumExScore, sum);
  // The fall clip's end puts the skater back on the board.
  EXPECT_TRUE(until([&] { return st(s) == St::IDLE; }, 3));
}

// The state decides what a tilt does: in AIR, 70 degrees just raises the skater, whereas in OLLIE
// the same check ends in a fall.
TEST_F(AirTest, TiltWithoutAJumpOnlyLiftsTheSkater) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->skst->ToState(St::AIR, true);
  s->transform().setRotation(eng::fromEuler(70, 0, 0));
  float y0 = s->transform().position().y;
  s->TouchBalance();
  EXPECT_EQ(st(s), St::AIR);
  EXPECT_GT(s->transform().position().y, y0 + 0.2f);
}

TEST_F(AirTest, NollieTurnsBackOnLanding) {
  DB::instance().dbTrick.TrickActivate(110, false);  // keep only what the test needs
  TrickInfo* nollie = DB::instance().dbTrick.GetTrickInfo(109);  // nollie kick flip
  Skater* s = spawn({0, 0, 0}, 0);
  settle(s);
  s->OllieBtnDown(nollie);
  EXPECT_TRUE(s->IsNollie);
  EXPECT_EQ(s->skst->nextCurrentClip, "CrouchNollie");
  seconds(0.1f);
  s->Ollie(nollie);
  EXPECT_NEAR(s->yy, 180, 1e-3f);
  EXPECT_EQ(s->transform().localScale().x, -1);
  EXPECT_EQ(s->skst->TrickName, "KickFlip");
  ASSERT_TRUE(until([&] { return st(s) == St::RANDING; }, 3));
  EXPECT_FALSE(s->IsNollie);
  EXPECT_EQ(s->transform().localScale().x, 1);
  // The heading may come back as 0 or as a full turn of 360; the remainder makes both 0.
  EXPECT_NEAR(std::fmod(s->yy + 360, 360), 0, 1e-3f);
}

TEST_F(AirTest, TouchdownWhileRisingIsIgnoredAndTwoReportsMakeOneLanding) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->skst->ToState(St::OLLIE, true);
  setVel(s, {0, 4, 0});
  s->Randing();
  // Six frames are 0.1 s, more than the 0.06 s landing delay, so the report was dropped and not
  // merely postponed.
  frames(6);
  EXPECT_EQ(st(s), St::OLLIE);  // still rising at 4: no landing
  setVel(s, {0, -1, 0});
  s->Randing();
  s->Randing();  // a second report within the 0.06 s
  int landed = 0;
  bool randing = false;
  for (int i = 0; i < 30; ++i) {
    int before = s->score->Points;
    frames(1);
    landed += s->score->Points - before;
    // RANDING can be over before the loop ends, so having seen it once is remembered.
    randing = randing || st(s) == St::RANDING;
  }
  EXPECT_EQ(landed, 1);
  EXPECT_TRUE(randing);
}

TEST_F(AirTest, FallBetweenTouchdownAndScoringPutsNoPoints) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->OllieBtnUp();
  EXPECT_GT(s->score->CurrentScore, 0);
  s->skst->ToState(St::OLLIE, true);
  setVel(s, {0, -1, 0});
  s->Randing();
  // Still in OLLIE: the board lands on its side.
  s->transform().setRotation(eng::fromEuler(0, 0, 75));
  s->TouchBalance();
  EXPECT_EQ(st(s), St::FALLOVER);
  // This outlasts the 0.06 s delay started by Randing, so the waiting landing would have scored by
  // now had the fall not cancelled it.
  seconds(0.2f);
  EXPECT_EQ(st(s), St::FALLOVER);
  EXPECT_EQ(s->score->Points, 0);
  EXPECT_EQ(s->score->SumExScore, 0);
}
