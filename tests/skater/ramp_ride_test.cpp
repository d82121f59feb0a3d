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
  const float blockHeights[] = {1, 2.5f, 3};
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
  EXPECT_EQ(rides, 63);
}
