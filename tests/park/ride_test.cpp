// The real skater on the park's own templates: it rides up a bank, airs off a quarter
// pipe, is stopped by a block and grinds a flat bar.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ParkFixture.h"
#include "skater/GrindCol.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"
#include "skater/SkaterTemplate.h"

using eng::GameObject;
using eng::Vec3;
using St = SkaterState::State;

namespace {

struct RideTest : ParkTest {
  void SetUp() override {
    ParkTest::SetUp();
    skatertemplate::registerAll();
  }
  Skater* spawn(Vec3 pos, float heading) {
    GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
    EXPECT_TRUE(go);
    go->transform().setPosition(pos);
    auto* s = go->getComponent<Skater>();
    DB::instance().Skaters.push_back(s);
    s->SetMySkater();
    s->yy = heading;
    s->transform().setRotation(eng::angleAxis(heading, eng::kUp));
    s->skst->ToState(St::IDLE, true);
    step(60);
    return s;
  }
  GameObject* put(int idp, Vec3 pos, float heading, Vec3 scale = Vec3{1}) {
    GameObject* o = ed->AppearJib(idp, false);
    o->transform().setPosition(pos);
    o->transform().setEulerAngles({0, heading, 0});
    o->transform().setLocalScale(scale);
    return o;
  }
  static int st(Skater* s) { return s->skst ? static_cast<int>(s->skst->state) : -1; }
  static Vec3 dir(float deg) { return {std::sin(eng::deg2rad(deg)), 0, std::cos(eng::deg2rad(deg))}; }
};

}  // namespace

TEST_F(RideTest, RidesUpABank) {
  put(5, {0, 0, 10}, 0);  // rises towards +z, top edge at z 12
  Skater* s = spawn({0, 0, 0}, 0);
  s->Rigi->setVelocity({0, 0, 6});
  float top = 0;
  const float z0 = 10 + 2.0f - 1.5f / std::tan(eng::deg2rad(20.5f));  // foot of the slope
  for (int k = 0; k < 300; ++k) {
    step();
    Vec3 p = s->transform().position();
    top = std::max(top, p.y);
    // On the slope it rides the surface: never below it.
    if (p.z > z0 + 0.3f && p.z < 11.7f) { EXPECT_GT(p.y, (p.z - z0) * std::tan(eng::deg2rad(20.5f)) - 0.15f) << p.z; }
  }
  EXPECT_GT(top, 1.0f);  // well up the slope (its top edge is at 1.5)
}

TEST_F(RideTest, AirsOffAQuarterPipeAndComesBack) {
  put(9, {0, 0, 12}, 0);  // lip at z 13.5, height 2
  Skater* s = spawn({0, 0, 0}, 0);
  s->Rigi->setVelocity({0, 0, 11});
  float top = 0;
  bool air = false;
  for (int k = 0; k < 300; ++k) {
    step();
    top = std::max(top, s->transform().position().y);
    if (st(s) == int(St::AIR) || st(s) == int(St::OLLIE)) air = true;
  }
  EXPECT_GT(top, 2.2f);
  EXPECT_TRUE(air);
  EXPECT_LT(s->transform().position().z, 14.5f);  // came back in front of the deck
  EXPECT_LT(s->transform().position().y, 1.0f);
}

TEST_F(RideTest, IsStoppedByABlock) {
  put(2, {0, 0, 14}, 0);  // face at z 8
  Skater* s = spawn({0, 0, 0}, 0);
  s->Rigi->setVelocity({0, 0, 8});
  for (int k = 0; k < 120; ++k) {
    step();
    EXPECT_LT(s->transform().position().z, 8.0f);
  }
}

TEST_F(RideTest, GrindsAFlatBar) {
  put(35, {0, 0, 6}, 0);  // along z, bar at 0.5
  // The bar is 0.5 high: ollie on the way in, at a few distances, until one lands on it.
  bool grinding = false;
  for (int delay : {0, 4, 8, 12, 16}) {
    Vec3 start = Vec3(0, 0, 6) - dir(20) * 4.0f;
    Skater* s = spawn(start, 20);
    s->Rigi->setVelocity(dir(20) * 5.0f);
    step(delay);
    s->OllieBtnDown();
    step(2);
    s->OllieBtnUp();
    for (int k = 0; k < 90 && !grinding; ++k) {
      step();
      grinding = st(s) == int(St::GRIND);
    }
    if (grinding) {
      EXPECT_NEAR(s->transform().position().x, 0, 0.1f);
      EXPECT_EQ(s->grind->grindType, SkaterGrind::RAIL);
      break;
    }
    GameObject::destroy(s->gameObject());
    DB::instance().Skaters.clear();
    step();
  }
  EXPECT_TRUE(grinding);
}
