// The riding camera with a real skater: where the rider and the line ahead land in a
// 16:9 picture at rest, at speed, through carves, a spin, a drop, a quarter pipe and a
// grind, and how smoothly the camera moves when the rider lands.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "camera/CameraController.h"
#include "engine/graphics.h"
#include "park/ParkEditor.h"
#include "tests/skater/SkaterFixture.h"

using St = SkaterState::State;
using eng::Vec3;

namespace {

Vec3 heading(float deg) { return {std::sin(eng::deg2rad(deg)), 0, std::cos(eng::deg2rad(deg))}; }

// A point in the picture: x and y as fractions of its width and height (y down), z the
// depth in front of the camera.
struct Spot {
  float x, y, depth;
  bool inside(float margin = 0) const {
    return depth > 0 && x > margin && x < 1 - margin && y > margin && y < 1 - margin;
  }
};

}  // namespace

class FramingTest : public SkaterTest {
 protected:
  eng::Camera* camera = nullptr;
  CameraController* cc = nullptr;
  Skater* rider = nullptr;

  void SetUp() override {
    SkaterTest::SetUp();
    eng::GameObject* go = eng::GameObject::create("Main Camera");
    go->tag = "MainCamera";
    camera = go->addComponent<eng::Camera>();
    cc = go->addComponent<CameraController>();
  }

  // The player's skater at `at` facing `deg`, settled, with the camera following it.
  Skater* ride(Vec3 at, float deg) {
    rider = spawn(at, deg);
    settle(rider);
    face(rider, deg);
    cc->Init(rider);
    return rider;
  }

  Spot onScreen(const Vec3& p) const {
    const eng::Vec4 eye = camera->view() * eng::Vec4(p, 1);
    const eng::Vec4 clip = camera->projection(16.0f / 9.0f) * eye;
    const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    return {(clip.x / w + 1) / 2, (1 - clip.y / w) / 2, eye.z};
  }
  Spot body() const { return onScreen(rider->GetCenterOfBodyPosition()); }
  Spot feet() const { return onScreen(rider->transform().position()); }
  Spot head() const { return onScreen(rider->transform().position() + rider->transform().up() * 1.75f); }
  eng::Transform& cam() const { return cc->transform(); }

  // Runs physics step by physics step (frames of exactly one step) until the rider has
  // landed (back on the ground after an air) and `after` seconds more, or `maxSeconds`;
  // calls check after each step. True when it landed.
  static constexpr float kStep = 0.02f;
  template <class F>
  bool throughLanding(float after, float maxSeconds, F check) {
    bool wasUp = false, landed = false;
    float since = 0;
    for (int i = 0; i < int(maxSeconds / kStep) && since < after; ++i) {
      world->frame(kStep);
      const bool up = st(rider) == St::OLLIE || st(rider) == St::AIR;
      wasUp = wasUp || up;
      if (wasUp && !up) landed = true;
      if (landed) since += kStep;
      check(landed);
    }
    return landed;
  }
};

// At rest and at any speed the rider stands in the lower third, small enough to leave the
// park in view, and the floor 30 m ahead shows in the upper half of the picture.
TEST_F(FramingTest, RiderInTheLowerThirdWithTheLineAheadInView) {
  for (float v : {0.0f, 6.0f, 12.0f, 20.0f}) {
    SCOPED_TRACE(v);
    TearDown();
    SetUp();
    ride({0, 0, -150}, 0);
    setVel(rider, heading(0) * v);
    seconds(1.5f);
    ASSERT_EQ(st(rider), St::IDLE);
    const Spot b = body(), f = feet(), h = head();
    EXPECT_GT(b.y, 2.0f / 3) << "body centre above the lower third";
    EXPECT_LT(b.y, 0.85f);
    EXPECT_NEAR(b.x, 0.5f, 0.02f);
    EXPECT_TRUE(f.inside(0.03f)) << f.y;
    EXPECT_TRUE(h.inside(0.03f)) << h.y;
    // Readable, yet not filling the middle of the picture.
    EXPECT_GT(f.y - h.y, 0.15f);
    EXPECT_LT(f.y - h.y, 0.35f);
    const Vec3 p = rider->transform().position();
    const Spot ahead = onScreen(Vec3{p.x, 0, p.z} + heading(0) * 30.0f);
    EXPECT_TRUE(ahead.inside());
    EXPECT_LT(ahead.y, 0.5f);
    EXPECT_LT(ahead.y, h.y) << "the rider hides the line ahead";
  }
}

// Carving hard at speed the heading trails the turn, but the rider never drifts out of
// the picture's middle: the camera stands behind along its own heading.
TEST_F(FramingTest, FastCarvesKeepTheRiderInFrame) {
  ride({0, 0, -100}, 0);
  setVel(rider, heading(0) * 16.0f);
  float worstX = 0, worstY = 0;
  for (int i = 0; i < 5 * 60; ++i) {
    rider->VecPush = {(i / 60) % 2 ? -1.0f : 1.0f, 0};
    world->frame(1 / 60.f);
    const Spot b = body();
    ASSERT_TRUE(b.inside(0.1f)) << "frame " << i;
    worstX = std::max(worstX, std::fabs(b.x - 0.5f));
    worstY = std::max(worstY, std::fabs(b.y - 0.72f));
  }
  EXPECT_LT(worstX, 0.05f);
  EXPECT_LT(worstY, 0.1f);
}

// Spins landed at walking pace, from a roll and at speed: the rider stays in the picture
// through the air and the landing, the camera never whips round, and it settles behind
// the travel with the rider back in the lower third.
TEST_F(FramingTest, SpinLandedSlowlySwingsTheCameraRoundSmoothly) {
  struct Case { const char* what; float speed; eng::Vec2 stick; };
  const Case cases[] = {{"spin right at walking pace", 1.5f, {1, 0}},
                        {"spin left from a roll", 5, {-1, 0}},
                        {"spin right at speed", 10, {1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ride({0, 0, -100}, 0);
    setVel(rider, heading(0) * c.speed);
    frames(2);
    rider->VecOllie = c.stick;
    rider->TimeOllieBtn = 1;
    rider->OllieBtnUp();
    ASSERT_EQ(st(rider), St::OLLIE);
    float lastYaw = cam().eulerAngles().y, maxTurn = 0, turned = 0;
    const float startYaw = lastYaw;
    const bool landed = throughLanding(2.0f, 5.0f, [&](bool) {
      ASSERT_TRUE(body().inside(0.05f)) << body().x << " " << body().y;
      const float yaw = cam().eulerAngles().y;
      maxTurn = std::max(maxTurn, std::fabs(eng::deltaAngle(lastYaw, yaw)));
      turned = std::max(turned, std::fabs(eng::deltaAngle(startYaw, yaw)));
      lastYaw = yaw;
    });
    ASSERT_TRUE(landed);
    // At most about 270 degrees a second, as a rider turning the head would.
    EXPECT_LT(maxTurn, 300.0f * kStep) << "turned " << turned;
    // Two seconds after the landing the camera looks along the travel again.
    const Vec3 v = rider->Rigi->velocity();
    const float travel = eng::magnitude(Vec3{v.x, 0, v.z}) > 0.1f ? eng::rad2deg(std::atan2(v.x, v.z))
                                                                 : eng::rad2deg(std::atan2(rider->transform().forward().x,
                                                                                           rider->transform().forward().z));
    EXPECT_LT(std::fabs(eng::deltaAngle(cam().eulerAngles().y, travel)), 10.0f);
    EXPECT_GT(body().y, 2.0f / 3);
  }
}

// Rolling off a high deck at speed: the camera tilts down towards the landing, keeps the
// rider in the picture through the fall, and on touching down neither jumps nor stops
// dead with the rider: its height and tilt ease into the riding view.
TEST_F(FramingTest, DropAndLandingWithoutAJump) {
  const float deckTop = 6;
  box("deck", "Ground", {0, deckTop / 2, -140}, {20, deckTop, 20});
  ride({0, deckTop, -140}, 0);
  setVel(rider, heading(0) * 10.0f);
  Vec3 lastCam = cam().position();
  float lastCamVy = 0, lastRiderVy = 0, lastPitch = eng::wrap180(cam().eulerAngles().x);
  float maxCamDv = 0, maxRiderDv = 0, maxStep = 0, maxPitchStep = 0, maxFall = 0;
  bool fell = false;
  const bool landed = throughLanding(1.5f, 6.0f, [&](bool hasLanded) {
    const Spot b = body();
    ASSERT_TRUE(b.inside(0.05f)) << b.x << " " << b.y;
    const Vec3 c = cam().position();
    const float camVy = (c.y - lastCam.y) / kStep, riderVy = rider->Rigi->velocity().y;
    const float pitch = eng::wrap180(cam().eulerAngles().x);
    maxFall = std::max(maxFall, -riderVy);
    fell = fell || rider->transform().position().y < 1;
    if (fell) {
      maxCamDv = std::max(maxCamDv, std::fabs(camVy - lastCamVy));
      maxRiderDv = std::max(maxRiderDv, std::fabs(riderVy - lastRiderVy));
      maxStep = std::max(maxStep, glm::distance(c, lastCam));
      if (hasLanded) maxPitchStep = std::max(maxPitchStep, std::fabs(pitch - lastPitch));
    }
    lastCam = c;
    lastCamVy = camVy;
    lastRiderVy = riderVy;
    lastPitch = pitch;
  });
  ASSERT_TRUE(landed);
  ASSERT_GT(maxFall, 9.0f);
  // The rider stops falling at once; the camera's vertical speed changes far less a frame.
  EXPECT_GT(maxRiderDv, 8.0f);
  EXPECT_LT(maxCamDv, maxRiderDv * 0.5f);
  // No frame moves the camera farther than the rider's fall speed carries it.
  EXPECT_LT(maxStep, maxFall * kStep * 1.3f);
  EXPECT_LT(maxPitchStep, 1.0f);
  // Settled in the riding view again.
  EXPECT_GT(body().y, 2.0f / 3);
}

// Riding a grind: the camera rises to look down along the bar, the rider still in the
// lower part of the picture and the bar ahead in view above it.
TEST_F(FramingTest, GrindShowsTheBarAhead) {
  rail({0, 0, 6}, 16, SkaterGrind::RAIL, 0, false);
  const float angle = 20;
  ride(Vec3(0, 0, 6) - heading(angle) * 2.5f, angle);
  face(rider, angle);
  setVel(rider, heading(angle) * 4.0f);
  ASSERT_TRUE(until([&] { return st(rider) == St::GRIND; }, 1.5f));
  const float before = cam().position().y;
  seconds(1.2f);
  ASSERT_EQ(st(rider), St::GRIND);
  EXPECT_GT(cam().position().y, before + 0.3f);
  const Spot b = body();
  EXPECT_GT(b.y, 0.6f);
  EXPECT_TRUE(b.inside(0.05f));
  const Vec3 p = rider->transform().position();
  const Spot bar = onScreen(Vec3{0, 0, p.z + 5});
  EXPECT_TRUE(bar.inside());
  EXPECT_LT(bar.y, feet().y - 0.1f);
}

// Up a quarter pipe, into the air over it and back down the transition (where the
// camera takes the locator's view): the rider is in the picture at every frame and the
// camera never sinks into the ground.
TEST_F(FramingTest, QuarterPipeUpAndBackDownKeepsTheRiderInFrame) {
  eng::GameObject* go = eng::GameObject::create("ParkEditor");
  ParkEditor* editor = go->addComponent<ParkEditor>();
  editor->Init();
  for (eng::GameObject* o : world->allObjects())
    if (o->tag == "Ground" && o != ground) o->setActive(false);
  frames(1);
  const float yaw = 30;
  const Vec3 at(150, 0, -150);
  eng::GameObject* qp = editor->AppearJib(9, false);
  ASSERT_NE(qp, nullptr);
  qp->transform().setPosition(at);
  qp->transform().setEulerAngles({0, yaw, 0});
  qp->transform().setLocalScale({8, 1.5f, 2});
  editor->activateTouchSingle(qp, false);
  frames(1);
  for (float v0 : {7.0f, 11.0f}) {
    SCOPED_TRACE(v0);
    ride(at + heading(yaw) * -9.0f + Vec3(0, 0.05f, 0), yaw);
    setVel(rider, heading(yaw) * v0);
    bool climbed = false, back = false;
    float lowestCam = 1e9f;
    for (int i = 0; i < 8 * 60 && !back; ++i) {
      world->frame(1 / 60.f);
      const Spot b = body();
      ASSERT_TRUE(b.inside(0.03f)) << "frame " << i << ": " << b.x << " " << b.y << " " << b.depth;
      lowestCam = std::min(lowestCam, cam().position().y);
      const Vec3 p = rider->transform().position();
      climbed = climbed || p.y > 1.5f;
      back = climbed && p.y < 0.05f && rider->transform().up().y > 0.99f;
    }
    EXPECT_TRUE(climbed);
    EXPECT_TRUE(back);
    EXPECT_GT(lowestCam, 1.0f);
    seconds(1.5f);
    EXPECT_GT(body().y, 0.6f);
    cc->skater = nullptr;
    eng::GameObject::destroy(rider->gameObject());
    DB::instance().Skaters.clear();
    frames(1);
  }
}
