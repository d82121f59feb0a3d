#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <memory>
#include <vector>

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"
#include "tests/support/ScratchData.h"

using namespace eng;

namespace {

// A camera with its controller and a skater that is not simulated (IsOtherPeer), so the
// test sets its state and velocity by hand.
struct CameraFixture : ::testing::Test {
  std::unique_ptr<World> world;
  GameObject* camGo = nullptr;
  CameraController* cc = nullptr;
  GameObject* skGo = nullptr;
  Skater* sk = nullptr;
  RigidBody* rb = nullptr;
  SkaterState* st = nullptr;
  SkaterGrind* grind = nullptr;

  void SetUp() override {
    Log::setEcho(false);
    Files::setDataDir(testsupport::processScratchDir("jib_camera_test_"));
    Input::reset();
    world = testsupport::standardWorld();

    camGo = GameObject::create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->addComponent<Camera>();
    cc = camGo->addComponent<CameraController>();

    skGo = GameObject::create("Skater");
    RigidBodyDef def;
    def.useGravity = false;
    def.isKinematic = true;
    rb = skGo->addComponent<RigidBody>(def);
    sk = skGo->addComponent<Skater>();
    st = GameObject::create("body", &skGo->transform())->addComponent<SkaterState>();
    grind = skGo->addComponent<SkaterGrind>();
    sk->skst = st;
    sk->grind = grind;
    sk->Rigi = rb;
    sk->Tra = &skGo->transform();
  }
  void TearDown() override {
    world.reset();
    Input::reset();
  }

  Transform& cam() { return camGo->transform(); }

  // A floor whose top is at height `top`.
  GameObject* addGround(float top, const std::string& name = "ground", const std::string& tag = "Ground") {
    GameObject* g = GameObject::create(name);
    g->tag = tag;
    ColliderDef d;
    d.size = {2000, 1, 2000};
    d.center = {0, top - 0.5f, 0};
    g->addComponent<Collider>(d);
    Physics::get().syncTransforms();
    return g;
  }

  void lookDown(const Vec3& pos) {
    cam().setPosition(pos);
    cam().setEulerAngles({90, 0, 0});
  }
};

TEST_F(CameraFixture, InstanceIsTheLiveControllerAndClearsOnDestroy) {
  EXPECT_EQ(CameraController::instance(), cc);
  GameObject::destroy(camGo);
  world->frame(0.02f);
  EXPECT_EQ(CameraController::instance(), nullptr);
}

TEST_F(CameraFixture, NothingRunsWithoutASkater) {
  cam().setPosition({5, 5, 5});
  for (int i = 0; i < 20; ++i) world->frame(0.02f);
  EXPECT_EQ(cam().position(), Vec3(5, 5, 5));
}

TEST_F(CameraFixture, InitStartsBehindTheRider) {
  // As a park generated at start leaves it: high and pitched down, facing elsewhere.
  cam().setPosition({120, 3, -4});
  cam().setEulerAngles({30, 0, 0});
  skGo->transform().setPosition({120, 0, 0});
  skGo->transform().setEulerAngles({0, 270, 0});
  cc->Init(sk);
  const Vec3 center = sk->GetCenterOfBodyPosition();
  EXPECT_NEAR(glm::distance(cam().position(), center + Vec3{cc->distanceRatio, cc->addHeight, 0}), 0, 1e-4f);
  EXPECT_NEAR(cam().eulerAngles().y, 270, 1e-2f);
  EXPECT_NEAR(cam().eulerAngles().x, cc->addRotVertical, 1e-2f);
  // The first steps of the follow stay close: no swing round.
  st->state = SkaterState::IDLE;
  const Vec3 start = cam().position();
  for (int i = 0; i < 10; ++i) cc->SkateFollow(0.02f);
  EXPECT_LT(glm::distance(cam().position(), start), 0.25f);
  EXPECT_NEAR(cam().eulerAngles().y, 270, 0.5f);
}

TEST_F(CameraFixture, SkateFollowSettlesBehindTheRider) {
  cc->Init(sk);
  st->state = SkaterState::IDLE;
  rb->setVelocity({0, 0, 5});
  cam().setPosition({30, 10, 30});
  for (int i = 0; i < 400; ++i) cc->SkateFollow(0.02f);
  const Vec3 center = sk->GetCenterOfBodyPosition();
  EXPECT_NEAR(cam().eulerAngles().y, 0, 0.5f);
  EXPECT_NEAR(cam().position().x, center.x, 0.05f);
  EXPECT_NEAR(cam().position().z, center.z - cc->distanceRatio, 0.05f);
  EXPECT_NEAR(cam().position().y, center.y + cc->addHeight, 1e-4f);
  // Settled on the riding view's tilt.
  EXPECT_NEAR(cc->addRotVertical, cc->FramingTilt(cc->addHeight), 1e-4f);
  EXPECT_NEAR(eng::wrap180(cam().eulerAngles().x), cc->addRotVertical, 0.05f);
}

TEST_F(CameraFixture, WaitSkateUpdateHoldsTheCameraForOneSecond) {
  cc->Init(sk);
  st->state = SkaterState::IDLE;
  rb->setVelocity({0, 0, 5});
  cc->WaitSkateUpdate = 1;
  cam().setPosition({7, 7, 7});
  // 0.98 s of fixed steps: the camera stays put.
  for (int i = 0; i < 49; ++i) world->frame(0.02f);
  EXPECT_EQ(cam().position(), Vec3(7, 7, 7));
  EXPECT_GT(cc->WaitSkateUpdate, 0);
  for (int i = 0; i < 3; ++i) world->frame(0.02f);
  EXPECT_NE(cam().position(), Vec3(7, 7, 7));
}

TEST_F(CameraFixture, FallingSteeplyAimsTheTiltByTheVerticalSpeed) {
  cc->Init(sk);
  st->state = SkaterState::AIR;
  // Extra tilt over the air's framing: the steeper the drop, the more it looks down.
  struct Case { float ny; float extra; bool lifts; };
  const Case cases[] = {{-0.5f, 0, false}, {-0.75f, 6, true}, {-0.85f, 16, true}, {-0.95f, 26, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ny);
    const float h = std::sqrt(1 - c.ny * c.ny);
    rb->setVelocity(Vec3{0, c.ny, h} * 20.0f);  // speed 20: dn = 1
    cc->addRotVertical = -7;
    cc->SkateFollow(0.02f);
    EXPECT_NEAR(cc->RotOnAir, cc->FramingTilt(cc->addHeight) + c.extra, 1e-4f);
    EXPECT_FLOAT_EQ(cc->addRotVertical, -6.5f);  // eases 0.5 per step towards it
    if (c.lifts) {
      EXPECT_NEAR(glm::length(cc->ZureFor), (c.ny + 0.7f) * -7.0f, 1e-4f);
    } else {
      EXPECT_EQ(cc->ZureFor, Vec3(0));
    }
  }
}

TEST_F(CameraFixture, RailGrindRaisesTheCameraAndShiftsItSideways) {
  cc->Init(sk);
  st->state = SkaterState::GRIND;
  grind->grindType = SkaterGrind::RAIL;
  rb->setVelocity({0, 0, 8});
  const float riding = cc->addHeight, ridingTilt = cc->addRotVertical;
  for (int i = 0; i < 200; ++i) cc->SkateFollow(0.02f);
  EXPECT_GT(cc->addHeight, riding + 0.3f);
  EXPECT_GT(cc->addRotVertical, ridingTilt + 3);
  EXPECT_NEAR(cc->addRotVertical, cc->FramingTilt(cc->addHeight), 1e-4f);
  EXPECT_NEAR(cc->addRightOnGrind, 0.5f, 0.011f);
  // Riding along +z the shift goes to the rider's right (+x).
  EXPECT_GT(cam().position().x, 0.4f);
}

TEST_F(CameraFixture, SteepRampsAndWallsJumpToTheLocatorThenEaseBack) {
  cc->Init(sk);
  st->state = SkaterState::IDLE;
  rb->setVelocity({0, 3, 5});
  skGo->transform().setEulerAngles({45, 0, 0});  // climbing a steep ramp close to it
  sk->DisHigh = 0.2f;
  cam().setPosition({10, 10, 10});
  const Vec3 loc = cc->locator->position();
  const Vec3 center = sk->GetCenterOfBodyPosition();
  cc->SkateFollow(0.02f);
  EXPECT_LT(glm::distance(cam().position(), loc), glm::distance(Vec3(10, 10, 10), loc) - 0.5f);
  EXPECT_FLOAT_EQ(cc->timeInertiaLocator, 0.1f);
  // Swinging round the rider to the locator, never closer to it than either end, and
  // there at last with the locator's rotation.
  const float nearest = std::min(glm::distance(Vec3(10, 10, 10), center), glm::distance(loc, center));
  for (int i = 0; i < 100; ++i) {
    cc->SkateFollow(0.02f);
    ASSERT_GT(glm::distance(cam().position(), center), nearest - 0.05f) << i;
  }
  EXPECT_NEAR(glm::distance(cam().position(), loc), 0, 0.01f);
  EXPECT_LT(eng::angleBetween(cam().rotation(), cc->locator->rotation()), 0.5f);

  // Back on the flat the follow blends in over about 0.9 s, then sits on its target.
  skGo->transform().setEulerAngles({0, 0, 0});
  sk->DisHigh = 0;
  rb->setVelocity({0, 0, 5});
  int steps = 0;
  while (cc->timeInertiaLocator < 1 && steps < 100) {
    cc->SkateFollow(0.02f);
    ++steps;
  }
  EXPECT_NEAR(steps, 45, 1);  // (1 - 0.1) / 0.02, give or take the rounding of the sum
  cc->SkateFollow(0.02f);
  EXPECT_NEAR(glm::distance(cam().position(), cc->nextPos), 0, 1e-5f);

  // Upside down (rolled past 90 degrees) the locator view holds too.
  skGo->transform().setEulerAngles({20, 0, 120});
  cc->SkateFollow(0.02f);
  EXPECT_FLOAT_EQ(cc->timeInertiaLocator, 0.1f);
  EXPECT_TRUE(cc->onTunnel);
}

// A landing that turns the travel round (a fakie out of a quarter pipe, a spin landed
// across): the camera swings after it from a standstill, gathering speed and slowing
// again, never faster than about 270 degrees a second, and ends behind the new travel.
TEST_F(CameraFixture, TheHeadingSwingsRoundSmoothlyWhenTheTravelTurns) {
  cc->Init(sk);
  st->state = SkaterState::IDLE;
  rb->setVelocity({0, 0, 5});
  for (int i = 0; i < 100; ++i) cc->SkateFollow(0.02f);
  ASSERT_NEAR(eng::wrap180(cam().eulerAngles().y), 0, 0.1f);
  for (float turn : {150.0f, -90.0f}) {
    SCOPED_TRACE(turn);
    const float from = cam().eulerAngles().y;
    const float to = from + turn;
    rb->setVelocity(Vec3{std::sin(eng::deg2rad(to)), 0, std::cos(eng::deg2rad(to))} * 5.0f);
    float last = from, lastRate = 0, maxRate = 0, maxChange = 0, firstStep = -1;
    for (int i = 0; i < 150; ++i) {
      cc->SkateFollow(0.02f);
      const float yaw = cam().eulerAngles().y;
      const float rate = std::fabs(eng::deltaAngle(last, yaw));
      if (firstStep < 0) firstStep = rate;
      maxRate = std::max(maxRate, rate);
      maxChange = std::max(maxChange, std::fabs(rate - lastRate));
      last = yaw;
      lastRate = rate;
      // The rider stays straight ahead of the camera all the way round.
      const Vec3 toRider = sk->GetCenterOfBodyPosition() - cam().position();
      ASSERT_GT(glm::dot(glm::normalize(Vec3{toRider.x, 0, toRider.z}), Vec3{cam().forward().x, 0, cam().forward().z} /
                                                                                glm::length(Vec3{cam().forward().x, 0, cam().forward().z})),
                0.999f);
    }
    EXPECT_LT(firstStep, 1.5f);            // no jerk at the start
    EXPECT_LT(maxChange, 1.5f);            // the turn rate changes gradually
    EXPECT_LT(maxRate, 270 * 0.02f * 1.1f);
    EXPECT_GT(maxRate, 2.0f);              // yet it does swing, not crawl
    EXPECT_NEAR(eng::deltaAngle(cam().eulerAngles().y, to), 0, 1.0f);
  }
}

TEST_F(CameraFixture, OnFootTheCameraKeepsItsHeading) {
  cc->Init(sk);
  st->state = SkaterState::RUN;
  skGo->transform().setEulerAngles({0, 90, 0});
  rb->setVelocity({4, 0, 0});
  cam().setPosition({0, 1, -3});
  cam().setEulerAngles({5, 0, 0});
  cc->SkateFollow(0.02f);
  EXPECT_NEAR(cc->velocityAngle, 90, 1e-3f);  // the heading of the rider's forward
  // Eases round towards it, from standing still: a small first step, there in a second.
  const float first = eng::wrap180(cam().eulerAngles().y);
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 5.0f);
  for (int i = 0; i < 50; ++i) cc->SkateFollow(0.02f);
  EXPECT_NEAR(eng::wrap180(cam().eulerAngles().y), 90, 2.0f);
  // Behind the rider, at the follow distance.
  const Vec3 off = cam().position() - sk->GetCenterOfBodyPosition();
  EXPECT_NEAR(std::hypot(off.x, off.z), cc->distanceRatio, 1e-3f);
  EXPECT_LT(off.x, -cc->distanceRatio * 0.95f);
}

TEST_F(CameraFixture, PanStopsAtThePlayArea) {
  cc->Init(sk);
  cc->mode = CameraController::DESIGN;
  struct Case { Vec3 start; float yaw; Vec2 drag; int axis; float bound; };
  const Case cases[] = {
      {{0, 290, 0}, 0, {0, 5000}, 1, 300},      // pointer down the screen: camera rises
      {{0, 10, 0}, 0, {0, -5000}, 1, 0},        // pointer up: camera sinks to the floor
      {{490, 10, 0}, 0, {-5000, 0}, 0, 500},    // pointer left: camera goes right (+x)
      {{-490, 10, 0}, 0, {5000, 0}, 0, -500},
      {{0, 10, 490}, -90, {-5000, 0}, 2, 500},  // facing -x the right axis is +z
      {{0, 10, -490}, -90, {5000, 0}, 2, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    cam().setPosition(c.start);
    cam().setEulerAngles({0, c.yaw, 0});
    Input::setPointer({960, 540}, true);
    cc->SetCameraDrag();
    Input::setPointer(Vec2{960, 540} + c.drag, true);
    cc->DragCameraUpdate();
    EXPECT_FLOAT_EQ(cam().position()[c.axis], c.bound);
    const Vec3 p = cam().position();
    EXPECT_LE(std::fabs(p.x), 500.0f);
    EXPECT_LE(std::fabs(p.z), 500.0f);
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 300.0f);
    EXPECT_GT(cc->EndCameraDrag(), 0.0f);
  }
  EXPECT_EQ(cc->EndCameraDrag(), 0.0f);  // nothing noted any more
}

TEST_F(CameraFixture, PanIsBlockedRightAfterAPinch) {
  cc->Init(sk);
  cc->mode = CameraController::DESIGN;
  cam().setPosition({0, 10, 0});
  cc->bufPinch = 3;
  Input::setPointer({960, 540}, true);
  cc->SetCameraDrag();
  Input::setPointer({960, 900}, true);
  cc->DragCameraUpdate();
  EXPECT_EQ(cam().position(), Vec3(0, 10, 0));
}

TEST_F(CameraFixture, PinchZoomKeepsBetweenFourAndThreeHundred) {
  cc->Init(sk);
  cc->mode = CameraController::DESIGN;
  addGround(0);
  auto pinch = [&](float from, float to) {
    Input::setTouches({{0, {960 - from / 2, 540}, {0, 0}, Input::Touch::Began},
                       {1, {960 + from / 2, 540}, {0, 0}, Input::Touch::Began}});
    cc->DesignUpdate();
    Input::setTouches({{0, {960 - from / 2, 540}, {0, 0}, Input::Touch::Stationary},
                       {1, {960 - from / 2 + to, 540}, {0, 0}, Input::Touch::Moved}});
    cc->DesignUpdate();
    Input::setTouches({});
    cc->DesignUpdate();
  };
  struct Case { float height; float from, to; bool moves; };
  const Case cases[] = {
      {3, 200, 600, false},    // outwards within 4 of the base point
      {310, 600, 200, false},  // inwards beyond 300
      {50, 200, 600, true},    // outwards from 50: closer
      {50, 600, 200, true},    // inwards from 50: farther
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    lookDown({0, c.height, 0});
    pinch(c.from, c.to);
    if (!c.moves) {
      EXPECT_FLOAT_EQ(cam().position().y, c.height);
    } else if (c.to > c.from) {
      EXPECT_LT(cam().position().y, c.height);
      EXPECT_EQ(cc->bufPinch, 19);  // set to 20 on the move, one frame counted since
    } else {
      EXPECT_GT(cam().position().y, c.height);
    }
  }
}

TEST_F(CameraFixture, AutoZoomStepsSevenUntilWithinFiveOfTheTarget) {
  cc->Init(sk);
  cc->mode = CameraController::DESIGN;
  addGround(0);

  lookDown({0, 50, 0});
  cc->SetAutoZoom(40);
  EXPECT_FALSE(cc->flgAutoZoom);

  // From far above and from close by the camera stops inside the band round its target,
  // so a placement's zoom to 40 always ends between 15 and 65 units away.
  struct Case { float start, target, end; };
  const Case cases[] = {
      {100, 60, 58},    // 100, 93, ... 65, 58: within 5 of 60
      {200, 60, 60},    // lands on the target itself
      {65.5f, 60, 58.5f},
      {61, 60, 61},     // within 5 at once: no step at all
      {3, 20, 17},      // too close: backs off 3, 10, 17
      {14.5f, 20, 21.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    lookDown({0, c.start, 0});
    cc->SetAutoZoom(40);
    ASSERT_TRUE(cc->flgAutoZoom);
    EXPECT_FLOAT_EQ(cc->disAutoZoom, c.target);
    std::vector<float> heights{cam().position().y};
    for (int i = 0; i < 50 && cc->flgAutoZoom; ++i) {
      cc->DesignUpdate();
      heights.push_back(cam().position().y);
    }
    EXPECT_FALSE(cc->flgAutoZoom);
    for (size_t i = 1; i + 1 < heights.size(); ++i) EXPECT_NEAR(std::fabs(heights[i] - heights[i - 1]), 7, 1e-3f);
    EXPECT_NEAR(heights.back(), c.end, 1e-3f);
    EXPECT_GT(heights.back(), 15);
    EXPECT_LT(heights.back(), 65);
  }
}

TEST_F(CameraFixture, DesignViewOrbitsTheBasePointBySliders) {
  cc->Init(sk);
  addGround(0);
  skGo->transform().setPosition({0, 0, -30});  // the menu locator sits in front of the skater
  cc->SetMenuPosition();
  cc->SetDesignPosition(100);
  EXPECT_EQ(cc->mode, CameraController::DESIGN);
  EXPECT_TRUE(cc->sliderH->visible && cc->sliderV->visible);
  EXPECT_NEAR(cam().eulerAngles().x, 54, 1e-2f);
  EXPECT_FLOAT_EQ(cc->sliderV->value, 0.6f);
  EXPECT_NEAR(cc->sliderH->value * 180, eng::wrap180(cam().eulerAngles().y), 1e-2f);
  const Vec3 again = cam().position();
  cc->SetDesignPosition(10);  // only on entering the design view
  EXPECT_EQ(cam().position(), again);

  const Vec3 base = cc->BasePoint();
  const float d = glm::distance(cam().position(), base);
  cc->sliderV->onValueChanged(0.8f);
  EXPECT_NEAR(cam().eulerAngles().x, 72, 1e-2f);
  EXPECT_NEAR(glm::distance(cam().position(), base), d, 1e-2f);
  cc->sliderH->onValueChanged(0.5f);
  EXPECT_NEAR(cam().eulerAngles().y, 90, 1e-2f);
  EXPECT_NEAR(glm::distance(cam().position(), base), d, 1e-2f);
  EXPECT_NEAR(cc->GetCamDist(), d, 0.05f);

  cc->PreparePosAddJib();  // looking down steeply already: nothing to do
  EXPECT_NEAR(cam().eulerAngles().x, 72, 1e-2f);
  cam().setPosition({0, 1, 0});
  cam().setEulerAngles({10, 45, 0});
  cc->PreparePosAddJib();
  EXPECT_FLOAT_EQ(cam().position().y, 3);
  EXPECT_NEAR(cam().eulerAngles().x, 30, 1e-2f);
  EXPECT_NEAR(cam().eulerAngles().y, 45, 1e-2f);
  cc->SetMenuPosition();
  EXPECT_FALSE(cc->sliderH->visible || cc->sliderV->visible);
}

TEST_F(CameraFixture, FrontPositionOnTheGroundOrAheadOnAMiss) {
  cc->Init(sk);
  {
    GameObject* g = addGround(0.02f);
    lookDown({12.3f, 10, -4});
    const Vec3 p = cc->GetFrontPosition(false);
    EXPECT_NEAR(p.x, 12.3f, 1e-3f);
    EXPECT_EQ(p.y, 0);
    EXPECT_NEAR(p.z, -4, 1e-3f);
    g->name = "wallguard";  // the ground's guard wall never takes an object
    const Vec3 q = cc->GetFrontPosition(false);
    EXPECT_NEAR(q.y, 10 - 30, 1e-3f);
    GameObject::destroy(g);
    world->frame(0.001f);
  }
  cam().setPosition({1, 2, 3});
  cam().setEulerAngles({0, 0, 0});
  const Vec3 ahead = cc->GetFrontPosition(false);
  EXPECT_NEAR(ahead.x, 1, 1e-4f);
  EXPECT_NEAR(ahead.y, 2, 1e-4f);
  EXPECT_NEAR(ahead.z, 33, 1e-4f);
}

TEST_F(CameraFixture, FrontPositionForAWarpSlidesPastObjects) {
  cc->Init(sk);
  addGround(0);
  GameObject* jib = GameObject::create("001_002");
  jib->tag = "Jib";
  ColliderDef d;
  d.size = {4, 2, 4};
  d.center = {0, 1, 0};
  jib->addComponent<Collider>(d);
  Physics::get().syncTransforms();
  lookDown({0, 10, 0});
  // An object takes the floor point below it...
  EXPECT_NEAR(glm::length(cc->GetFrontPosition(false)), 0, 1e-4f);
  // ...but a warp moves the camera right one unit at a time until the ray clears the box.
  const Vec3 p = cc->GetFrontPosition(true);
  EXPECT_GE(p.x, 2);
  EXPECT_EQ(p.y, 0);
  EXPECT_NEAR(cam().position().x, p.x, 1e-4f);
}

TEST_F(CameraFixture, FrontPositionForAWarpClearsEveryPartOfAnObject) {
  cc->Init(sk);
  addGround(0);
  // Park objects whose tagged root is not what the ray meets first: a rail whose bar is
  // a child part, and a box with a grind volume along its top.
  struct Case { const char* what; bool rootCollider; const char* partTag; bool partTrigger; };
  const Case cases[] = {{"rail bar", false, "JibRail", false}, {"grind volume on a box", true, "GrindCollider", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* jib = GameObject::create("003_025");
    jib->tag = "Jib";
    ColliderDef d;
    d.size = {4, 2, 4};
    d.center = {0, 1, 0};
    if (c.rootCollider) jib->addComponent<Collider>(d);
    GameObject* part = GameObject::create("col", &jib->transform());
    part->tag = c.partTag;
    ColliderDef pd;
    pd.size = {4, 0.4f, 4};
    pd.center = {0, 2.2f, 0};
    pd.isTrigger = c.partTrigger;
    part->addComponent<Collider>(pd);
    Physics::get().syncTransforms();
    lookDown({0, 10, 0});
    const Vec3 p = cc->GetFrontPosition(true);
    EXPECT_GE(p.x, 2);  // slid off the object's far side
    EXPECT_LE(p.x, 3.01f);
    EXPECT_EQ(p.y, 0);
    GameObject::destroy(jib);
    world->frame(0.001f);
  }
}

TEST_F(CameraFixture, FrontPositionThroughTheGuardWallIsNotOnTheFloor) {
  cc->Init(sk);
  GameObject* g = addGround(0);
  // The floor's guard wall is an untagged part of the floor, as in the park.
  GameObject* wall = GameObject::create("wallguard", &g->transform());
  ColliderDef wd;
  wd.size = {2, 20, 200};
  wd.center = {10, 10, 0};
  wall->addComponent<Collider>(wd);
  Physics::get().syncTransforms();
  cam().setPosition({0, 3, 0});
  cam().setEulerAngles({10, 90, 0});  // towards +x, the floor met beyond the wall
  const Vec3 p = cc->GetFrontPosition(false);
  const Vec3 ahead = cam().position() + cam().forward() * 30.0f;
  EXPECT_NEAR(glm::distance(p, ahead), 0, 1e-4f);
  // Without the wall the floor point is taken.
  GameObject::destroy(wall);
  world->frame(0.001f);
  const Vec3 q = cc->GetFrontPosition(false);
  EXPECT_EQ(q.y, 0);
  EXPECT_GT(q.x, 11);
}

TEST_F(CameraFixture, PresetViewsSetTheirModes) {
  cc->Init(sk);
  cc->SetMenuPosition();
  EXPECT_EQ(cc->mode, CameraController::TABTOP);
  EXPECT_NEAR(glm::distance(cam().position(), cc->menuLocator->position() + cc->menuLocator->right() * 0.4f), 0, 1e-4f);
  cc->SetTabTrickPosition();
  EXPECT_EQ(cc->mode, CameraController::TABTRICK);
  EXPECT_NEAR(cam().eulerAngles().x, 9, 1e-2f);
  cc->SetTabParkPosition();
  EXPECT_EQ(cc->mode, CameraController::TABPARK);
  EXPECT_NEAR(cam().eulerAngles().x, 330, 1e-2f);
  cc->SetGachaPosition();
  EXPECT_EQ(cc->mode, CameraController::GACHA);
  EXPECT_FLOAT_EQ(cc->OnGachaEnterSec, 3);
  cc->SetSkatePosition();
  EXPECT_EQ(cc->mode, CameraController::SKATE);
}

TEST_F(CameraFixture, PresetViewsStandWhereTheMenuLocatorSays) {
  cc->Init(sk);
  skGo->transform().setPosition({5, 0, 7});
  skGo->transform().setEulerAngles({0, 40, 0});
  cc->SetMenuPosition();
  const Vec3 m = cc->menuLocator->position();
  const Vec3 r = cc->menuLocator->right(), u = cc->menuLocator->up(), f = cc->menuLocator->forward();
  EXPECT_EQ(cc->posMenuLocator, m);
  EXPECT_NEAR(glm::length(cam().rotation() * kForward - f), 0, 1e-4f);  // the locator's rotation

  cc->SetTabTrickPosition();
  const Vec3 trickStart = m + u * 0.5f - f * 1.4f;
  EXPECT_NEAR(glm::distance(cam().position(), trickStart + cam().right() * 2.0f), 0, 1e-4f);
  const Vec3 toSkater = skGo->transform().position() - trickStart;
  EXPECT_NEAR(eng::deltaAngle(cam().eulerAngles().y, eng::rad2deg(std::atan2(toSkater.x, toSkater.z))), 0, 1e-2f);
  EXPECT_NEAR(cam().eulerAngles().x, 9, 1e-2f);

  cc->SetTabParkPosition();
  EXPECT_NEAR(glm::distance(cam().position(), m + r * 1.58f + u * 0.5f - f * 1.4f), 0, 1e-4f);

  // The wear views use the locator as it was when the menu opened, even after the
  // skater has been turned on the turntable.
  skGo->transform().setEulerAngles({0, 100, 0});
  struct Case { const char* view; std::function<void(CameraController&)> op; float right, up, forward; };
  const Case wear[] = {{"heads", [](CameraController& c) { c.SetWearHeads(); }, 0.3f, 0.6f, 1.1f},
                       {"tops", [](CameraController& c) { c.SetWearTops(); }, 0.45f, 0.2f, 0.8f},
                       {"pants", [](CameraController& c) { c.SetWearPants(); }, 0.45f, -0.25f, 0.8f},
                       {"decks", [](CameraController& c) { c.SetWearDecks(); }, 0.1f, -0.4f, 0.8f}};
  for (const Case& c : wear) {
    SCOPED_TRACE(c.view);
    cc->mode = CameraController::TABTOP;
    c.op(*cc);
    EXPECT_EQ(cc->mode, CameraController::TABTOP);  // the mode is left alone
    EXPECT_NEAR(glm::distance(cam().position(), m + r * c.right + u * c.up + f * c.forward), 0, 1e-4f);
  }
}

TEST_F(CameraFixture, CaptureFacePositionsByBody) {
  cc->Init(sk);
  skGo->transform().setEulerAngles({0, 40, 0});
  cc->SetMenuPosition();
  skGo->transform().setEulerAngles({0, 70, 0});  // turned on the turntable meanwhile
  for (int body : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(body);
    cam().setPosition({1, 2, 3});
    cam().setEulerAngles({20, 30, 0});
    const Vec3 camF = cam().forward();
    cc->SetCaptureFacePosition(body);
    EXPECT_NEAR(skGo->transform().eulerAngles().y, 40, 1e-3f);  // turned back first
    const Vec3 m = cc->menuLocator->position(), r = cc->menuLocator->right();
    Vec3 want;
    switch (body) {
      case 1: want = m + kUp * 0.3f - r * 0.06f; break;
      case 2: want = m - camF - r * 0.08f; break;
      case 4: want = m - camF * 1.2f + kUp * 0.5f; break;
      default: want = m + kUp * 0.37f - r * 0.05f; break;
    }
    EXPECT_NEAR(glm::distance(cam().position(), want), 0, 1e-4f);
    EXPECT_NEAR(eng::wrap180(cam().eulerAngles().x), 0, 1e-3f);
    EXPECT_NEAR(cam().eulerAngles().y, 30, 1e-3f);
  }
}

TEST_F(CameraFixture, SideShiftFollowsStanceAndNollie) {
  cc->Init(sk);
  st->state = SkaterState::IDLE;
  rb->setVelocity({0, 0, 6});  // along +z: the rider's right is +x
  struct Case { bool grinding, switched, nollie; float sign; };
  const Case cases[] = {
      {true, false, false, 1}, {true, true, false, -1},  {true, false, true, 1},  {true, true, true, -1},
      {false, false, false, 1}, {false, true, true, 1}, {false, false, true, -1}, {false, true, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.grinding << c.switched << c.nollie);
    if (c.grinding) st->state = SkaterState::GRIND;
    else st->state = SkaterState::IDLE;
    grind->grindType = c.grinding ? SkaterGrind::RAIL : SkaterGrind::NONE;
    skGo->transform().setLocalScale({c.switched ? -1.0f : 1.0f, 1, 1});
    sk->IsNollie = c.nollie;
    cc->addRightOnGrind = 0.3f;
    cc->timeInertiaLocator = 1;
    cam().setRotation(eng::fromEuler(cc->addRotVertical, 0, 0));
    cc->SkateFollow(0.02f);
    const float grown = c.grinding ? 0.3f + 0.02f * 0.5f : 0.3f - 0.02f * 0.25f;
    EXPECT_NEAR(cc->addRightOnGrind, grown, 1e-5f);
    // The shift eases in (and across, when the side changes), never jumps.
    const Vec3 center = sk->GetCenterOfBodyPosition();
    const float first = cam().position().x - center.x;
    for (int i = 0; i < 60; ++i) {
      cc->addRightOnGrind = 0.3f;
      cc->SkateFollow(0.02f);
    }
    const float settled = cam().position().x - center.x;
    EXPECT_LT(std::fabs(first - settled), 0.6f);
    EXPECT_NEAR(settled, c.sign * cc->addRightOnGrind, 0.02f);
  }
}

TEST_F(CameraFixture, CaptureFaceWithAnUnknownBodyOnlyLevelsThePitch) {
  cc->Init(sk);
  cam().setPosition({3, 4, 5});
  cam().setEulerAngles({25, 40, 0});
  cc->SetCaptureFacePosition(7);
  EXPECT_EQ(cam().position(), Vec3(3, 4, 5));
  EXPECT_NEAR(eng::wrap180(cam().eulerAngles().x), 0, 1e-3f);
  EXPECT_NEAR(cam().eulerAngles().y, 40, 1e-3f);
  cc->SetCaptureFacePosition(4);
  EXPECT_NE(cam().position(), Vec3(3, 4, 5));
}

TEST_F(CameraFixture, MenuDragTurnsTheSkaterOnTheSpot) {
  cc->Init(sk);
  skGo->transform().setEulerAngles({0, 30, 0});
  cc->SetMenuPosition();
  EXPECT_FLOAT_EQ(cc->defRotSkaterY, 30);
  Input::setPointer({900, 500}, true);
  cc->MenuTurntable();  // first frame notes the start
  Input::setPointer({950, 500}, true);
  cc->MenuTurntable();
  EXPECT_NEAR(cc->addRotX, 10, 1e-4f);  // 50 pixels / (1 x 5)
  EXPECT_NEAR(skGo->transform().eulerAngles().y, 20, 1e-3f);
  Input::setPointer({950, 500}, false);
  cc->MenuTurntable();
  EXPECT_EQ(cc->addRotX, 0);
  EXPECT_NEAR(cc->curRotSkaterY, 20, 1e-3f);
  // A held stick or a press on a control does not turn the skater.
  Input::setAxis("Horizontal", 1);
  Input::setPointer({900, 500}, true);
  cc->MenuTurntable();
  Input::setPointer({1000, 500}, true);
  cc->MenuTurntable();
  EXPECT_NEAR(skGo->transform().eulerAngles().y, 20, 1e-3f);
  Input::setAxis("Horizontal", 0);
  Input::setPointer({1000, 500}, false);
  cc->MenuTurntable();
  // Back from the capture view the skater faces as it did when the menu opened.
  cc->SetCaptureFacePosition(0);
  EXPECT_NEAR(skGo->transform().eulerAngles().y, 30, 1e-3f);
}

TEST_F(CameraFixture, SkateDragOrbitsUntilReleased) {
  cc->Init(sk);
  Input::setPointer({960, 540}, true);
  cc->SkateDrag();
  Input::setPointer({1000, 500}, true);  // right and up
  cc->SkateDrag();
  EXPECT_NEAR(cc->addRotDrag.x, 2, 1e-4f);  // 40 px / 20
  EXPECT_NEAR(cc->addRotDrag.y, 2, 1e-4f);
  Input::setPointer({1000, 500}, false);
  cc->SkateDrag();
  EXPECT_EQ(cc->addRotDrag, Vec3(0));
  EXPECT_EQ(cc->startPos, Vec3(0));
}

TEST_F(CameraFixture, GachaCirclesForThreeSecondsThenHolds) {
  cc->Init(sk);
  st->Sk = sk;
  cc->SetGachaPosition();
  const Vec3 target = skGo->transform().position() + Vec3{0, 1, 0} + skGo->transform().right();
  std::vector<Vec3> path;
  for (int i = 0; i < 151; ++i) {  // 3 s of 0.02 s steps, plus the rounding of the sum
    cc->GachaStep(0.02f);
    path.push_back(cam().position());
    const Vec3 dir = glm::normalize(target - cam().position());
    ASSERT_NEAR(glm::dot(cam().forward(), dir), 1, 1e-3f);
  }
  EXPECT_LE(cc->OnGachaEnterSec, 0);
  // It went round the skater at 50 degrees a second, keeping its distance.
  const Vec3 sp = skGo->transform().position();
  EXPECT_GT(glm::distance(path.front(), path.back()), 1);
  EXPECT_NEAR(glm::distance(path.front(), sp), glm::distance(path.back(), sp), 1e-2f);
  const Vec3 held = cam().position();
  cc->GachaStep(0.02f);
  EXPECT_NEAR(glm::distance(cam().position(), held), 0, 1e-4f);
  // Mirrored by the circle: the switch-stance locator is the front one turned round.
  const Vec3 a = cc->gachaLocator->localPosition(), b = cc->gachaNLocator->localPosition();
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.z, -b.z, 1e-4f);
}

TEST_F(CameraFixture, BattlePauseLooksAtTheLobby) {
  cc->Init(sk);
  cc->mode = CameraController::BATTLEPAUSE;
  world->frame(0.02f);
  EXPECT_NEAR(glm::distance(cam().position(), Vec3(-72, 5, 64)), 0, 1e-4f);
  const Vec3 dir = glm::normalize(Vec3(-71, 0, 71) - Vec3(-72, 5, 64));
  EXPECT_NEAR(glm::dot(cam().forward(), dir), 1, 1e-4f);
}

}  // namespace
