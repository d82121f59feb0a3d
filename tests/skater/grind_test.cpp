// Grinding: entry angles, the trick of the entry, the speed change once per 3 s, boost
// rails, stalls and hops, copings, lying grinds, and a combo over a rail.
#include <cmath>

#include "SkaterFixture.h"
#include "skater/NoseTailCol.h"

using St = SkaterState::State;
using eng::Vec3;

using GrindTest = SkaterTest;

namespace {
Vec3 heading(float deg) { return {std::sin(eng::deg2rad(deg)), 0, std::cos(eng::deg2rad(deg))}; }
}  // namespace

TEST_F(GrindTest, EntryAngleToTheLine) {
  // A flat bar lying on the ground along z; the skater rolls into it at an angle.
  struct Case { float angle; bool grinds; };
  for (Case c : {Case{20, true}, Case{45, false}}) {
    TearDown();  // a fresh world per case (the first replaces the framework's)
    SetUp();
    rail({0, 0, 6}, 8, SkaterGrind::RAIL, 0, false);
    Vec3 start = Vec3(0, 0, 6) - heading(c.angle) * 2.5f;
    Skater* s = spawn(start, c.angle);
    settle(s);
    face(s, c.angle);
    setVel(s, heading(c.angle) * 4.f);
    bool grinding = until([&] { return st(s) == St::GRIND; }, 1.5f);
    EXPECT_EQ(grinding, c.grinds) << c.angle;
    if (grinding) {
      frames(2);
      // Snapped onto the line, sliding only along it, 1.4 times faster.
      EXPECT_NEAR(s->transform().position().x, 0, 0.05f);
      EXPECT_NEAR(std::fabs(s->Rigi->velocity().x), 0, 0.05f);
      EXPECT_GT(speed(s), 4.5f);
      EXPECT_EQ(s->grind->currentTrick->ID, 129);  // riding forwards along the bar
    }
  }
}

TEST_F(GrindTest, SpeedChangeOnceWithinThreeSecondsAndBoostRails) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  SkaterGrind* g = s->grind;
  setVel(s, {0, 0, 5});
  ASSERT_TRUE(g->IsGrind(90, SkaterGrind::RAIL));
  g->SetRailContactPoint(s->transform().position(), SkaterGrind::RAIL);
  EXPECT_NEAR(speed(s), 7, 1e-3f);
  g->grindType = SkaterGrind::NONE;
  g->SetRailContactPoint(s->transform().position(), SkaterGrind::RAIL);
  EXPECT_NEAR(speed(s), 7, 1e-3f);  // within 3 s: no second change

  struct Case { SkaterGrind::GrindType kind; float from, to; };
  for (Case c : {Case{SkaterGrind::BOOST, 8, 15}, Case{SkaterGrind::BOOST, 16, 16}, Case{SkaterGrind::EDGE, 5, 6},
                 Case{SkaterGrind::PIPE, 5, 5 / 1.01f}}) {
    g->timeBufAccelRail = 0;
    g->grindType = SkaterGrind::NONE;
    setVel(s, {0, 0, c.from});
    g->SetRailContactPoint(s->transform().position(), c.kind);
    EXPECT_NEAR(speed(s), c.to, 1e-3f) << c.kind << " from " << c.from;
  }
}

TEST_F(GrindTest, BoostRailAcceleratesFourPercentAStep) {
  rail({0, 0.6f, 20}, 30, SkaterGrind::BOOST);
  Skater* s = spawn({0, 1.2f, 3});  // drops onto the rail's start
  s->skst->ToState(St::AIR, true);
  setVel(s, {0, 0, 8});
  ASSERT_TRUE(until([&] { return st(s) == St::GRIND; }, 1));
  EXPECT_GT(speed(s), 13.5f);  // set to 15 along the fall direction; the rail takes the fall
  float v0 = speed(s);
  frames(3);  // about two steps
  float ratio = speed(s) / v0;
  EXPECT_GT(ratio, 1.03f);
  EXPECT_LT(ratio, 1.04f * 1.04f * 1.04f + 0.01f);
}

TEST_F(GrindTest, StallHopsOffAfterOneSecondAndBlocksGrinding) {
  rail({0, 0.6f, 10}, 16);
  Skater* s = spawn({0, 1.2f, 1});  // drops onto the rail's start
  s->skst->ToState(St::AIR, true);
  setVel(s, {0, 0, 4});
  ASSERT_TRUE(until([&] { return st(s) == St::GRIND; }, 1));
  setVel(s, {0, 0, 0});
  seconds(0.8f);
  EXPECT_EQ(st(s), St::GRIND);
  ASSERT_TRUE(until([&] { return st(s) == St::OLLIE; }, 0.5f));
  EXPECT_GT(s->grind->timeNoGrind, 0.8f);
  frames(2);
  EXPECT_GT(s->Rigi->velocity().y, 1.5f);  // 8000 up: 2.7 m/s
  EXPECT_GT(std::fabs(s->Rigi->velocity().x), 1);  // and sideways off the line
  // It lands beside the rail and rides on.
  EXPECT_TRUE(until([&] { return st(s) == St::IDLE; }, 3));
}

TEST_F(GrindTest, CopingEntryByVerticalSpeed) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  ground->setActive(false);  // nothing ahead and below
  frames(1);
  for (auto [vy, ok] : {std::pair{7.f, false}, std::pair{3.f, true}}) {
    setVel(s, {0, vy, 4});
    EXPECT_EQ(s->grind->IsGrind(90, SkaterGrind::PIPE), ok) << vy;
  }
}

TEST_F(GrindTest, LyingGrindKeepsTheCoffinAndCrosswiseTailGivesTailGrind) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  SkaterGrind* g = s->grind;
  s->skst->ToState(St::COFFIN, true);
  setVel(s, {0, 0, 5});
  g->SetRailContactPoint(s->transform().position(), SkaterGrind::RAIL);
  EXPECT_EQ(g->currentTrick->ID, 998);
  g->OnRail(SkaterGrind::RAIL);
  EXPECT_EQ(st(s), St::COFFIN);

  // Crosswise, only the tail touched, the contact point off the board centre.
  g->grindType = SkaterGrind::NONE;
  s->skst->ToState(St::OLLIE, true);
  setVel(s, {5, 0, 0});
  ASSERT_NE(g->tailCol, nullptr);
  g->tailCol->IsTouched = true;
  g->noseCol->IsTouched = false;
  g->SetRailContactPoint(s->transform().position() + Vec3(0, 0, 0.4f), SkaterGrind::RAIL);
  EXPECT_EQ(g->currentTrick->ID, 127);
  EXPECT_EQ(s->skst->GrindName, "GrindTail");
}

TEST_F(GrindTest, JumpGrindJumpGrindLandingIsOneCount) {
  rail({0, 0.6f, 24}, 40);
  Skater* s = spawn({0, 0, -6});
  settle(s);
  setVel(s, {0, 0, 8});
  frames(2);
  s->OllieBtnDown();
  seconds(0.2f);
  s->OllieBtnUp();  // kick flip, 100
  EXPECT_EQ(s->score->setAddScore, 100);
  ASSERT_TRUE(until([&] { return st(s) == St::GRIND; }, 2));
  EXPECT_EQ(s->score->setAddScore, 200);  // first grind in full
  EXPECT_TRUE(s->score->onCount);
  float railSpeed = speed(s);
  EXPECT_GT(railSpeed, 10);  // 8 x 1.4 once
  seconds(0.3f);
  s->OllieBtnDown();
  s->OllieBtnUp();  // pop shove-it, 50, off the rail
  EXPECT_EQ(st(s), St::OLLIE);
  EXPECT_EQ(s->score->setAddScore, 50);
  ASSERT_TRUE(until([&] { return st(s) == St::GRIND; }, 2));
  EXPECT_FLOAT_EQ(s->score->setAddScore, 100);  // the second grind at half
  EXPECT_LT(speed(s), railSpeed * 1.2f);        // no second speed change
  EXPECT_EQ(s->score->Points, 8);
  EXPECT_NEAR(s->score->CurrentScore, 450, 1e-3f);
  // Off the end of the rail, down to the ground: one landing closes the count.
  ASSERT_TRUE(until([&] { return st(s) == St::RANDING || st(s) == St::IDLE; }, 6));
  seconds(0.2f);
  EXPECT_EQ(s->score->Points, 9);
  EXPECT_GT(s->score->SumExScore, 450);
  EXPECT_FALSE(s->score->onCount);
}
