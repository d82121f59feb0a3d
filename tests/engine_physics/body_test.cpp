// Rigid body motion against hand-computed numbers: forces, impulses, drag, gravity,
// kinematic and frozen rotation, resting, rolling, bouncing and fast bodies.
#include "physics_fixture.h"

using namespace eng;
using namespace phys_test;

namespace {

RigidBodyDef noGravity(float mass = 1.0f) {
  RigidBodyDef d;
  d.mass = mass;
  d.useGravity = false;
  return d;
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  Vec3 value;
  float mass;
  Vec3 dvAfterStep;  // velocity change seen after the next step
};

class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

}  // namespace

TEST_P(ForceModes, ChangeTheVelocityAtTheNextStepOnly) {
  const ForceCase& fc = GetParam();
  RigidBody* rb = body("b", Vec3(0, 5, 0), sphereDef(0.5f), noGravity(fc.mass));
  rb->setVelocity(Vec3(1, 0, 0));
  step();
  rb->addForce(fc.value, fc.mode);
  // Nothing changes before the step.
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-6f);
  step();
  Vec3 v = rb->velocity();
  EXPECT_NEAR(v.x, 1.0f + fc.dvAfterStep.x, 1e-5f);
  EXPECT_NEAR(v.y, fc.dvAfterStep.y, 1e-5f);
  EXPECT_NEAR(v.z, fc.dvAfterStep.z, 1e-5f);
  EXPECT_EQ(rb->pendingForce(), Vec3(0));
  // It acted for one step only.
  step(3);
  EXPECT_NEAR(rb->velocity().x, 1.0f + fc.dvAfterStep.x, 1e-5f);
  EXPECT_NEAR(rb->velocity().y, fc.dvAfterStep.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModes,
    ::testing::Values(
        // F * step / mass = 10 * 0.02 / 2
        ForceCase{"Force", ForceMode::Force, Vec3(10, 0, 0), 2.0f, Vec3(0.1f, 0, 0)},
        // F / mass
        ForceCase{"Impulse", ForceMode::Impulse, Vec3(0, 4, 0), 2.0f, Vec3(0, 2, 0)},
        ForceCase{"VelocityChange", ForceMode::VelocityChange, Vec3(0, 0, 3), 5.0f, Vec3(0, 0, 3)},
        // a * step
        ForceCase{"Acceleration", ForceMode::Acceleration, Vec3(0, 50, 0), 7.0f, Vec3(0, 1, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, ForcesOfOneStepAddUpAndAnImpulseStacksOnAWrittenVelocity) {
  RigidBody* rb = body("b", Vec3(0, 5, 0), sphereDef(0.5f), noGravity(4.0f));
  rb->addForce(Vec3(20, 0, 0));
  rb->addForce(Vec3(20, 0, 0));
  EXPECT_EQ(rb->pendingForce(), Vec3(40, 0, 0));
  rb->addForce(Vec3(0, 8, 0), ForceMode::Impulse);
  rb->setVelocity(Vec3(0, 0, -1));  // written after the impulse: both count
  step();
  EXPECT_NEAR(rb->velocity().x, 40 * kDt / 4, 1e-6f);
  EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-6f);
  EXPECT_NEAR(rb->velocity().z, -1.0f, 1e-6f);
}

TEST_F(PhysicsFixture, VelocityWritesTakeEffectAtOnce) {
  RigidBody* rb = body("b", Vec3(0, 5, 0), sphereDef(0.5f), noGravity());
  rb->setVelocity(Vec3(3, 0, 0));
  EXPECT_EQ(rb->velocity(), Vec3(3, 0, 0));
  step();
  EXPECT_NEAR(rb->transform().position().x, 3 * kDt, 1e-6f);
  rb->setVelocity(Vec3(0, 0, 0));
  step();
  EXPECT_NEAR(rb->transform().position().x, 3 * kDt, 1e-6f);
  // A velocity written before the body was ever stepped is kept too.
  GameObject* g = make("late", Vec3(10, 5, 0));
  g->addComponent<Collider>(sphereDef(0.5f));
  auto* late = g->addComponent<RigidBody>(noGravity());
  late->setVelocity(Vec3(0, 0, 2));
  EXPECT_EQ(late->velocity(), Vec3(0, 0, 2));
  step();
  EXPECT_NEAR(g->transform().position().z, 2 * kDt, 1e-6f);
}

TEST_F(PhysicsFixture, DragDividesTheVelocityEveryStep) {
  RigidBodyDef d = noGravity();
  d.drag = 5.0f;
  RigidBody* rb = body("b", Vec3(0, 5, 0), sphereDef(0.5f), d);
  rb->setVelocity(Vec3(10, 0, 0));
  step();
  EXPECT_NEAR(rb->velocity().x, 10.0f / 1.1f, 1e-4f);
  step();
  EXPECT_NEAR(rb->velocity().x, 10.0f / 1.21f, 1e-4f);
  EXPECT_NEAR(rb->transform().position().x, (10.0f / 1.1f + 10.0f / 1.21f) * kDt, 1e-4f);
}

TEST_F(PhysicsFixture, FreeFallFollowsTheStepRule) {
  RigidBody* rb = body("b", Vec3(0, 10, 0), sphereDef(0.5f));
  const int n = 50;
  step(n);
  // v_n = -g n dt, y_n = y0 - g dt^2 n (n + 1) / 2
  EXPECT_NEAR(rb->velocity().y, -9.81f * n * kDt, 1e-4f);
  EXPECT_NEAR(rb->transform().position().y, 10.0f - 9.81f * kDt * kDt * n * (n + 1) / 2, 1e-3f);
}

TEST_F(PhysicsFixture, GravitySwitchAndWorldGravity) {
  RigidBody* rb = body("b", Vec3(0, 10, 0), sphereDef(0.5f), noGravity());
  step(10);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  EXPECT_NEAR(rb->transform().position().y, 10.0f, 1e-6f);
  rb->setUseGravity(true);
  step();
  EXPECT_NEAR(rb->velocity().y, -9.81f * kDt, 1e-6f);
  physics.setGravity(Vec3(0, 0, -2));
  step();
  EXPECT_NEAR(rb->velocity().y, -9.81f * kDt, 1e-6f);
  EXPECT_NEAR(rb->velocity().z, -2 * kDt, 1e-6f);
}

TEST_F(PhysicsFixture, KinematicBodiesFollowCodeAndIgnoreGravity) {
  RigidBody* rb = body("k", Vec3(0, 5, 0), sphereDef(0.5f));
  rb->setKinematic(true);
  step(10);
  EXPECT_EQ(rb->transform().position(), Vec3(0, 5, 0));
  rb->transform().setPosition(Vec3(3, 5, 0));
  step();
  EXPECT_EQ(rb->transform().position(), Vec3(3, 5, 0));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(3, 10, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), rb->gameObject());
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f);
  // Back to dynamic: it falls from where the code left it.
  rb->setKinematic(false);
  step();
  EXPECT_NEAR(rb->velocity().y, -9.81f * kDt, 1e-6f);
  EXPECT_NEAR(rb->transform().position().x, 3.0f, 1e-6f);
  EXPECT_LT(rb->transform().position().y, 5.0f);
}

TEST_F(PhysicsFixture, KinematicBodyPushesADynamicOne) {
  RigidBody* k = body("pusher", Vec3(0, 0.5f, 0), boxDef(Vec3(1)));
  k->setKinematic(true);
  RigidBody* ball = body("ball", Vec3(1.0f, 0.5f, 0), sphereDef(0.3f), noGravity());
  for (int i = 0; i < 20; ++i) {
    k->movePosition(Vec3(0.05f * (i + 1), 0.5f, 0));
    step();
  }
  // The ball was pushed ahead of the box's face (box at x = 1.0, face at 1.5).
  EXPECT_GT(ball->transform().position().x, 1.5f + 0.3f - 0.05f);
  EXPECT_NEAR(k->velocity().x, 0.05f / kDt, 1e-3f);
  EXPECT_NEAR(k->transform().position().x, 1.0f, 1e-6f);
}

TEST_F(PhysicsFixture, FrozenRotationStaysOwnedByCode) {
  // A tilted box dropped on the ground: it would tumble unless frozen.
  staticCollider("ground", Vec3(0, -0.5f, 0), boxDef(Vec3(20, 1, 20)));
  RigidBodyDef fd;
  fd.freezeRotation = true;
  RigidBody* frozen = body("frozen", Vec3(0, 1.5f, 0), boxDef(Vec3(1)), fd);
  RigidBody* free = body("free", Vec3(5, 1.5f, 0), boxDef(Vec3(1)));
  Quat tilt = angleAxis(30, Vec3(0, 0, 1));
  frozen->transform().setRotation(tilt);
  free->transform().setRotation(tilt);
  step(60);
  EXPECT_LT(angleBetween(frozen->transform().rotation(), tilt), 1e-3f);
  EXPECT_GT(angleBetween(free->transform().rotation(), tilt), 10.0f);
  // Standing on its corner, it keeps the rotation the code gives it.
  Quat turned = angleAxis(70, Vec3(0, 1, 0)) * tilt;
  frozen->transform().setRotation(turned);
  step(20);
  EXPECT_LT(angleBetween(frozen->transform().rotation(), turned), 1e-3f);
  EXPECT_EQ(frozen->angularVelocity(), Vec3(0));
  EXPECT_GT(frozen->transform().position().y, 0.5f);  // resting on a corner, not sunk
}

TEST_F(PhysicsFixture, FallsAndRestsOnABoxAndOnAMeshPlane) {
  staticCollider("box", Vec3(0, -0.5f, 0), boxDef(Vec3(4, 1, 4)));
  staticCollider("plane", Vec3(10, 0, 0), groundMesh(3));
  RigidBody* a = body("a", Vec3(0, 2, 0), sphereDef(0.5f));
  RigidBody* b = body("b", Vec3(10, 2, 0), sphereDef(0.5f));
  RigidBody* c = body("c", Vec3(1.2f, 3, 1.2f), boxDef(Vec3(0.6f)));
  step(150);
  for (RigidBody* rb : {a, b}) {
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f) << rb->gameObject()->name;
    EXPECT_LT(magnitude(rb->velocity()), 0.05f) << rb->gameObject()->name;
  }
  EXPECT_NEAR(c->transform().position().y, 0.3f, 0.02f);
  EXPECT_NEAR(a->transform().position().x, 0.0f, 1e-3f);
  // Long at rest, a body never falls asleep: a velocity written now moves it at once.
  step(600);
  float x0 = a->transform().position().x;
  a->setVelocity(Vec3(1, 0, 0));
  a->setAngularVelocity(Vec3(0, 0, -1 / 0.5f));  // rolling already: no friction acts
  step();
  EXPECT_NEAR(a->transform().position().x - x0, kDt, 1e-3f);
  // The box it rests on is lifted by code: the ball rides up with it.
  Collider* box = world.allObjects()[0]->getComponent<Collider>();
  box->transform().setPosition(Vec3(0, 0.5f, 0));
  step(30);
  EXPECT_NEAR(a->transform().position().y, 1.5f, 0.03f);
}

TEST_F(PhysicsFixture, SlidingStopsAfterTheFrictionDistance) {
  staticCollider("floor", Vec3(0, -0.5f, 0), boxDef(Vec3(40, 1, 40)));
  RigidBody* rough = body("rough", Vec3(0, 0.25f, 0), boxDef(Vec3(0.5f)));
  ColliderDef slick = boxDef(Vec3(0.5f));
  slick.friction = 0;
  RigidBody* ice = body("ice", Vec3(0, 0.25f, 5), slick);
  ice->gameObject()->getComponent<Collider>()->setDef(slick);
  ColliderDef glide = slick;
  glide.frictionCombine = Combine::Minimum;
  RigidBody* skate = body("skate", Vec3(0, 0.25f, 10), glide);
  skate->gameObject()->getComponent<Collider>()->setDef(glide);
  for (RigidBody* rb : {rough, ice, skate}) rb->setFreezeRotation(true);
  step(5);
  for (RigidBody* rb : {rough, ice, skate}) rb->setVelocity(Vec3(5, 0, 0));
  step(100);
  // Minimum of (0, 0.6) is 0: two seconds at 5 m/s without losing speed.
  EXPECT_NEAR(skate->velocity().x, 5.f, 0.01f);
  EXPECT_NEAR(skate->transform().position().x, 10.f, 0.1f);
  // Friction combines as the average (0.6, 0.6 -> 0.6): stops after v^2 / (2 mu g).
  EXPECT_NEAR(rough->transform().position().x, 25.0f / (2 * 0.6f * 9.81f), 0.15f);
  EXPECT_LT(magnitude(rough->velocity()), 0.01f);
  // (0 + 0.6) / 2 = 0.3 for the slick box: twice as far.
  EXPECT_NEAR(ice->transform().position().x, 25.0f / (2 * 0.3f * 9.81f), 0.3f);
}

TEST_F(PhysicsFixture, BouncinessSetsTheReboundHeight) {
  ColliderDef floorDef = boxDef(Vec3(10, 1, 10));
  floorDef.bounciness = 0.8f;
  staticCollider("floor", Vec3(0, -0.5f, 0), floorDef);
  ColliderDef ballDef = sphereDef(0.25f);
  ballDef.bounciness = 0.8f;
  RigidBody* bouncy = body("bouncy", Vec3(0, 2.25f, 0), ballDef);
  RigidBody* dead = body("dead", Vec3(3, 2.25f, 0), sphereDef(0.25f));
  dead->gameObject()->getComponent<Collider>()->setDef([] {
    ColliderDef d = sphereDef(0.25f);
    d.bounciness = 0;
    return d;
  }());
  float peakBouncy = 0, peakDead = 0;
  bool bounced = false;
  for (int i = 0; i < 150; ++i) {
    step();
    float vy = bouncy->velocity().y;
    if (vy > 0) bounced = true;
    if (bounced) peakBouncy = std::max(peakBouncy, bouncy->transform().position().y - 0.25f);
    if (i > 40) peakDead = std::max(peakDead, dead->transform().position().y - 0.25f);
  }
  // Restitution e = (0.8 + 0.8) / 2: the rebound reaches e^2 of the drop of 2 m.
  EXPECT_NEAR(peakBouncy, 0.64f * 2.0f, 0.15f);
  // (0.8 + 0) / 2 = 0.4 would bounce to 0.32 m; the floor keeps 0.8, so check the dead ball
  // against that.
  EXPECT_NEAR(peakDead, 0.16f * 2.0f, 0.08f);
}

TEST_F(PhysicsFixture, FastSmallSphereDoesNotTunnelThroughAThinWall) {
  staticCollider("wall", Vec3(3, 0, 0), boxDef(Vec3(0.2f, 4, 4)));
  RigidBody* rb = body("bullet", Vec3(0, 0, 0), sphereDef(0.3f), noGravity());
  rb->setVelocity(Vec3(20, 0, 0));
  step(30);
  EXPECT_LT(rb->transform().position().x, 3.0f - 0.1f);
}

namespace {
// Highest rise of the centre of a sphere started on a 20° slope with speed v up it.
struct RampRun {
  float rise = 0;
};
}  // namespace

TEST_F(PhysicsFixture, SphereRollsUpAMeshRampAndSlidesUpAHullRamp) {
  const float theta = deg2rad(20);
  const float len = 12, h = len * std::tan(theta);
  const float r = 0.5f, v = 3.0f;
  const Vec3 n(-std::sin(theta), std::cos(theta), 0), u(std::cos(theta), std::sin(theta), 0);

  // Mesh ramp with friction: the ball rolls; rolling without slipping rises 0.7 v^2 / g.
  staticCollider("meshRamp", Vec3(0, 0, 0), rampMesh(0, len, h, 3));
  Vec3 start = u * 6.0f + n * r;
  RigidBody* roller = body("roller", start, sphereDef(r));
  roller->setVelocity(u * v);
  roller->setAngularVelocity(Vec3(0, 0, -v / r));

  // Hull ramp, both frictionless: the ball slides and rises v^2 / 2g.
  ColliderDef hull;
  hull.type = ShapeType::ConvexHull;
  hull.points = wedgePoints(0, len, h, 3);
  hull.friction = 0;
  staticCollider("hullRamp", Vec3(0, 0, 20), hull);
  ColliderDef slick = sphereDef(r);
  slick.friction = 0;
  RigidBody* slider = body("slider", start + Vec3(0, 0, 20), slick);
  slider->setVelocity(u * v);

  float top[2] = {start.y, start.y};
  for (int i = 0; i < 140; ++i) {
    step();
    top[0] = std::max(top[0], roller->transform().position().y);
    top[1] = std::max(top[1], slider->transform().position().y);
  }
  EXPECT_NEAR(top[0] - start.y, 0.7f * v * v / 9.81f, 0.05f);
  EXPECT_NEAR(top[1] - start.y, v * v / (2 * 9.81f), 0.04f);
  // Both came back down the slope and stayed on it.
  for (RigidBody* rb : {roller, slider}) {
    Vec3 p = rb->transform().position() - Vec3(0, 0, rb == slider ? 20.0f : 0.0f);
    EXPECT_LT(p.y, start.y) << rb->gameObject()->name;
    EXPECT_GT(glm::dot(p, n), r - 0.03f) << rb->gameObject()->name;
  }
}

TEST_F(PhysicsFixture, MirroredObjectsCollideWhereTheyAppear) {
  // A box with a centre offset of +2 on an object mirrored in x sits at x = -2.
  GameObject* g = make("mirrored", Vec3(0, 0, 0));
  g->transform().setLocalScale(Vec3(-1, 1, 1));
  g->addComponent<Collider>(boxDef(Vec3(2, 1, 2), Vec3(2, -0.5f, 0)));
  // A mirrored mesh ramp: rising towards -x.
  GameObject* m = make("mirroredRamp", Vec3(0, 0, 10));
  m->transform().setLocalScale(Vec3(-1, 1, 1));
  m->addComponent<Collider>(rampMesh(0, 4, 2, 2));
  RigidBody* onBox = body("onBox", Vec3(-2, 2, 0), sphereDef(0.5f));
  RigidBody* missed = body("missed", Vec3(2, 2, 0), sphereDef(0.5f));
  step(80);
  EXPECT_NEAR(onBox->transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(missed->transform().position().y, -2.0f);

  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(-2, 5, 10), Vec3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  const float s = 1 / std::sqrt(5.0f);
  EXPECT_NEAR(hit.normal.x, s, 1e-3f);  // faces away from the rise, towards +x
  EXPECT_NEAR(hit.normal.y, 2 * s, 1e-3f);
  EXPECT_FALSE(physics.raycast(Vec3(2, 5, 10), Vec3(0, -1, 0)));
}

TEST_F(PhysicsFixture, TheWorldLoopStepsThePhysics) {
  RigidBody* rb = body("b", Vec3(0, 10, 0), sphereDef(0.5f));
  for (int i = 0; i < 10; ++i) world.frame(kDt * 5);  // 50 fixed steps in all
  int steps = int(std::lround(-rb->velocity().y / (9.81f * kDt)));
  EXPECT_GE(steps, 49);
  EXPECT_LE(steps, 50);
}
