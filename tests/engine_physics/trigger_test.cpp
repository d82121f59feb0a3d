// Trigger reports: enter once, stay every step, exit once, for trigger-collider and
// trigger-trigger pairs with a rigid body on at least one side, to both objects and to the
// body a collider belongs to, and the exits that disabling, deactivating and destroying
// produce. Two static sides never report each other.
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
    for (int i = 0; i < 4; ++i) {
      w.physics().step(kDt);
      w.physics().reportTriggers();
    }
    EXPECT_EQ(rec->enter["box"], k.touches ? 1 : 0);
    EXPECT_EQ(rec->stay["box"], k.touches ? 3 : 0);
    EXPECT_EQ(rec->exit.count("box"), 0u);
  }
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
