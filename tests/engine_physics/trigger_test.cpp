// Trigger reports: enter once, stay every step, exit once, for trigger-collider and
// trigger-trigger pairs with a rigid body on at least one side, to both objects and to the
// body a collider belongs to, and the exits that disabling, deactivating and destroying
// produce. Two static sides never report each other.
#include <algorithm>
#include <functional>
#include <map>

#include "physics_fixture.h"

using namespace eng;
using namespace phys_test;

namespace {

// Counts the reports an object gets, by the other collider's object name.
class Recorder : public Behaviour {
 public:
  std::map<std::string, int> enter, stay, exit;
  std::vector<std::string> order;  // "enter:x" ...
  std::function<void(Collider&)> onEnter;
  std::function<void(Collider&)> onStay;
  void onTriggerEnter(Collider& o) override {
    enter[o.gameObject()->name]++;
    order.push_back("enter:" + o.gameObject()->name);
    if (onEnter) onEnter(o);
  }
  void onTriggerStay(Collider& o) override {
    stay[o.gameObject()->name]++;
    if (onStay) onStay(o);
  }
  void onTriggerExit(Collider& o) override {
    exit[o.gameObject()->name]++;
    order.push_back("exit:" + o.gameObject()->name);
  }
};

RigidBodyDef floating() {
  RigidBodyDef d;
  d.useGravity = false;
  return d;
}

// Held where its transform puts it: a body, so its colliders meet static triggers.
RigidBodyDef pinned() {
  RigidBodyDef d;
  d.isKinematic = true;
  return d;
}

// Four steps with a probe that starts where it is: touching, it enters once and stays for
// the other three steps; apart, it hears nothing.
void expectTouchFromTheStart(World& w, Recorder& rec, const std::string& other, bool touches) {
  for (int i = 0; i < 4; ++i) {
    w.physics().step(kDt);
    w.physics().reportTriggers();
  }
  EXPECT_EQ(rec.enter[other], touches ? 1 : 0);
  EXPECT_EQ(rec.stay[other], touches ? 3 : 0);
  EXPECT_EQ(rec.exit.count(other), 0u);
}

}  // namespace

TEST_F(PhysicsFixture, ABodyPassingThroughATriggerEntersStaysAndExitsOnce) {
  // Trigger box of 2 m at the origin; a ball of radius 0.25 at 5 m/s from x = -3.
  Collider* volume = staticCollider("volume", Vec3(0), trig(boxDef(Vec3(2))));
  auto* vr = volume->gameObject()->addComponent<Recorder>();
  RigidBody* ball = body("ball", Vec3(-3, 0, 0), sphereDef(0.25f), floating());
  auto* br = ball->gameObject()->addComponent<Recorder>();
  ball->setVelocity(Vec3(5, 0, 0));
  step(60);
  // Overlapping while |x| < 1.25: x_n = -3 + 0.1 n for n = 18 .. 42.
  for (Recorder* r : {vr, br}) {
    const std::string other = r == vr ? "ball" : "volume";
    EXPECT_EQ(r->enter[other], 1);
    EXPECT_EQ(r->stay[other], 24);
    EXPECT_EQ(r->exit[other], 1);
  }
}

TEST_F(PhysicsFixture, TriggersOnABodyMeetStaticTriggersButStaticPairsStaySilent) {
  // A "skater" body with a trigger child, carried by code, against a static trigger and a
  // static solid; plus a bare static trigger moved by code onto the wall and into the warp:
  // two static sides never report each other (a query finds them).
  staticCollider("wall", Vec3(10, 0, 0), boxDef(Vec3(1)));
  Collider* warp = staticCollider("warp", Vec3(5, 0, 0), trig(boxDef(Vec3(1))));
  auto* warpRec = warp->gameObject()->addComponent<Recorder>();

  RigidBodyDef kin;
  kin.isKinematic = true;
  GameObject* skater = make("skater", Vec3(0, 0, 0));
  skater->addComponent<Collider>(sphereDef(0.3f));
  skater->addComponent<RigidBody>(kin);
  auto* skaterRec = skater->addComponent<Recorder>();
  GameObject* probe = make("probe", Vec3(0, 0, 1), &skater->transform());
  probe->addComponent<Collider>(trig(sphereDef(0.2f)));
  auto* probeRec = probe->addComponent<Recorder>();

  GameObject* lone = make("lone", Vec3(0, 0, 10));
  lone->addComponent<Collider>(trig(sphereDef(0.2f)));
  auto* loneRec = lone->addComponent<Recorder>();

  step();
  EXPECT_TRUE(probeRec->order.empty());
  skater->transform().setPosition(Vec3(5, 0, -1));  // the probe is now inside the warp
  lone->transform().setPosition(Vec3(10, 0, 0.6f)); // touching the wall
  step();
  EXPECT_TRUE(loneRec->order.empty());
  std::vector<Collider*> near = physics.overlapSphere(Vec3(10, 0, 0.6f), 0.2f);
  EXPECT_EQ(near.size(), 2u);  // the wall and the lone trigger itself
  EXPECT_EQ(warpRec->enter["probe"], 1);
  EXPECT_EQ(probeRec->enter["warp"], 1);
  // The body's object hears about its child's contact, once.
  EXPECT_EQ(skaterRec->enter["warp"], 1);
  EXPECT_EQ(skaterRec->order.size(), 1u);
  step(3);
  EXPECT_EQ(warpRec->stay["probe"], 3);
  EXPECT_EQ(skaterRec->stay["warp"], 3);
  lone->transform().setPosition(Vec3(5, 0.45f, 0.3f));  // in the warp, clear of the probe
  step(2);
  EXPECT_TRUE(loneRec->order.empty());
  EXPECT_EQ(loneRec->stay.size(), 0u);
  EXPECT_EQ(warpRec->enter.count("lone"), 0u);
  skater->transform().setPosition(Vec3(0, 0, 0));
  step();
  EXPECT_EQ(warpRec->exit["probe"], 1);
  EXPECT_EQ(skaterRec->exit["warp"], 1);
  EXPECT_EQ(probeRec->exit["warp"], 1);
  // The skater's own solid sphere never touched its probe: same body.
  EXPECT_EQ(probeRec->enter.count("skater"), 0u);
}

TEST_F(PhysicsFixture, ATriggerOnTheBodyObjectReportsOnceToThatObject) {
  Collider* volume = staticCollider("volume", Vec3(0), trig(boxDef(Vec3(2))));
  (void)volume;
  GameObject* g = make("rider", Vec3(0, 0, 0));
  g->addComponent<Collider>(trig(sphereDef(0.3f)));
  g->addComponent<RigidBody>(floating());
  auto* rec = g->addComponent<Recorder>();
  step();
  EXPECT_EQ(rec->enter["volume"], 1);
  EXPECT_EQ(rec->order.size(), 1u);
}

TEST_F(PhysicsFixture, ATriggerHandedToAnotherBodyMeetsItsFormerBody) {
  // A probe between two pinned bodies touches both; it reports only the one it is not part of.
  GameObject* a = make("a", Vec3(0, 0, 0));
  a->addComponent<Collider>(sphereDef(0.3f));
  a->addComponent<RigidBody>(pinned());
  GameObject* b = make("b", Vec3(1, 0, 0));
  b->addComponent<Collider>(sphereDef(0.3f));
  b->addComponent<RigidBody>(pinned());
  GameObject* probe = make("probe", Vec3(0.5f, 0, 0), &a->transform());
  probe->addComponent<Collider>(trig(sphereDef(0.3f)));
  auto* rec = probe->addComponent<Recorder>();
  // Jiggled a little every step, as a riding probe moves: Bullet keeps it among its moving
  // objects without looking for new pairs.
  float jiggle = 1e-4f;
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      probe->transform().setPosition(probe->transform().position() + Vec3(0, jiggle, 0));
      jiggle = -jiggle;
      PhysicsFixture::step();
    }
  };
  step(2);
  EXPECT_EQ(rec->enter["b"], 1);
  EXPECT_EQ(rec->stay["b"], 1);
  EXPECT_EQ(rec->enter.count("a"), 0u);
  probe->transform().setParent(&b->transform());
  step(2);
  EXPECT_EQ(rec->exit["b"], 1);
  EXPECT_EQ(rec->enter["a"], 1);
  EXPECT_EQ(rec->stay["b"], 1);
  // Back on its first body: the pair with the second, skipped meanwhile, is made again.
  probe->transform().setParent(&a->transform());
  step(2);
  EXPECT_EQ(rec->exit["a"], 1);
  EXPECT_EQ(rec->enter["b"], 2);
  EXPECT_EQ(rec->stay["b"], 2);
}

TEST_F(PhysicsFixture, AProbeSphereTouchesABoxByItsDistance) {
  // A probe of radius 0.25 on a pinned body at rest beside a 2 m box (its faces at x = +-1):
  // it touches when its centre is nearer than 1.25, however close the call, and keeps
  // touching (or not) while nothing moves.
  struct Case {
    float x;
    bool touches;
  } cases[] = {{1.15f, true}, {1.249f, true}, {1.2499f, true}, {1.2502f, false}, {1.26f, false}, {1.6f, false},
               {0.5f, true}, {0.0f, true}, {-1.1f, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    World w;
    staticCollider("box", Vec3(0), boxDef(Vec3(2)));
    GameObject* rider = make("rider", Vec3(k.x, 0.3f, -0.2f));
    rider->addComponent<RigidBody>(pinned());
    GameObject* probe = make("probe", Vec3(0, -0.3f, 0.2f), &rider->transform());
    probe->addComponent<Collider>(trig(sphereDef(0.25f)));
    auto* rec = probe->addComponent<Recorder>();
    expectTouchFromTheStart(w, *rec, "box", k.touches);
  }
}

TEST_F(PhysicsFixture, AProbeSphereTouchesAMeshByItsNearestTriangle) {
  // A probe of radius 0.25 on a pinned body by a 2 m square of two triangles, the square
  // turned and lifted: it touches when its centre is nearer than 0.25 to the nearest point
  // of a triangle (the face, an edge beyond the square's side, a corner), from either side.
  struct Case {
    const char* what;
    Vec3 at;  // probe centre in the square's own frame (square at y = 0, |x|, |z| <= 1)
    bool touches;
  } cases[] = {
      {"face, well in", {0.3f, 0.15f, 0.2f}, true},  {"face, close in", {0.3f, 0.2499f, -0.4f}, true},
      {"face, close out", {0.3f, 0.2502f, 0.1f}, false}, {"face, out", {-0.5f, 0.26f, 0.5f}, false},
      {"face, far", {0.0f, 0.6f, 0.0f}, false},        {"below the face", {0.2f, -0.2f, 0.3f}, true},
      {"on the diagonal", {0.4f, 0.1f, 0.4f}, true},   {"edge, in", {1.2f, 0.1f, 0.0f}, true},
      {"edge, out", {1.2f, 0.2f, 0.0f}, false},        {"corner, in", {1.15f, 0.1f, 1.1f}, true},
      {"corner, out", {1.2f, 0.1f, 1.2f}, false},      {"inside the plane", {0.5f, 0.0f, -0.5f}, true},
  };
  const Vec3 squareAt(3, 1, -2);
  const Quat squareTurn = angleAxis(30, kUp) * angleAxis(10, Vec3(1, 0, 0));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    GameObject* square = make("square", squareAt);
    square->transform().setRotation(squareTurn);
    square->addComponent<Collider>(groundMesh(1));
    GameObject* rider = make("rider", square->transform().transformPoint(k.at) + Vec3(0, 0.3f, 0));
    rider->addComponent<RigidBody>(pinned());
    GameObject* probe = make("probe", Vec3(0, -0.3f, 0), &rider->transform());
    probe->addComponent<Collider>(trig(sphereDef(0.25f)));
    auto* rec = probe->addComponent<Recorder>();
    expectTouchFromTheStart(w, *rec, "square", k.touches);
  }
}

TEST_F(PhysicsFixture, AGuardCapsuleTouchesABoxByItsDistance) {
  // A capsule of radius 0.15 and height 0.7 (upright or lying along x) on a pinned body by
  // a turned 2 m box (its faces at +-1 in its own frame): it touches when its segment comes
  // nearer than 0.15 to the box, however close the call.
  struct Case {
    const char* what;
    Vec3 at;  // capsule centre in the box's frame
    bool lying;
    bool touches;
  } cases[] = {
      {"beside, in", {1.1f, 0.2f, 0.3f}, false, true},       {"beside, close in", {1.1499f, 0, 0}, false, true},
      {"beside, close out", {1.1502f, 0, 0}, false, false}, {"beside, out", {1.16f, -0.5f, 0.2f}, false, false},
      {"beside, far", {1.6f, 0, 0}, false, false},          {"on top, in", {0.2f, 1.3f, 0}, false, true},
      {"on top, out", {0.2f, 1.36f, 0}, false, false},      {"by a corner, out", {1.12f, 1.4f, 1.12f}, false, false},
      {"by a corner, in", {1.06f, 1.28f, 1.06f}, false, true}, {"lying over the top, in", {0.5f, 1.1f, 0}, true, true},
      {"lying over the top, out", {0.5f, 1.16f, 0}, true, false}, {"lying off the end, in", {1.3f, 0.5f, 0}, true, true},
      {"lying off the end, out", {1.36f, 0.5f, 0}, true, false},  {"inside", {0, 0, 0}, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    GameObject* box = make("box", Vec3(-2, 0.5f, 4));
    box->transform().setRotation(angleAxis(25, kUp));
    box->addComponent<Collider>(boxDef(Vec3(2)));
    GameObject* rider = make("rider", box->transform().transformPoint(k.at) + Vec3(0, 0.3f, 0));
    rider->transform().setRotation(angleAxis(25, kUp));
    rider->addComponent<RigidBody>(pinned());
    GameObject* guard = make("guard", Vec3(0, -0.3f, 0), &rider->transform());
    ColliderDef cap;
    cap.type = ShapeType::Capsule;
    cap.radius = 0.15f;
    cap.height = 0.7f;
    cap.direction = k.lying ? 0 : 1;
    guard->addComponent<Collider>(trig(cap));
    auto* rec = guard->addComponent<Recorder>();
    expectTouchFromTheStart(w, *rec, "box", k.touches);
  }
}

TEST_F(PhysicsFixture, AProbeRidingOverAMeshEdgeEntersAndExitsWhereItsSphereDoes) {
  // A probe at height 0.2, carried along x by a kinematic body over a ramp's low edge and up
  // its slope (from x = 0, rising 1 in 2): it touches while its centre is within 0.25 of the
  // ramp, step by step.
  ColliderDef ramp = rampMesh(0, 2, 1, 1);
  staticCollider("ramp", Vec3(0), ramp);
  GameObject* rider = make("rider", Vec3(-1, 0.2f, 0));
  auto* rb = rider->addComponent<RigidBody>(pinned());
  GameObject* probe = make("probe", Vec3(0), &rider->transform());
  probe->addComponent<Collider>(trig(sphereDef(0.25f)));
  auto* rec = probe->addComponent<Recorder>();
  // Distance from (x, 0.2) to the slope y = x / 2 (x in [0, 2]) or to its low edge.
  auto touching = [](float x) {
    float t = std::clamp((x + 0.2f * 0.5f) / 1.25f, 0.0f, 2.0f);
    float dx = x - t, dy = 0.2f - 0.5f * t;
    return std::sqrt(dx * dx + dy * dy) < 0.25f;
  };
  bool was = false;
  int enters = 0, exits = 0;
  // Every stop lies a few millimetres or more from where it starts or stops touching.
  for (int i = 0; i <= 60; ++i) {
    float x = -0.987f + 0.05f * i;
    rb->movePosition(Vec3(x, 0.2f, 0));
    step();
    bool now = touching(x);
    enters += now && !was;
    exits += was && !now;
    was = now;
    EXPECT_EQ(rec->enter["ramp"], enters) << x;
    EXPECT_EQ(rec->exit["ramp"], exits) << x;
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

namespace {
struct ExitCase {
  const char* name;
  std::function<void(World&, GameObject* ball)> leave;
  bool flush;  // run the end-of-frame destruction
};
class ExitCases : public PhysicsFixture, public ::testing::WithParamInterface<ExitCase> {};
}  // namespace

TEST_P(ExitCases, LeavingTheWorldProducesOneExit) {
  const ExitCase& ec = GetParam();
  Collider* volume = staticCollider("volume", Vec3(0), trig(boxDef(Vec3(2))));
  auto* vr = volume->gameObject()->addComponent<Recorder>();
  GameObject* holder = make("holder", Vec3(0));
  GameObject* ball = make("ball", Vec3(0), &holder->transform());
  ball->addComponent<Collider>(sphereDef(0.25f));
  ball->addComponent<RigidBody>(pinned());
  step(2);
  ASSERT_EQ(vr->enter["ball"], 1);
  ASSERT_EQ(vr->stay["ball"], 1);
  ec.leave(world, ball);
  if (ec.flush) world.flushDestroyed();
  step(3);
  EXPECT_EQ(vr->exit["ball"], 1);
  EXPECT_EQ(vr->stay["ball"], 1);
  EXPECT_EQ(vr->enter["ball"], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitCases,
    ::testing::Values(
        ExitCase{"Disabled", [](World&, GameObject* b) { b->getComponent<Collider>()->setEnabled(false); }, false},
        ExitCase{"Inactive", [](World&, GameObject* b) { b->setActive(false); }, false},
        ExitCase{"ParentInactive", [](World&, GameObject* b) { b->transform().parent()->gameObject()->setActive(false); }, false},
        ExitCase{"DestroyedBeforeTheStep", [](World&, GameObject* b) { GameObject::destroy(b); }, false},
        ExitCase{"DestroyedAndFreed", [](World&, GameObject* b) { GameObject::destroy(b); }, true},
        ExitCase{"ComponentRemoved",
                 [](World&, GameObject* b) { b->removeComponent(b->getComponent<Collider>()); }, false},
        ExitCase{"MadeSolid", [](World&, GameObject* b) { b->getComponent<Collider>()->setDef(sphereDef(0.25f, Vec3(0, 50, 0))); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, AVolumeDeactivatedBeforeAQueryStillExitsAtTheStep) {
  // The query between the deactivation and the step looks only for moves (something else
  // moved); the step still takes the volume out and the body hears the exit.
  GameObject* vol = make("vol", Vec3(0));
  vol->addComponent<Collider>(trig(boxDef(Vec3(2))));
  GameObject* ball = make("ball", Vec3(0));
  ball->addComponent<Collider>(sphereDef(0.3f));
  ball->addComponent<RigidBody>(pinned());
  auto* rec = ball->addComponent<Recorder>();
  GameObject* other = make("other", Vec3(9));
  step(2);
  ASSERT_EQ(rec->enter["vol"], 1);
  vol->setActive(false);
  other->transform().setPosition(Vec3(10, 0, 0));
  RaycastHit hit;
  physics.raycast(Vec3(5, 5, 5), Vec3(0, 1, 0), hit, 1);
  step(2);
  EXPECT_EQ(rec->exit["vol"], 1);
  EXPECT_EQ(rec->stay["vol"], 1);
}

TEST_F(PhysicsFixture, ReenablingEntersAgain) {
  staticCollider("volume", Vec3(0), trig(boxDef(Vec3(2))));
  GameObject* ball = make("ball", Vec3(0));
  Collider* c = ball->addComponent<Collider>(sphereDef(0.25f));
  ball->addComponent<RigidBody>(pinned());
  auto* rec = ball->addComponent<Recorder>();
  step();
  c->setEnabled(false);
  step();
  c->setEnabled(true);
  step();
  std::vector<std::string> want{"enter:volume", "exit:volume", "enter:volume"};
  EXPECT_EQ(rec->order, want);
}

TEST_F(PhysicsFixture, HandlersMayDestroyAndDisableWhileReportsRun) {
  // Three balls in one trigger; the trigger's handler destroys the first ball it meets,
  // removes the collider of the second and disables the third.
  Collider* volume = staticCollider("volume", Vec3(0), trig(boxDef(Vec3(4))));
  auto* vr = volume->gameObject()->addComponent<Recorder>();
  std::vector<GameObject*> balls;
  for (int i = 0; i < 3; ++i) {
    GameObject* b = make("ball" + std::to_string(i), Vec3(float(i) - 1, 0, 0));
    b->addComponent<Collider>(sphereDef(0.2f));
    b->addComponent<RigidBody>(pinned());
    b->addComponent<Recorder>();
    balls.push_back(b);
  }
  int seen = 0;
  vr->onEnter = [&](Collider& other) {
    GameObject* g = other.gameObject();
    if (seen == 0) {
      // Immediate removal of the very collider we are told about, then of the whole object.
      g->removeComponent(&other);
      GameObject::destroy(g);
    } else if (seen == 1) {
      GameObject::destroy(g);
      world.flushDestroyed();  // freed at once, while reports still run
    } else {
      g->getComponent<Collider>()->setEnabled(false);
    }
    ++seen;
  };
  step();
  EXPECT_EQ(seen, 3);
  step(2);
  for (int i = 0; i < 3; ++i) {
    std::string n = "ball" + std::to_string(i);
    EXPECT_EQ(vr->enter[n], 1) << n;
    EXPECT_EQ(vr->exit[n], 1) << n;
  }
  EXPECT_EQ(vr->stay.size(), 0u);
}

TEST_F(PhysicsFixture, TriggerChildOfAFallingBodyEntersAStaticVolume) {
  staticCollider("ground", Vec3(0, -0.5f, 0), boxDef(Vec3(10, 1, 10)));
  Collider* pad = staticCollider("pad", Vec3(0, 0.05f, 0), trig(boxDef(Vec3(2, 0.1f, 2))));
  auto* padRec = pad->gameObject()->addComponent<Recorder>();
  RigidBody* rb = body("skater", Vec3(0, 3, 0), sphereDef(0.3f, Vec3(0, 0.3f, 0)));
  rb->setFreezeRotation(true);
  GameObject* under = make("under", Vec3(0, 0.02f, 0), &rb->transform());
  under->addComponent<Collider>(trig(sphereDef(0.05f)));
  step(100);
  // The solid sphere rests on the ground (body origin at 0) and its under-trigger in the pad.
  EXPECT_NEAR(rb->transform().position().y, 0.0f, 0.02f);
  EXPECT_EQ(padRec->enter["under"], 1);
  EXPECT_EQ(padRec->enter["skater"], 1);
  EXPECT_EQ(padRec->exit.size(), 0u);
  EXPECT_GT(padRec->stay["under"], 50);
}

namespace {
// Something a dying object keeps on a child, as a skater keeps its spark emitter.
struct Payload : Behaviour {
  std::vector<int> data{42};
};
// Reads the leaving object's child payload on exit, as a grind volume reads the skater.
struct PayloadReader : Behaviour {
  int seen = -1;
  void onTriggerExit(Collider& other) override {
    auto* p = other.gameObject()->getComponentInChildren<Payload>(true);
    seen = p && !p->data.empty() ? p->data[0] : 0;
  }
};
}  // namespace

TEST_F(PhysicsFixture, ExitOfAFreedObjectIsHeardWhileItIsStillWhole) {
  Collider* volume = staticCollider("volume", Vec3(0), trig(boxDef(Vec3(2))));
  auto* reader = volume->gameObject()->addComponent<PayloadReader>();
  GameObject* rider = make("rider", Vec3(0));
  rider->addComponent<Collider>(sphereDef(0.25f));
  rider->addComponent<RigidBody>(pinned());
  make("sparks", Vec3(0), &rider->transform())->addComponent<Payload>();
  step(2);
  GameObject::destroy(rider);
  world.flushDestroyed();  // children are freed before their parent
  EXPECT_EQ(reader->seen, 42);
}
