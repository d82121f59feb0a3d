#include "BotFixture.h"

using eng::Vec2;
using eng::Vec3;
using St = SkaterState::State;

namespace {
Vec2 stick(Skater* s) { return s->VecPush; }
}  // namespace

TEST_F(BotTest, SignedAngleIsPositiveToTheRight) {
  EXPECT_NEAR(SkaterAI::SignedAngle({0, 0, 1}, {1, 0, 0}), 90, 1e-4);
  EXPECT_NEAR(SkaterAI::SignedAngle({0, 0, 1}, {-1, 0, 0}), -90, 1e-4);
  EXPECT_NEAR(SkaterAI::SignedAngle({0, 0, 1}, {1, 5, 1}), 45, 1e-3);  // on the horizontal plane
}

TEST_F(BotTest, WithoutCandidatesTheBotCarvesRoundTheOrigin) {
  Skater* s = bot({30, 0, 0}, 0);  // facing +z, the origin lies to its left
  settle(s);
  ASSERT_EQ(ai(s)->targetType, "NOJIB");
  bool left = false, straight = false;
  float nearest = 1e9f;
  for (int i = 0; i < 60 * 20; ++i) {
    frames(1);
    Vec2 v = stick(s);
    EXPECT_TRUE(v == Vec2(-1, -0.3f) || v == Vec2(1, -0.3f) || v == Vec2(0, 1) || v == Vec2(0)) << v.x << "," << v.y;
    left |= v == Vec2(-1, -0.3f);
    straight |= v == Vec2(0, 1);
    Vec3 p = s->transform().position();
    nearest = std::min(nearest, glm::length(Vec3(p.x, 0, p.z)));
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(straight);
  EXPECT_LT(nearest, 15.f);  // it got round towards the origin
}

TEST_F(BotTest, RailApproachSteersByTheAngleToTheEntry) {
  // Entry point straight ahead, slightly right, right, slightly left, left.
  struct C { float x; Vec2 stick; } cases[] = {
      {0, {0, 1}}, {1.25f, {0.2f, 0.8f}}, {5, {1, -0.3f}}, {-1.25f, {-0.2f, 0.8f}}, {-5, {-1, -0.3f}}};
  for (const C& c : cases) {
    world.reset();
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    DB::instance().Skaters.clear();
    ground = box("Ground", "Ground", {0, -0.5f, 0}, {400, 1, 400});
    railJib({c.x, 0, 24}, 8);  // entry near z 20.5
    Skater* s = bot({0, 0, 0});
    quietSettle(s);
    SkaterAI* a = ai(s);
    a->traPos = s->transform().position();
    a->traFor = {0, 0, 1};
    a->GetTarget();
    a->flgResetApproach = false;
    a->targetLipPos = {0, 0, 50};
    ASSERT_EQ(a->targetType, "GRIND");
    a->AiStep();
    EXPECT_EQ(stick(s), c.stick) << "x " << c.x << " angle " << a->angle;
  }
}

TEST_F(BotTest, PastTheTakeOffPointTheBotBrakes) {
  railJib({0, 0, 6}, 8);  // entry at z 2.5: too close at this speed
  Skater* s = bot({0, 0, 0});
  quietSettle(s);
  setVel(s, {0, 0, 9});
  SkaterAI* a = ai(s);
  a->traPos = s->transform().position();
  a->traFor = {0, 0, 1};
  a->GetTarget();
  a->flgResetApproach = false;
  a->targetLipPos = {0, 0, 50};
  a->AiStep();
  EXPECT_EQ(stick(s), Vec2(0, -1));
}

TEST_F(BotTest, ReApproachTurnsAwayFromTheLineBySpeed) {
  // The line lies to the left across the way (c > 0): the bot turns left, away from it.
  struct C { float speed; Vec2 stick; } cases[] = {{1, {0, 1}}, {5, {-0.2f, 0.8f}}, {8, {-1, -0.3f}}};
  for (const C& c : cases) {
    world.reset();
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    DB::instance().Skaters.clear();
    ground = box("Ground", "Ground", {0, -0.5f, 0}, {400, 1, 400});
    railJib({-6, 0, 10}, 8, 0.6f, 90);  // a line across, ahead on the left
    Skater* s = bot({0, 0, 0});
    quietSettle(s);
    setVel(s, {0, 0, c.speed});
    SkaterAI* a = ai(s);
    a->traPos = s->transform().position();
    a->traFor = {0, 0, 1};
    a->GetTarget();
    a->flgResetApproach = true;
    a->targetLipPos = {0, 0, 80};
    a->AiStep();
    EXPECT_EQ(stick(s), c.stick) << c.speed;
    EXPECT_TRUE(a->flgResetApproach);  // still turned well away from the line
  }
}

TEST_F(BotTest, AtTheLipTheBotCrouchesThenJumpsAtFullCharge) {
  Skater* s = bot({0, 0, 0});
  quietSettle(s);
  SkaterAI* a = ai(s);
  a->targetType = "AIR";
  a->targetLipPos = {0, 0, 3};
  s->VecPush = {0, 1};
  setVel(s, {0, 0, 6});
  bool crouched = false, jumped = false;
  for (int i = 0; i < 60 && !jumped; ++i) {
    frames(1);
    crouched |= st(s) == St::CROUCH;
    jumped = st(s) == St::OLLIE;
  }
  EXPECT_TRUE(crouched);
  ASSERT_TRUE(jumped);
  EXPECT_FLOAT_EQ(s->TimeOllieBtn, 1);
  EXPECT_TRUE(until([&] { return s->transform().position().y > 1.5f; }, 1.5f));  // a full jump
}

TEST_F(BotTest, HalfTheTakeOffsSpinRight) {
  Skater* s = bot({0, 0, 0});
  quietSettle(s);
  SkaterAI* a = ai(s);
  int spins = 0;
  const int n = 200;
  for (int i = 0; i < n; ++i) {
    // Standing crouched on the lip: one driver step takes off.
    s->transform().setPosition({0, 0, 0});
    s->skst->ToState(St::CROUCH, true);
    s->VecOllie = Vec2(0);
    s->VecPush = Vec2(0);
    setVel(s, {0, 0, 3});
    a->targetType = "NOJIB";
    a->targetLipPos = {0, 0, 0.5f};
    a->AiStep();
    ASSERT_EQ(st(s), St::OLLIE);
    if (s->VecOllie == Vec2(1.8f, 0)) ++spins;
    s->skst->ToState(St::IDLE, true);
  }
  EXPECT_GT(spins, n * 0.35);
  EXPECT_LT(spins, n * 0.65);
}

TEST_F(BotTest, StuckBotIsMovedFacesTheOriginAndChoosesAgain) {
  jib(5, {50, 0.75f, 50});
  Skater* s = bot({20, 0, 20});
  quietSettle(s);
  SkaterAI* a = ai(s);
  a->initPos = {0, 0, 0};
  // Held in place: nothing moves it, the counter runs to 120 and the bot is moved.
  a->targetType = "WALL";  // keeps the approach from pushing
  Vec3 before = s->transform().position();
  s->skst->ToState(St::IDLE, true);
  a->cntStopping = 119;
  s->Rigi->setVelocity(Vec3(0));
  a->AiStep();
  EXPECT_EQ(a->cntStopping, 120);
  a->cntStopping = 120;
  a->AiStep();
  Vec3 after = s->transform().position();
  EXPECT_GT(glm::length(after - before), 1.f);
  EXPECT_FLOAT_EQ(after.y, 8);
  EXPECT_LE(a->cntStopping, 1);
  Vec3 f = s->transform().forward();
  Vec3 toOrigin = glm::normalize(Vec3(-after.x, 0, -after.z));
  EXPECT_GT(glm::dot(glm::normalize(Vec3(f.x, 0, f.z)), toOrigin), 0.999f);
  EXPECT_NEAR(eng::wrap360(s->yy), s->transform().eulerAngles().y, 1e-3);
  EXPECT_EQ(a->targetType, "AIR");
}

TEST_F(BotTest, SlowBotCountsAndACrouchedOneHopsBack) {
  Skater* s = bot({20, 0, 20});
  quietSettle(s);
  SkaterAI* a = ai(s);
  a->targetType = "WALL";
  a->initPos = {0, 0, 0};
  a->cntStopping = 0;
  // Slow in PUSH: counts and presses the button.
  s->skst->ToState(St::PUSH, true);
  s->Rigi->setVelocity(Vec3(0));
  a->cntStopping = 0;
  a->AiStep();
  EXPECT_EQ(a->cntStopping, 1);
  EXPECT_EQ(st(s), St::CROUCH);
  // Crouched and still: the backwards hop.
  Vec3 p = s->transform().position();
  Vec3 f = s->transform().forward();
  s->Rigi->setVelocity(Vec3(0));
  a->AiStep();
  EXPECT_EQ(a->cntStopping, 0);
  EXPECT_EQ(st(s), St::OLLIE);
  EXPECT_NEAR(glm::dot(s->Rigi->velocity(), f), -4, 0.5f);
  EXPECT_NEAR(glm::dot(s->transform().position() - p, f), -0.5f, 1e-3);
}

TEST_F(BotTest, CrouchingFor300StepsReleasesTheJump) {
  Skater* s = bot({20, 0, 20});
  quietSettle(s);
  SkaterAI* a = ai(s);
  a->targetType = "WALL";
  a->initPos = s->transform().position();  // no stuck watch
  s->skst->ToState(St::CROUCH, true);
  a->cntCrouch = 298;
  a->AiStep();
  EXPECT_EQ(st(s), St::CROUCH);
  a->AiStep();
  EXPECT_EQ(st(s), St::OLLIE);
}

TEST_F(BotTest, PausedBotWithVelocityStopOnlyFalls) {
  Skater* s = bot({20, 6, 20});
  SkaterAI* a = ai(s);
  a->ToPause(true);
  EXPECT_TRUE(a->onPause);
  EXPECT_EQ(st(s), St::IDLE);
  EXPECT_EQ(s->VecPush, Vec2(0));
  setVel(s, {5, 0, 5});
  frames(20);
  Vec3 p = s->transform().position();
  EXPECT_NEAR(p.x, 20, 0.2f);
  EXPECT_NEAR(p.z, 20, 0.2f);
  EXPECT_LT(p.y, 6);
  a->EndPause();
  EXPECT_FALSE(a->onPause);
  EXPECT_FALSE(a->onVelStop);
  EXPECT_FLOAT_EQ(s->transform().position().y, 8);
}

TEST_F(BotTest, ATallObstacleAheadIsAWallAndTheBotTurnsAway) {
  // A wall across the way, open on its right-hand end.
  jib(2, {-6, 1.5f, 6}, 0, {12, 3, 1});
  jib(5, {0, 0.75f, 60});  // the target beyond it
  Skater* s = bot({0, 0, 0});
  quietSettle(s);
  SkaterAI* a = ai(s);
  rollOnAlongZ(s, 4);
  a->AiStep();
  EXPECT_EQ(a->targetType, "WALL");
  EXPECT_EQ(a->preType, "AIR");
  a->AiStep();
  EXPECT_EQ(s->VecPush, Vec2(1, -0.3f));  // the left side is blocked farther along
}

TEST_F(BotTest, ALowStepAheadIsHopped) {
  jib(2, {0, 0.4f, 9}, 0, {12, 0.8f, 4});  // a 0.8 high step across the way, 7 ahead
  jib(5, {0, 0.75f, 60});
  Skater* s = bot({0, 0, 0});
  quietSettle(s);
  SkaterAI* a = ai(s);
  rollOnAlongZ(s, 5);
  a->AiStep();
  EXPECT_EQ(a->targetType, "DANSA");
  EXPECT_EQ(s->VecPush, Vec2(0));
  // Rolling on, the bot jumps the step within 4 of it and goes back to its target.
  bool jumped = until([&] { return st(s) == St::OLLIE; }, 2);
  EXPECT_TRUE(jumped);
  EXPECT_EQ(a->targetType, "AIR");
  EXPECT_FLOAT_EQ(s->TimeOllieBtn, 1);
}

TEST_F(BotTest, AStepOnlyTheLowerProbesMeetIsStillAFace) {
  // A step too low for the top probe, which runs on to a low wall farther along: the face
  // is found by the lower two probes alone, and nothing tall stands behind it.
  jib(2, {0, -0.52f, 9}, 0, {12, 2, 4});       // face at z 7, 0.48 high (sunk into the ground)
  jib(2, {0, 0.4f, 13.5f}, 0, {12, 0.8f, 1});  // face at z 13, 0.8 high
  jib(5, {0, 0.75f, 60});
  Skater* s = bot({0, 0, 0});
  quietSettle(s);
  SkaterAI* a = ai(s);
  rollOnAlongZ(s, 5);
  ASSERT_NEAR(a->traPos.y, 0, 0.02f);  // the probes run at 0.3, 0.4 and 0.5 over the ground
  a->AiStep();
  EXPECT_EQ(a->targetType, "DANSA");
  EXPECT_EQ(a->preType, "AIR");
}

TEST_F(BotTest, ABotGrindsItsTargetRailAndJumpsOffNearTheEnd) {
  eng::GameObject* first = railJib({0, 0, 50}, 16, 0.5f);  // line from z 42 to 58
  eng::GameObject* next = railJib({0, 0, 70}, 12, 0.5f);   // the next one in line, from z 64
  Skater* s = bot({0, 0, 0});
  quietSettle(s);
  SkaterAI* a = ai(s);
  // Coming down onto the start of the first line, rolling along it.
  s->transform().setPosition({0, 1.0f, 43});
  setVel(s, {0, -1, 8});
  s->skst->ToState(St::AIR, true);
  a->traPos = s->transform().position();
  a->traFor = {0, 0, 1};
  // The first line is the target (chosen on the way in).
  a->targetJib = first->transform().find("col");
  a->targetJibPosition = a->targetJib->position();
  a->targetRh = a->targetJibPosition.y;
  a->jibFor = {0, 0, 1};
  a->railLenHalf = 8;
  a->targetType = "GRIND";
  a->setGrindPosition(false);
  bool grinding = until([&] { return s->grind->grindType != SkaterGrind::NONE; }, 2);
  ASSERT_TRUE(grinding);
  const Vec3 end = a->grindEndPos;
  EXPECT_NEAR(end.z, 57.5f, 1e-3);
  bool off = until([&] { return s->grind->grindType == SkaterGrind::NONE; }, 4);
  ASSERT_TRUE(off);
  Vec3 p = s->transform().position();
  EXPECT_LT(glm::length(p - end), 1.5f);  // jumped off at the end point, not run off the end
  EXPECT_EQ(st(s), St::OLLIE);
  // From the air it looks for the next line ahead.
  EXPECT_EQ(a->targetType, "GRIND");
  ASSERT_TRUE(a->targetJib);
  EXPECT_EQ(a->targetJib->parent(), &next->transform());
}
