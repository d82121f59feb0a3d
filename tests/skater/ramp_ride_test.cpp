// Riding up the catalog's quarter pipes and banks as the park generator places them: the
// skater rides out again (back down or over the top), never ends inside the ramp and never
// stops on the transition.
#include <cmath>
#include <cstdio>

#include "SkaterFixture.h"
#include "park/ParkEditor.h"

using St = SkaterState::State;
using eng::Vec3;

namespace {

struct Ramp {
  int id;
  Vec3 scale;
};

}  // namespace

class RampRideTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    eng::GameObject* go = eng::GameObject::create("ParkEditor");
    editor = go->addComponent<ParkEditor>();
    editor->Init();
    for (eng::GameObject* o : world->allObjects())
      if (o->tag == "Ground" && o != ground) o->setActive(false);  // the fixture's ground is enough
    frames(1);
  }

  // The highest solid park surface straight above or below the point.
  static float surfaceAbove(const Vec3& p, float* top = nullptr) {
    float best = -1e9f;
    for (const eng::RaycastHit& h : eng::Physics::get().raycastAll(Vec3(p.x, p.y + 40, p.z), -eng::kUp, 80)) {
      if (!h.collider || h.collider->isTrigger()) continue;
      const std::string& t = h.collider->gameObject()->tag;
      if (t != "Jib" && t != "JibChild" && t != "Ground") continue;
      best = std::max(best, h.point.y);
    }
    if (top) *top = best;
    return best;
  }

  // The catalog's quarter pipe (kind 9) at `at`, turned by yaw, at the generator's
  // smallest scale (1.5 m high), with the touch targets off as while riding.
  eng::GameObject* quarterPipe(const Vec3& at, float yaw, float width = 8) {
    eng::GameObject* o = editor->AppearJib(9, false);
    EXPECT_NE(o, nullptr);
    if (!o) return nullptr;
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yaw, 0});
    o->transform().setLocalScale({width, 0.75f, 1});
    editor->activateTouchSingle(o, false);
    frames(1);
    return o;
  }
  static Vec3 heading(float deg) { return {std::sin(eng::deg2rad(deg)), 0, std::cos(eng::deg2rad(deg))}; }

  ParkEditor* editor = nullptr;
};

// The side objects the park generator lines its blocks with, at its scales (the height and
// depth follow the block's height s in 1 .. 3), and the catalog's own quarter-pipe pieces,
// each ridden straight up its transition (and the quarter pipe also at an angle) at 6 to
// 11 m/s. Before the stance switch turned about the skater's own up axis, rolling back
// down flipped the board into the ramp and left the skater inside it or stuck on it.
TEST_F(RampRideTest, RidingUpQuarterPipesAndBanksRidesOutAgain) {
  struct Case {
    int id;
    float yScale, zScale;  // per unit of the block height s
    float approach;        // heading off the ramp's own axis, degrees
    float foot;            // local z where the transition starts, per unit of depth
  };
  const Case cases[] = {
      {5, 1, 1, 0, -2}, {5, 1, 2, 0, -2},          // bank, shortest and longest
      {8, 1, 1.5f, 0, -4.5f},                      // bank deck
      {9, 0.75f, 1, 0, -2.5f}, {9, 0.75f, 1, 25, -2.5f},  // quarter pipe, straight and at an angle
      {10, 0.6f, 1, 0, -2.5f},                     // wall bank
      {19, 0.75f, 1, 0, -4},                       // spine: two quarter pipes back to back
  };
  const float blockHeights[] = {1, 2.5f};
  const float speeds[] = {6, 8.5f, 11};
  int rides = 0;
  for (const Case& c : cases)
    for (float sY : blockHeights)
      for (float v0 : speeds) {
        const float yaw = 30;  // off the world axes
        eng::GameObject* o = editor->AppearJib(c.id, false);
        ASSERT_NE(o, nullptr);
        const Vec3 at(150, 0, -150);
        o->transform().setPosition(at);
        o->transform().setEulerAngles({0, yaw, 0});
        o->transform().setLocalScale({4, c.yScale * sY, c.zScale * sY});
        editor->activateTouchSingle(o, false);
        frames(1);
        const float heading = yaw + c.approach;
        const Vec3 dir(std::sin(eng::deg2rad(heading)), 0, std::cos(eng::deg2rad(heading)));
        const float foot = c.foot * c.zScale * sY;
        Skater* s = spawn(at + dir * (foot - 3) + Vec3(0, 0.05f, 0), heading);
        s->skst->ToState(St::IDLE, true);
        frames(2);
        setVel(s, dir * v0);
        char label[96];
        std::snprintf(label, sizeof label, "kind %d, block height %.1f, %.1f m/s, %+.0f deg", c.id, sY, v0,
                      c.approach);
        float stuck = 0;
        bool out = false, inside = false, climbed = false;
        for (int i = 0; i < 60 * 10 && !out && !inside; ++i) {
          world->frame(1 / 60.f);
          const Vec3 p = s->transform().position();
          inside = surfaceAbove(p) > p.y + 0.3f;
          const bool onSlope = st(s) != St::AIR && st(s) != St::OLLIE && s->transform().up().y < 0.97f;
          stuck = (onSlope && speed(s) < 0.3f) ? stuck + 1 / 60.f : 0;
          ASSERT_LT(stuck, 0.5f) << label << ": at rest on the transition at " << p.y << " m";
          // Out: having been up the ramp, rolling level again, back on the flat or on the deck.
          climbed = climbed || p.y > 0.5f;
          const bool level = st(s) != St::AIR && st(s) != St::OLLIE && s->transform().up().y > 0.99f;
          out = climbed && level && speed(s) > 0.3f && (p.y < 0.1f || p.y > c.yScale * sY * 1.5f - 0.3f);
        }
        EXPECT_FALSE(inside) << label << ": inside the ramp";
        EXPECT_TRUE(out) << label << ": did not ride out";
        ++rides;
        eng::GameObject::destroy(s->gameObject());
        DB::instance().Skaters.clear();
        editor->removeJib(o);
        frames(1);
      }
  EXPECT_EQ(rides, 42);
}

// The coping's along-line test takes the line's real direction: a coping turned off the
// world axes accepts a skater moving along it and refuses one moving across it.
TEST_F(RampRideTest, CopingEntryMeasuresAlongTheRealLine) {
  Skater* s = spawn({0, 5, 0});
  settle(s);
  s->setEnabled(false);
  s->Rigi->setUseGravity(false);
  s->skst->ToState(St::IDLE, true);
  ground->setActive(false);  // nothing ahead and below
  frames(1);
  struct Case { float lineHeading, moveOff; bool ok; };
  // moveOff: the horizontal motion's angle off the line, degrees.
  const Case cases[] = {{0, 10, true},   {0, 80, false},  {30, 10, true},  {30, 80, false}, {60, 20, true},
                        {60, 70, false}, {135, 15, true}, {135, 75, false}, {210, 5, true},  {300, 85, false}};
  for (const Case& c : cases) {
    setVel(s, heading(c.lineHeading + c.moveOff) * 4.f);
    const float railRot = c.lineHeading + 90;  // as the volume reports a line: its yaw + 90
    EXPECT_EQ(s->grind->IsGrind(railRot, SkaterGrind::PIPE), c.ok) << "line " << c.lineHeading << " off " << c.moveOff;
  }
}

// Riding up the transition at an angle into the lip grinds the coping, also on a quarter
// pipe turned off the world axes; the grind is scored when the skater rides away.
TEST_F(RampRideTest, RidingUpAtAnAngleGrindsTheCoping) {
  for (float yaw : {0.f, 30.f, 75.f, 210.f}) {
    const Vec3 at(150, 0, -150);
    eng::GameObject* o = quarterPipe(at, yaw);
    const float h = yaw + 45;  // 45 degrees off straight up the ramp
    Skater* s = spawn(at - heading(h) * 5.5f + Vec3(0, 0.05f, 0), h);
    s->skst->ToState(St::IDLE, true);
    frames(2);
    setVel(s, heading(h) * 9.f);
    const float closedBefore = s->score->SumExScore;
    bool ground = false;
    ASSERT_TRUE(until([&] { return s->grind->grindType == SkaterGrind::PIPE && st(s) == St::GRIND; }, 2.5f))
        << "yaw " << yaw;
    EXPECT_NE(s->grind->currentTrick, nullptr);
    if (s->grind->currentTrick) EXPECT_EQ(s->grind->currentTrick->Type, TrickInfo::TrickType::GRIND);
    EXPECT_GT(s->score->CurrentScore, 0) << "yaw " << yaw;
    // Sliding along the coping, at the lip.
    const Vec3 line = heading(yaw + 90);
    EXPECT_GT(std::fabs(glm::dot(s->Rigi->velocity(), line)), 2) << "yaw " << yaw;
    EXPECT_NEAR(s->transform().position().y, 1.5f, 0.15f) << "yaw " << yaw;
    // Dropping back in with the stick ends the grind; the landing scores it.
    s->VecPush = {s->transform().localScale().x > 0 ? -1.f : 1.f, 0};
    ground = until([&] { return s->score->SumExScore > closedBefore; }, 4);
    s->VecPush = {0, 0};
    EXPECT_TRUE(ground) << "yaw " << yaw << ": the grind was not scored";
    eng::GameObject::destroy(s->gameObject());
    DB::instance().Skaters.clear();
    editor->removeJib(o);
    frames(1);
  }
}

// An air that comes down onto the coping catches it.
TEST_F(RampRideTest, AnAirComingDownOntoTheCopingGrindsIt) {
  const float yaw = 30;
  const Vec3 at(150, 0, -150);
  quarterPipe(at, yaw);
  const Vec3 line = heading(yaw + 90);
  const Vec3 lip = at + heading(yaw) * 1.5f + Vec3(0, 1.5f, 0);  // the coping's middle
  Skater* s = spawn(lip - line * 2.f + Vec3(0, 0.8f, 0), yaw + 90);
  s->skst->TrickName = "Ollie";
  s->skst->ToState(St::OLLIE, true);
  setVel(s, line * 4.f);
  ASSERT_TRUE(until([&] { return s->grind->grindType == SkaterGrind::PIPE && st(s) == St::GRIND; }, 1.5f));
  EXPECT_NEAR(s->transform().position().y, 1.5f, 0.15f);
}
