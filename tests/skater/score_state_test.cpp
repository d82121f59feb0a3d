// The count and its bonus, and the state machine's gate, clips and side effects.
#include <cmath>

#include "SkaterFixture.h"
#include "engine/audio.h"
#include "skater/SkaterAI.h"
#include "sound/GameSound.h"

using St = SkaterState::State;
using eng::Vec3;

using ScoreTest = SkaterTest;

TEST_F(ScoreTest, BonusOfOneTrickAndTheSmoothLanding) {
  struct Case { bool smooth; Vec3 vel; float bonus, score; };
  // Base 50, entry speed 10, 4 m away, 1 m of height range, no spin.
  const Case cases[] = {{false, {0, 0, 3}, 1.72f, 86},
                        {true, {0, -1.5f, 6}, 1.82f, 109.2f},   // still down-slope and aligned
                        {true, {0, -1.5f, -6}, 1.72f, 86}};     // moving against the board: not smooth
  float x = 0;
  for (const Case& c : cases) {
    Skater* s = spawn({x, 0, 0});
    x += 10;
    settle(s);
    s->enabled();
    s->setEnabled(false);  // judge this moment only
    SkaterScore* sc = s->score;
    sc->onCount = true;
    sc->CurrentScore = 50;
    sc->entrySpeed = 10;
    sc->posCountStart = s->transform().position() - Vec3(4, 0, 0);
    sc->highAir = s->transform().position().y + 1;
    sc->lowAir = s->transform().position().y;
    sc->spin = 0;
    sc->IsSmooth = c.smooth;
    setVel(s, c.vel);
    sc->PutScore();
    EXPECT_NEAR(sc->CurrentBonus, c.bonus, 1e-3f);
    EXPECT_NEAR(sc->CurrentScore, c.score, 0.05f);
    EXPECT_EQ(sc->Points, 1);
    EXPECT_NEAR(sc->SumExScore, c.score, 0.05f);
    sc->Reset();
    EXPECT_EQ(sc->CurrentScore, 0);
    EXPECT_NEAR(sc->SumExScore, c.score, 0.05f);
  }
}

TEST_F(ScoreTest, TouchdownOnADownSlopeIsSmooth) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  s->score->onCount = true;
  setVel(s, {0, -2, 5});
  s->score->EndTrick();
  EXPECT_TRUE(s->score->IsSmooth);
  setVel(s, {0, -0.5f, 5});
  s->score->EndTrick();
  EXPECT_FALSE(s->score->IsSmooth);
}

TEST_F(ScoreTest, GrindsOfOneCountScoreFullThenHalfThenAThird) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  TrickInfo* g = DB::instance().dbTrick.GetTrickInfo(128);
  std::vector<float> added;
  for (int i = 0; i < 3; ++i) {
    s->score->SetTrick(g);
    added.push_back(s->score->setAddScore);
  }
  EXPECT_FLOAT_EQ(added[0], 200);
  EXPECT_FLOAT_EQ(added[1], 100);
  EXPECT_NEAR(added[2], 66.67f, 0.01f);
  EXPECT_EQ(s->score->Points, 12);
  EXPECT_EQ(s->score->cntGrind, 3);
}

TEST_F(ScoreTest, BotsScoreOnlyInBattleByTheirClass) {
  TrickInfo t(4, 4, TrickInfo::TrickType::FLIP, 700, "x", "ForwardFlip");
  struct Case { std::string cls; bool battle; float expect; };
  const Case cases[] = {{"A", false, 0}, {"A", true, 3150}, {"Q", true, 560}, {"S", true, 3500}, {"F", true, 700}};
  float x = 0;
  for (const Case& c : cases) {
    Skater* b = spawn({x, 0, 20}, 0, true);
    x += 5;
    b->skai->botInfo.Class = c.cls;
    if (c.battle) b->score->StartAttackBattle();
    b->score->SetTrick(&t);
    EXPECT_FLOAT_EQ(b->score->CurrentScore, c.expect) << c.cls;
    b->gameObject()->setActive(false);
  }
}

TEST_F(ScoreTest, SpinAccountingDoublesPastTheThresholds) {
  Skater* s = spawn({0, 0, 0});
  SkaterScore* sc = s->score;
  for (int i = 0; i < 90; ++i) sc->SetSpin(4, true);  // 360 degrees of flip: 6 a step
  EXPECT_FLOAT_EQ(sc->spin, 540);
  sc->SetSpin(4, true);
  EXPECT_FLOAT_EQ(sc->spin, 546);
  sc->SetSpin(-4, true);  // past 540: 12 a step
  EXPECT_FLOAT_EQ(sc->spin, 558);
  sc->spin = 720;
  sc->SetSpin(4, false);
  EXPECT_FLOAT_EQ(sc->spin, 724);
  sc->SetSpin(4, false);
  EXPECT_FLOAT_EQ(sc->spin, 732);
}

using StateTest = SkaterTest;

TEST_F(StateTest, FadeGateRefusesIdleUntilTheFadeHasSettled) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);  // no riding step asking for states of its own
  s->skst->ToState(St::PUSH, true);
  frames(9);  // 0.15 s
  s->skst->ToState(St::IDLE);
  EXPECT_EQ(st(s), St::PUSH);
  frames(10);  // 0.32 s
  s->skst->ToState(St::IDLE);
  EXPECT_EQ(st(s), St::IDLE);
}

TEST_F(StateTest, GateTable) {
  struct Case { St from; St to; float dis; bool fading; bool accepted; };
  const Case cases[] = {
      {St::TURNLEFT, St::TURNRIGHT, 0, false, true},
      {St::CROUCH, St::TURNRIGHT, 0, false, false},
      {St::IDLE, St::RANDING, 0, false, false},
      {St::OLLIE, St::RANDING, 1.0f, true, true},  // from a jump at any time
      {St::AIR, St::RANDING, 0.5f, false, true},
      {St::CROUCH, St::PUSH, 0, false, false},
      {St::GRIND, St::CROUCH, 0, false, false},
      {St::GRIND, St::OLLIE, 0, true, true},
      {St::COFFIN, St::IDLE, 0, false, false},
      {St::COFFIN, St::COFFINRETURN, 0, true, true},
      {St::BRAKE, St::RUN, 0, false, false},
      {St::IDLE, St::RUN, 0, true, true},
      {St::IDLE, St::TIRED, 0, true, false},
      {St::IDLE, St::PUSH, 0.5f, false, false},  // off the ground
      {St::IDLE, St::FALLOVER, 0.5f, true, true},
  };
  float x = 0;
  for (const Case& c : cases) {
    Skater* s = spawn({x, 0, 0});
    x += 4;
    s->setEnabled(false);
    s->skst->ToState(c.from, true);
    s->skst->timeFade = c.fading ? 0.1f : -0.2f;
    s->DisHigh = c.dis;
    s->skst->ToState(c.to);
    EXPECT_EQ(st(s) == static_cast<int>(c.to), c.accepted)
        << SkaterState::Name(c.from) << " -> " << SkaterState::Name(c.to);
    s->gameObject()->setActive(false);
  }
}

TEST_F(StateTest, ClipsAndSideEffects) {
  eng::GameObject* attach = eng::GameObject::create("Attach");
  auto* sound = attach->addComponent<GameSound>();
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  ASSERT_EQ(s->sound, sound);

  // Braking at 0.5: the tail brake, silently.
  setVel(s, {0, 0, 0.5f});
  s->skst->ToState(St::IDLE, true);
  sound->put("edge", 1);
  s->skst->timeFade = -0.2f;
  s->skst->ToState(St::BRAKE);
  EXPECT_EQ(st(s), St::BRAKE);
  EXPECT_EQ(s->skst->nextCurrentClip, "BrakeTail");
  EXPECT_EQ(sound->audioSe->clipName(), "edge");  // no brake sound below speed 1
  s->skst->ToState(St::IDLE, true);
  setVel(s, {0, 0, 3});
  s->skst->timeFade = -0.2f;
  s->skst->ToState(St::BRAKE);
  EXPECT_EQ(sound->audioSe->clipName(), "brake");
  EXPECT_NEAR(sound->audioSe->volume, 0.3f, 1e-5f);

  // Idle at speed 4 on a 12 degree slope: 4 + 5 gives the middle posture.
  setVel(s, {0, 0, 4});
  s->transform().setRotation(eng::fromEuler(12, 0, 0));
  s->skst->timeFade = -0.2f;
  s->skst->ToState(St::IDLE);
  EXPECT_EQ(s->skst->nextCurrentClip, "IdleMiddle");
  s->transform().setRotation(eng::Quat(1, 0, 0, 0));

  // Grinding while lying keeps the lying state and starts no clip.
  s->skst->ToState(St::COFFIN, true);
  std::string clip = s->skst->nextCurrentClip;
  s->skst->ToState(St::GRIND);
  EXPECT_EQ(st(s), St::COFFIN);
  EXPECT_EQ(s->skst->nextCurrentClip, clip);

  // A hard landing plays the long landing clip.
  s->skst->ToState(St::OLLIE, true);
  s->skst->VelRandY = -9;
  s->skst->ToState(St::RANDING);
  EXPECT_EQ(s->skst->nextCurrentClip, "Rand");
  EXPECT_EQ(s->skst->VelRandY, 0);
}

TEST_F(StateTest, RisingPosturepumpsSlowRidesOnly) {
  struct Case { float v; float expect; };
  for (Case c : {Case{11, 14.3f}, Case{12.05f, 12.04f}}) {  // 12.05 is 12.04 after one step of drag
    Skater* s = spawn({c.v * 3, 0, 0});
    settle(s);
    s->setEnabled(false);
    s->skst->nextCurrentClip = "IdleLow";
    s->skst->state = St::IDLE;
    s->skst->timeFade = -0.2f;
    setVel(s, {0, 0, c.v});
    frames(1);  // the idle posture: 5 <= speed < 12 on the flat wants the middle one
    EXPECT_NEAR(speed(s), c.expect, 0.02f) << c.v;
    s->gameObject()->setActive(false);
  }
}

TEST_F(ScoreTest, JumpOntoADownSlopeLandsSmooth) {
  // A deck 1.5 m high and a 20 degree bank down from its edge.
  box("deck", "Jib", {0, 0.75f, -6}, {4, 1.5f, 12});
  eng::GameObject* bank = eng::GameObject::create("bank");
  bank->tag = "Jib";
  eng::ColliderDef d;
  d.type = eng::ShapeType::ConvexHull;
  d.points = {{-2, 0, 0}, {2, 0, 0}, {-2, 1.5f, 0}, {2, 1.5f, 0}, {-2, 0, 4.1f}, {2, 0, 4.1f}};
  d.friction = 0;
  bank->addComponent<eng::Collider>(d);
  eng::GameObject* attach = eng::GameObject::create("Attach");
  auto* sound = attach->addComponent<GameSound>();

  Skater* s = spawn({0, 1.6f, -4});
  settle(s);
  setVel(s, {0, 0, 5});
  frames(10);
  s->OllieBtnDown();
  s->OllieBtnUp();  // a tap: a low hop over the edge
  bool smoothPut = false;
  for (int i = 0; i < 60 * 3 && !smoothPut; ++i) {
    frames(1);
    smoothPut = sound->audioSe->clipName() == "randingForward" && sound->audioSe->isPlaying();
  }
  EXPECT_TRUE(smoothPut);
  EXPECT_TRUE(s->score->IsSmooth);
  EXPECT_GT(s->score->SumExScore, 0);
  // x 1.2 and + 0.1 on top of 1 + entry speed / 20 + distance / 200 + height / 5.
  EXPECT_GT(s->score->CurrentBonus, 1.35f);
}
