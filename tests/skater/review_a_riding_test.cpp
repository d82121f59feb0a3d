// Riding checks found by riding the park: the wall bounce after steps that end early
// (fall, menu), the air probes meeting things that are not surfaces, and the ride's
// measured numbers (top speed pushing on the flat, height of a full ollie).
#include <cmath>

#include "SkaterFixture.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/UISkate.h"
#include "engine/ui.h"

using St = SkaterState::State;
using eng::Vec3;

class ReviewRidingTest : public SkaterTest {
 protected:
  UIController* uic = nullptr;

  void TearDown() override {
    SkaterTest::TearDown();
    eng::UI::reset();
  }

  // The player's skater with the scene's screens, so the menu is a real menu.
  Skater* playerWithScreens() {
    eng::UI::reset();
    DB::instance().Lang = "en";
    Screens sc;
    Skater* s = ridingOnScreens(sc);
    uic = sc.hub;
    return s;
  }

  // The fastest speed over the next n steps and the lowest forward speed (negative when
  // the skater is thrown backwards).
  std::pair<float, float> watch(Skater* s, int n) {
    float top = 0, lowFwd = 1e9f;
    for (int i = 0; i < n; ++i) {
      frames(1);
      top = std::max(top, speed(s));
      lowFwd = std::min(lowFwd, glm::dot(s->Rigi->velocity(), s->transform().forward()));
    }
    return {top, lowFwd};
  }
};

// A skater that stood still for a while (fallen, in the menu) and rides on must not take
// the speed it had before as a crash into a wall.
TEST_F(ReviewRidingTest, NoWallBounceAfterAFallOrTheMenu) {
  {
    Skater* s = spawn({0, 0, 0});
    settle(s);
    setVel(s, s->transform().forward() * 10.f);
    frames(2);
    s->skst->ToState(St::FALLOVER, true);
    ASSERT_TRUE(until([&] { return st(s) == St::IDLE; }, 4));  // the fall clip's end
    auto [top, lowFwd] = watch(s, 20);
    EXPECT_LT(top, 0.5f) << "thrown after getting up";
    EXPECT_GT(lowFwd, -0.5f);
    s->gameObject()->setActive(false);
  }
  {
    Skater* s = playerWithScreens();
    setVel(s, s->transform().forward() * 9.f);
    frames(3);
    s->ToMenu();
    ASSERT_TRUE(uic->IsMenu());
    seconds(1);
    EXPECT_LT(speed(s), 0.05f);
    uic->OpenSkate();
    ASSERT_FALSE(uic->IsMenu());
    ASSERT_TRUE(until([&] { return st(s) == St::IDLE; }, 1));
    auto [top, lowFwd] = watch(s, 20);
    EXPECT_LT(top, 0.5f) << "thrown when the ride went on";
    EXPECT_GT(lowFwd, -0.5f);
  }
}

// The wall bounce itself still works right after a fall: the speed it compares with is
// the last step's, whatever that step did.
TEST_F(ReviewRidingTest, WallBounceAfterGettingUpStillBounces) {
  box("wall", "Untagged", {0, 1, 4}, {6, 2, 0.4f});
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->skst->ToState(St::FALLOVER, true);
  ASSERT_TRUE(until([&] { return st(s) == St::IDLE; }, 4));
  setVel(s, {0, 0, 8});
  bool bounced = false;
  for (int i = 0; i < 60 && !bounced; ++i) {
    frames(1);
    bounced = s->Rigi->velocity().z < -0.5f;
  }
  EXPECT_TRUE(bounced);
}

namespace {
// A large trigger volume of a tag the air probes do not take for a surface.
eng::GameObject* volume(const std::string& tag, Vec3 pos, Vec3 size) {
  eng::GameObject* go = eng::GameObject::create(tag);
  go->tag = tag;
  go->transform().setPosition(pos);
  eng::ColliderDef d;
  d.type = eng::ShapeType::Box;
  d.size = size;
  d.isTrigger = true;
  go->addComponent<eng::Collider>(d);
  return go;
}
}  // namespace

// In the air a probe that meets something other than a surface (a grind volume, a warp)
// neither straightens the skater as if nothing were ahead nor lines it up with it.
TEST_F(ReviewRidingTest, AirProbesIgnoreThingsThatAreNotSurfaces) {
  ground->setActive(false);
  struct Case { const char* what; bool volumeAhead; bool turns; };
  const Case cases[] = {
      {"nothing ahead: straightens by 0.02 a step", false, true},
      {"a grind volume ahead: keeps the tilt", true, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    eng::GameObject* v = c.volumeAhead ? volume("GrindCollider", {x, 20, 4}, {4, 4, 1}) : nullptr;
    Skater* s = spawn({x, 20, 0});
    x += 20;
    s->Rigi->setUseGravity(false);
    s->skst->ToState(St::AIR, true);
    const eng::Quat tilted = eng::angleAxis(30, eng::kRight);
    s->transform().setRotation(tilted);
    setVel(s, {0, 0, 5});
    s->onAirRotation(5);
    float turned = eng::angleBetween(s->transform().rotation(), tilted);
    if (c.turns) EXPECT_NEAR(turned, 30 * 0.02f, 0.05f) << c.what;
    else EXPECT_LT(turned, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(s->DisHigh, 5) << c.what;
    s->gameObject()->setActive(false);
    if (v) v->setActive(false);
  }
}

// A flip over a grind volume: the short probe down finds the volume, which is not ground,
// so there is no fall check and no look along the velocity either.
TEST_F(ReviewRidingTest, FlipOverAGrindVolumeIsNoTouchdown) {
  ground->setActive(false);
  volume("GrindCollider", {0, 19.5f, 0}, {4, 0.4f, 4});
  box("bank", "Ground", {0, 20, 6}, {4, 4, 1});  // ahead along the velocity
  Skater* s = spawn({0, 20, 0});
  s->Rigi->setUseGravity(false);
  s->skst->ToState(St::OLLIE, true);
  s->spinType = Skater::FRONT;
  s->spinForceFlip = 0;
  s->transform().setRotation(eng::angleAxis(90, eng::kRight));  // tilted beyond 60
  setVel(s, {0, 0, 5});
  s->onAirRotation(3);
  EXPECT_EQ(st(s), St::OLLIE);         // no fall
  EXPECT_FLOAT_EQ(s->DisHigh, 3);      // the height of the ground probe stays
}

// The numbers of the ride on flat ground: holding the stick forward kicks to 6, then to
// 10, and the kicks hold it at 10; a full ollie lifts the body about 1.75 m.
TEST_F(ReviewRidingTest, TopSpeedAndFullOllieHeightOnTheFlat) {
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->VecPush = {0, 1};
  float top = 0;
  for (int i = 0; i < 60 * 8; ++i) {
    frames(1);
    top = std::max(top, speed(s));
  }
  EXPECT_NEAR(top, 10, 0.05f);
  s->VecPush = {0, 0};
  seconds(0.5f);
  ASSERT_TRUE(until([&] { return st(s) == St::IDLE; }, 1));
  float v0 = speed(s);
  EXPECT_GT(v0, 9);
  s->OllieBtnDown();
  EXPECT_NEAR(speed(s), v0 * 1.2f, 0.05f) << "crouch pump below 10";
  seconds(0.3f);
  s->OllieBtnUp();
  float h = 0;
  bool landed = until([&] {
    h = std::max(h, s->transform().position().y);
    return st(s) == St::IDLE;
  }, 3);
  EXPECT_TRUE(landed);
  EXPECT_NEAR(h, 1.75f, 0.1f);
  std::printf("flat ground: top pushing speed %.2f m/s, after the crouch pump %.2f m/s; full ollie %.2f m\n", top,
              v0 * 1.2f, h);
}

// Mid-flip the board's down axis points sideways; the ground probe along it may meet an
// untagged guard wall far off. The flip goes on and the jump still ends on the ground
// (here in a fall: the board comes down upside down).
TEST_F(ReviewRidingTest, FlipFacingAFarWallGoesOnAndEnds) {
  box("wallguard", "Untagged", {0, 10, -60}, {200, 20, 2});
  Skater* s = spawn({0, 0, 0});
  settle(s);
  s->setEnabled(false);
  setVel(s, {0, 0, 0});
  s->transform().setPosition({0, 4, 0});
  s->transform().setRotation(eng::angleAxis(100, eng::kRight));  // down axis towards -z
  s->DisHigh = 3;
  s->skst->ToState(St::OLLIE, true);
  s->spinType = Skater::FRONT;
  s->spinForceFlip = 60;
  s->axisAirRight = eng::kRight;
  s->setEnabled(true);
  const eng::Quat r0 = s->transform().rotation();
  frames(6);
  EXPECT_GT(eng::angleBetween(s->transform().rotation(), r0), 2) << "the flip stopped";
  EXPECT_TRUE(until([&] { return st(s) == St::FALLOVER || st(s) == St::RANDING; }, 3)) << SkaterState::Name(s->skst->state);
}
