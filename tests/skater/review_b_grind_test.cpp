// Grind rules one by one: the contact point on turned and pitched parts, the trick of
// the entry by board orientation, sparks by speed, when a volume may re-arm the grind,
// leaving a part, copings (facing, stall turn, dropping over) and the dialog fallback.
#include <algorithm>
#include <cmath>

#include "SkaterFixture.h"
#include "engine/graphics.h"
#include "skater/NoseTailCol.h"
#include "skater/SkaterLinks.h"

using St = SkaterState::State;
using eng::Vec3;

namespace {
Vec3 heading(float deg) { return {std::sin(eng::deg2rad(deg)), 0, std::cos(eng::deg2rad(deg))}; }
}  // namespace

class ReviewGrindTest : public SkaterTest {
 protected:
  // A player's skater standing still on the ground whose own step is off, so each
  // grind operation can be called on its own.
  Skater* still(Vec3 pos = {0, 0, 0}) {
    Skater* s = spawn(pos);
    settle(s);
    s->setEnabled(false);
    return s;
  }
  // A bare grind volume (no solid part), turned by pitch then yaw.
  GrindCol* volume(Vec3 pos, float yaw, float pitch, SkaterGrind::GrindType type, float len = 10) {
    eng::GameObject* go = box("col", "GrindCollider", pos, {0.4f, 0.4f, len},
                              eng::fromEuler(pitch, yaw, 0), true);
    auto* g = go->addComponent<GrindCol>();
    g->type = type;
    return g;
  }
  // A fresh world for the next case of a table (the first tears down the one the test
  // framework made).
  void fresh() {
    TearDown();
    SetUp();
  }
  static eng::Collider& body(Skater* s) { return *s->gameObject()->getComponent<eng::Collider>(); }
};

TEST_F(ReviewGrindTest, ContactPointOnTurnedAndPitchedParts) {
  // The skater is 0.1 m above the line, 2.5 m along it from the part's centre and a little
  // to one side; it must be put on the line, on its own side of the centre.
  struct Case {
    float yaw, pitch;
    float along;  // signed distance of the skater along the line from the centre
    bool slope;
  };
  const Case cases[] = {{0, 0, 2.5f, false},  {0, 0, -2.5f, false}, {90, 0, 2.5f, false},
                        {135, 0, -2.5f, false}, {250, 0, 2.5f, false}, {30, 340, 2.0f, true}};
  for (const Case& c : cases) {
    fresh();
    const Vec3 centre(3, 1, 4);
    GrindCol* g = volume(centre, c.yaw, c.pitch, SkaterGrind::RAIL);
    const Vec3 line = heading(c.yaw);
    const Vec3 across = heading(c.yaw + 90);
    // 0.1 m above the line where the skater is (a pitched line climbs along its length).
    const Vec3 axis = g->transform().forward();
    const float rise = c.along * axis.y / std::hypot(axis.x, axis.z);
    Vec3 pos = centre + line * c.along + across * 0.12f + Vec3(0, rise + 0.1f, 0);
    Skater* s = still(pos);
    s->transform().setPosition(pos);
    face(s, c.yaw);
    setVel(s, line * (c.along > 0 ? 5.f : -5.f));
    g->onTriggerEnter(body(s));
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " along " << c.along);
    EXPECT_EQ(g->isSlope, c.slope);
    EXPECT_NEAR(g->dir.y, c.yaw + 90, 1e-3f);
    ASSERT_TRUE(g->grindable);
    const Vec3 p = s->transform().position();
    const float d = std::hypot(pos.x - centre.x, pos.z - centre.z);
    const Vec3 expect = centre + line * (c.along > 0 ? d : -d);
    EXPECT_NEAR(p.x, expect.x, 1e-3f);
    EXPECT_NEAR(p.z, expect.z, 1e-3f);
    // A slope rail keeps the skater's height; a level one puts it on the line.
    EXPECT_NEAR(p.y, c.slope ? pos.y : centre.y, 1e-3f);
  }
}

TEST_F(ReviewGrindTest, ALineMoreThanThirtyCentimetresAboveTheSkaterIsRefused) {
  // Level and pitched lines alike: the height of the line where the skater meets it counts
  // (a pitched line 3 m along from its centre is 1.1 m higher or lower than there), so a
  // skater rolling past below a ledge set on a bank is not pulled into the ledge.
  struct Case {
    float pitch, along, below;
    bool ok;
  };
  const Case cases[] = {{0, 1, 0.25f, true},    {0, 1, 0.35f, false},   {340, 3, 0.25f, true},
                        {340, 3, 0.35f, false}, {340, 3, 0.9f, false},  {340, -3, 0.25f, true},
                        {340, -3, 0.35f, false}, {20, 3, 0.35f, false}, {20, 3, -0.2f, true}};
  for (const Case& c : cases) {
    fresh();
    GrindCol* g = volume({0, 2, 0}, 0, c.pitch, SkaterGrind::RAIL);
    const Vec3 axis = g->transform().forward();
    const float lineY = 2 + c.along * axis.y / axis.z;
    const Vec3 pos(0.1f, lineY - c.below, c.along);
    Skater* s = still(pos);
    s->transform().setPosition(pos);
    setVel(s, {0, 0, 5});
    g->onTriggerEnter(body(s));
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " along " << c.along << " below " << c.below);
    EXPECT_EQ(g->grindable, c.ok);
    EXPECT_EQ(s->grind->currentTrick != nullptr, c.ok);
    // Caught from a little below, the skater is put on the line, never into the part;
    // from above (coming down onto it) it keeps its height.
    if (c.ok) EXPECT_NEAR(s->transform().position().y, std::max(pos.y, lineY), 1e-3f);
    else EXPECT_NEAR(s->transform().position().y, pos.y, 1e-3f);
  }
}

TEST_F(ReviewGrindTest, TrickOfTheEntryByBoardOrientation) {
  struct Case {
    float travel;  // direction of travel against the board's forward axis, degrees
    float r;       // distance from the skater to the contact point
    bool nose, tail;
    int trick;
  };
  const Case cases[] = {
      {0, 0.5f, false, true, 129},    // along the board: plain grind whatever touched
      {20, 0.5f, true, false, 129},   // 20 degrees is not yet sideways
      {160, 0.5f, false, true, 129},  // rolling backwards is not sideways either
      {90, 0.5f, false, true, 127},   // crosswise, tail only
      {90, 0.5f, true, false, 126},   // crosswise, nose only
      {60, 0.5f, true, true, 128},    // crosswise, both
      {120, 0.5f, false, false, 128}, // crosswise, neither
      {90, 0.1f, false, true, 128},   // close to the point: crosswise is the plain slide
      {10, 0.1f, true, false, 129},
  };
  Skater* s = still();
  SkaterGrind* g = s->grind;
  for (const Case& c : cases) {
    g->grindType = SkaterGrind::NONE;
    g->timeBufRailExit = 0;
    g->timeBufAccelRail = 5;  // no speed change here
    face(s, 0);
    setVel(s, heading(c.travel) * 4.f);
    g->noseCol->IsTouched = c.nose;
    g->tailCol->IsTouched = c.tail;
    g->SetRailContactPoint(s->transform().position() + Vec3(c.r, 0, 0), SkaterGrind::RAIL);
    ASSERT_NE(g->currentTrick, nullptr);
    EXPECT_EQ(g->currentTrick->ID, c.trick) << c.travel << " r " << c.r << " nose " << c.nose << " tail " << c.tail;
    EXPECT_EQ(s->skst->GrindName, g->currentTrick->MotionName);
  }
}

TEST_F(ReviewGrindTest, TheNextSegmentOfALineKeepsItsTrickButCountsAgain) {
  Skater* s = still();
  SkaterGrind* g = s->grind;
  setVel(s, {0, 0, 5});
  g->SetRailContactPoint(s->transform().position(), SkaterGrind::RAIL);
  ASSERT_NE(g->currentTrick, nullptr);
  TrickInfo* first = g->currentTrick;
  float score = s->score->CurrentScore;
  // Left one part less than a second ago, now on the next one, still grinding.
  g->grindType = SkaterGrind::NONE;
  g->timeBufRailExit = 0.5f;
  s->skst->ToState(St::GRIND, true);
  g->noseCol->IsTouched = true;
  setVel(s, {5, 0, 0});  // crosswise now: would choose another trick for a new grind
  g->SetRailContactPoint(s->transform().position(), SkaterGrind::RAIL);
  EXPECT_EQ(g->currentTrick, first);
  EXPECT_GT(s->score->CurrentScore, score);  // scored once more (at half)
  // Just left a part and riding or flying on without a grind: not taken.
  for (St state : {St::AIR, St::IDLE}) {
    s->skst->ToState(state, true);
    float before = s->score->CurrentScore;
    g->SetRailContactPoint(s->transform().position(), SkaterGrind::RAIL);
    EXPECT_EQ(s->score->CurrentScore, before) << state;
  }
}

TEST_F(ReviewGrindTest, SparksBySpeed) {
  Skater* s = still();
  SkaterGrind* g = s->grind;
  ASSERT_TRUE(g->sparks[0] && g->sparks[1] && g->sparks[2]);
  struct Case { float speed; int on; };  // -1 none, else the one effect playing
  for (Case c : {Case{2, -1}, Case{3, -1}, Case{3.5f, 0}, Case{10, 0}, Case{11, 1}, Case{18, 1}, Case{19, 2},
                 Case{5, 0}}) {
    setVel(s, {0, 0, c.speed});
    g->OnRail(SkaterGrind::RAIL);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g->sparks[i]->emitting, i == c.on) << c.speed << " effect " << i;
  }
  g->ExitRail(SkaterGrind::RAIL);
  for (auto* e : g->sparks) EXPECT_FALSE(e->emitting);
}

TEST_F(ReviewGrindTest, AVolumeDoesNotPullBackAJumpingSkater) {
  Skater* s = still();
  SkaterGrind* g = s->grind;
  setVel(s, {0, 0, 5});
  s->skst->TrickName = "Ollie";
  s->skst->ToState(St::OLLIE, true);
  auto* anm = s->skst->Anm;
  ASSERT_NE(anm, nullptr);
  struct Case { SkaterGrind::GrindType kind; float played; bool grinds; float vy = 0; };
  // A coping does not pull back a skater rising off it; coming down onto it, it catches.
  for (Case c : {Case{SkaterGrind::RAIL, 0.1f, false}, Case{SkaterGrind::PIPE, 0.8f, false, 2},
                 Case{SkaterGrind::PIPE, 0.8f, true, -2}, Case{SkaterGrind::EDGE, 0.5f, true}}) {
    setVel(s, {0, c.vy, 5});
    s->skst->ToState(St::OLLIE, true);
    g->grindType = SkaterGrind::NONE;
    anm->setNormalizedTime(s->skst->nextCurrentClip, c.played);
    g->OnRail(c.kind);
    EXPECT_EQ(g->grindType != SkaterGrind::NONE, c.grinds) << c.kind << " " << c.played;
    EXPECT_EQ(st(s) == St::GRIND, c.grinds) << c.kind << " " << c.played;
  }
  // Blocked after a stall hop and on foot.
  s->skst->ToState(St::IDLE, true);
  g->grindType = SkaterGrind::NONE;
  g->timeNoGrind = 0.5f;
  g->OnRail(SkaterGrind::RAIL);
  EXPECT_EQ(g->grindType, SkaterGrind::NONE);
  g->timeNoGrind = 0;
  s->skrun->OnRun = true;
  g->OnRail(SkaterGrind::RAIL);
  EXPECT_EQ(g->grindType, SkaterGrind::NONE);
  EXPECT_FALSE(g->IsGrind(90, SkaterGrind::RAIL));
}

TEST_F(ReviewGrindTest, LeavingThePartFliesOffTheEndOrHopsOffLying) {
  struct Case { St state; St after; };
  for (Case c : {Case{St::GRIND, St::AIR}, Case{St::COFFIN, St::COFFINJUMP}}) {
    fresh();
    Skater* s = still();
    SkaterGrind* g = s->grind;
    s->Rigi->setUseGravity(false);
    s->transform().setPosition({0, 5, 0});  // nothing under the board within reach
    setVel(s, {0, 0, 6});
    ASSERT_TRUE(g->IsGrind(90, SkaterGrind::RAIL));
    s->skst->ToState(c.state, true);
    frames(15);  // the clip's cross-fade settles
    setVel(s, {0, 0, 6});
    g->grindType = SkaterGrind::RAIL;
    g->ExitRail(SkaterGrind::RAIL);
    EXPECT_FLOAT_EQ(g->timeBufRailExit, 1);
    EXPECT_EQ(g->grindType, SkaterGrind::RAIL);
    g->OnGrind();
    EXPECT_EQ(st(s), c.after) << c.state;
    EXPECT_EQ(g->grindType, SkaterGrind::RAIL);  // still grinding for a moment
    g->timeBufRailExit = 0.85f;
    g->OnGrind();
    EXPECT_EQ(g->grindType, SkaterGrind::NONE) << c.state;
  }
  fresh();
  // Leaving while grinding is blocked changes nothing.
  Skater* s = still();
  s->skst->ToState(St::GRIND, true);
  s->grind->timeNoGrind = 0.5f;
  s->grind->ExitRail(SkaterGrind::EDGE);
  EXPECT_EQ(s->grind->timeBufRailExit, 0);
  EXPECT_EQ(s->grind->grindType, SkaterGrind::NONE);
}

TEST_F(ReviewGrindTest, CopingEntryFacesAcrossTheCoping) {
  ground->setActive(false);  // nothing ahead and below
  frames(1);
  struct Case { float railRot, yy, expect; };
  const Case cases[] = {
      {90, 45, 0},     // not between 90 and 270
      {90, 120, 180},  // between
      {90, -30, 0},    // wrapped to 330 first
      {180, 200, 270},
      {180, 100, 90},
      {180, 370, 90},  // wrapped to 10
  };
  Skater* s = still({0, 5, 0});
  s->Rigi->setUseGravity(false);
  s->transform().setPosition({0, 5, 0});
  SkaterGrind* g = s->grind;
  for (const Case& c : cases) {
    g->grindType = SkaterGrind::NONE;
    g->timeBufRailExit = 0;
    g->timeBufAccelRail = 5;
    // Moving along the coping, level.
    float lineHeading = c.railRot - 90;
    setVel(s, heading(lineHeading) * 4.f);
    ASSERT_TRUE(g->IsGrind(c.railRot, SkaterGrind::PIPE)) << c.railRot;
    s->yy = c.yy;
    g->SetRailContactPoint(s->transform().position(), SkaterGrind::PIPE);
    EXPECT_FLOAT_EQ(s->yy, c.expect) << "railRot " << c.railRot << " yy " << c.yy;
  }
}

TEST_F(ReviewGrindTest, CopingRefusals) {
  ground->setActive(false);
  frames(1);
  Skater* s = still({0, 5, 0});
  s->Rigi->setUseGravity(false);
  s->transform().setPosition({0, 5, 0});
  SkaterGrind* g = s->grind;
  struct Case { Vec3 v; bool ok; St state = St::IDLE; };
  // Coping along z (railRot 90): across is x. Rolling onto it the fall is held to -1 (rounded);
  // an air may come down onto it fast while moving along it, but not while still rising
  // from the jump, and not straight down (that air comes back into the ramp).
  for (Case c : {Case{{0, 0, 8}, true}, Case{{0, -1.4f, 8}, true}, Case{{0, -1.6f, 8}, false},
                 Case{{0, 5.4f, 12}, true}, Case{{0, 5.6f, 12}, false}, Case{{5.5f, 0, 12}, false},
                 Case{{3, 0, 8}, true}, Case{{0, -6, 8}, true, St::OLLIE}, Case{{0, -6, 8}, true, St::AIR},
                 Case{{0, -11, 12}, false, St::OLLIE}, Case{{0, 2, 8}, false, St::OLLIE},
                 Case{{0, 2, 8}, true, St::AIR}, Case{{0.1f, -4, 0.5f}, false, St::OLLIE},
                 Case{{0.1f, -4, 0.5f}, false, St::AIR}}) {
    s->skst->ToState(c.state, true);
    setVel(s, c.v);
    EXPECT_EQ(g->IsGrind(90, SkaterGrind::PIPE), c.ok) << c.v.x << "," << c.v.y << "," << c.v.z << " state " << c.state;
  }
  // Riding up a ramp (its surface ahead and below) straight at the coping airs out, unless
  // grinding already; riding up at an angle, moving along the coping, catches the lip.
  s->skst->ToState(St::IDLE, true);
  box("ramp", "Jib", {1.2f, 4.5f, 0}, {2, 0.2f, 4});
  frames(1);
  face(s, 90);
  setVel(s, {0.2f, 1, 0.9f});  // up the ramp, hardly along the coping
  EXPECT_FALSE(g->IsGrind(90, SkaterGrind::PIPE));
  setVel(s, {2, 2, 4});  // up the ramp at an angle
  EXPECT_TRUE(g->IsGrind(90, SkaterGrind::PIPE));
  setVel(s, {0.2f, 1, 0.9f});
  s->skst->ToState(St::GRIND, true);
  EXPECT_TRUE(g->IsGrind(90, SkaterGrind::PIPE));
}

TEST_F(ReviewGrindTest, CopingStallTurnsInsteadOfHopping) {
  Skater* s = still({0, 5, 0});
  s->Rigi->setUseGravity(false);
  s->transform().setPosition({0, 5, 0});
  SkaterGrind* g = s->grind;
  ground->setActive(false);
  frames(1);
  setVel(s, {0, 0, 2});
  ASSERT_TRUE(g->IsGrind(90, SkaterGrind::PIPE));
  s->skst->ToState(St::GRIND, true);
  g->grindType = SkaterGrind::PIPE;
  s->yy = 180;  // between 90 and 270: +60
  g->railSlowTime = 0.99f;
  g->tendGrindZ = 0;
  setVel(s, {0, 0, 0.2f});
  g->OnGrind();
  EXPECT_NEAR(s->yy, 240, 0.01f);
  EXPECT_EQ(st(s), St::GRIND);  // no hop on a coping
  EXPECT_FLOAT_EQ(g->timeNoGrind, 1);
  EXPECT_EQ(s->Rigi->pendingForce(), Vec3(0));
}

TEST_F(ReviewGrindTest, CopingDropByTheStickAndHeldRoll) {
  Skater* s = still({0, 5, 0});
  s->Rigi->setUseGravity(false);
  s->transform().setPosition({0, 5, 0});
  SkaterGrind* g = s->grind;
  ground->setActive(false);
  frames(1);
  struct Case { eng::Vec2 stick; bool drops; float sign; };
  for (Case c : {Case{{1, 0}, true, 1}, Case{{-1, 0}, true, -1}, Case{{0, 1}, false, 0}, Case{{0.05f, 0}, false, 0}}) {
    s->Rigi->force_ = Vec3(0);  // forget the previous case's force
    s->transform().setPosition({0, 5, 0});
    setVel(s, {0, 2, 6});
    s->skst->ToState(St::GRIND, true);
    ASSERT_TRUE(g->IsGrind(90, SkaterGrind::PIPE));
    g->tendGrindZ = 10;  // a coping grind holds its roll
    g->grindType = SkaterGrind::PIPE;
    g->timeBufRailExit = 0;
    g->railSlowTime = 0.5f;
    s->yy = 90;
    s->VecPush = c.stick;
    g->OnGrind();
    EXPECT_LE(std::fabs(s->Rigi->velocity().y), 0.1f + 1e-5f);  // vertical speed held to +-0.1
    if (c.drops) {
      EXPECT_EQ(st(s), St::OLLIE);
      EXPECT_NEAR(s->yy, 90 + c.sign * 90 / 50.f, 1e-3f);
      const Vec3 f = s->Rigi->pendingForce();
      EXPECT_NEAR(f.y, 0, 1e-3f);
      EXPECT_NEAR(glm::length(f), 5000, 300);  // the right axis, made horizontal
      EXPECT_GT(c.sign * glm::dot(f, s->transform().right()), 0);
    } else {
      EXPECT_NE(st(s), St::OLLIE);
      EXPECT_EQ(s->Rigi->pendingForce(), Vec3(0));
    }
    // Any held stick clears the stall time; the tiny one is not held.
    EXPECT_EQ(g->railSlowTime == 0, glm::length(c.stick) > 0.1f) << c.stick.x << "," << c.stick.y;
  }
}

TEST(ReviewDialogFallback, WithoutADialogTheQuestionIsLoggedOncePerChange) {
  std::vector<std::string> lines;
  int id = eng::Log::addHandler([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
  skaterlinks::putDialogOk("review question A", nullptr);
  skaterlinks::putDialogOk("review question A", nullptr);
  skaterlinks::putDialogYesNo("review question B", nullptr, nullptr);
  eng::Log::removeHandler(id);
  auto count = [&](const std::string& t) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(t) != std::string::npos; });
  };
  EXPECT_EQ(count("review question A"), 1);
  EXPECT_EQ(count("review question B"), 1);
}
