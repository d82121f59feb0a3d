// Ray casts, sphere casts and overlaps: first and every hit, triggers, starting inside,
// the IgnoreRaycast layer, layer masks, and colliders moved by code since the last step.
#include <algorithm>

#include "engine/log.h"
#include "physics_fixture.h"

using namespace eng;
using namespace phys_test;

namespace {
// Unit length, so a hit distance in these tests is the drop in y from the start to the surface,
// less the radius for a sphere cast.
const Vec3 kDown(0, -1, 0);
}

TEST_F(PhysicsFixture, RaycastReportsTheFirstHit) {
  Collider* floor = staticCollider("floor", Vec3(0, -0.5f, 0), boxDef(Vec3(10, 1, 10)));
  floor->gameObject()->tag = "Ground";
  Collider* top = staticCollider("crate", Vec3(2, 1, 0), boxDef(Vec3(1)));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(0, 5, 0), kDown, hit));
  // The floor box is 1 high and centred at y = -0.5, so its top lies at y = 0, 5 below the start.
  EXPECT_EQ(hit.collider, floor);
  EXPECT_EQ(hit.tag(), "Ground");
  EXPECT_EQ(hit.gameObject(), floor->gameObject());
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit.rigidbody(), nullptr);
  // Sideways onto the crate's face, direction not normalised.
  ASSERT_TRUE(physics.raycast(Vec3(-3, 1, 0), Vec3(7, 0, 0), hit));
  EXPECT_EQ(hit.collider, top);
  // The crate's near face is at x = 2 - 0.5 = 1.5, so from x = -3 the distance is 4.5. It is in
  // world units, not in multiples of the direction's length of 7.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
  // Too short, or pointing away.
  EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), kDown, 4.9f));
  EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), Vec3(0, 1, 0)));
  // A zero direction cannot be normalised; the query must answer with a miss.
  EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), Vec3(0), hit));
}

TEST_F(PhysicsFixture, RaycastAllGivesEveryColliderOnceNearestFirst) {
  // Created in the order c, a, b, so the a, b, c expected below has to come from sorting by
  // distance.
  staticCollider("c", Vec3(0, 1, 0), boxDef(Vec3(1)));
  staticCollider("a", Vec3(0, 5, 0), trig(sphereDef(0.5f)));
  // A closed mesh box: the ray crosses two of its faces but it is one collider.
  ColliderDef cube;
  cube.type = ShapeType::Mesh;
  cube.points = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  // Two triangles per face, wound outwards. The ray at x = z = 0 runs exactly through the diagonal
  // shared by the two top triangles, and again at the bottom, so per-triangle results would repeat
  // "b".
  cube.indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
  staticCollider("b", Vec3(0, 3, 0), cube);
  auto hits = physics.raycastAll(Vec3(0, 10, 0), kDown);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject()->name, "a");
  EXPECT_EQ(hits[1].gameObject()->name, "b");
  EXPECT_EQ(hits[2].gameObject()->name, "c");
  EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
  // The cube reaches 1 above its centre at y = 3, so its top is at 4 and 10 - 4 = 6.
  EXPECT_NEAR(hits[1].distance, 6.0f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 8.5f, 1e-3f);
  // A range of 5 ends at y = 5: past the top of "a" at 5.5, short of the top of "b" at 4.
  EXPECT_EQ(physics.raycastAll(Vec3(0, 10, 0), kDown, 5.0f).size(), 1u);
}

TEST_F(PhysicsFixture, QueriesSkipWhatTheyStartInside) {
  // Nested on purpose: the outer box spans y -2 to 2, the trigger shell -1 to 1, and "below" has
  // its top at -4.
  staticCollider("outer", Vec3(0, 0, 0), boxDef(Vec3(4)));
  staticCollider("shell", Vec3(0, 0, 0), trig(sphereDef(1.0f)));
  staticCollider("below", Vec3(0, -5, 0), boxDef(Vec3(2)));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(0, 0, 0), kDown, hit));
  EXPECT_EQ(hit.gameObject()->name, "below");
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  auto all = physics.raycastAll(Vec3(0, 0, 0), kDown);
  // Leaving the outer box through its far side at y = -2 does not count as a hit either.
  ASSERT_EQ(all.size(), 1u);
  // From outside, the same colliders are hit.
  ASSERT_TRUE(physics.raycast(Vec3(0, 3, 0), kDown, hit));
  EXPECT_EQ(hit.gameObject()->name, "outer");
  // A sphere cast that starts overlapping the outer box skips it and meets the shell.
  ASSERT_TRUE(physics.sphereCast(Vec3(0, 2.2f, 0), 0.5f, kDown, hit));
  EXPECT_EQ(hit.gameObject()->name, "shell");
  // At y = 2.2 the sphere's lowest point is 1.7, already under the box top at 2. It meets the
  // shell when its centre is at 1 + 0.5 = 1.5, after 0.7.
  EXPECT_NEAR(hit.distance, 2.2f - 1 - 0.5f, 1e-3f);
  // Starting inside both, it finds the box below.
  ASSERT_TRUE(physics.sphereCast(Vec3(0, 0.5f, 0), 0.5f, kDown, hit));
  EXPECT_EQ(hit.gameObject()->name, "below");
  EXPECT_NEAR(hit.distance, 0.5f + 4 - 0.5f, 1e-3f);
}

TEST_F(PhysicsFixture, IgnoreRaycastAndLayerMasks) {
  Collider* probe = staticCollider("probe", Vec3(0, 3, 0), trig(sphereDef(0.5f)));
  // The layer is set on the game object after its collider exists, and the queries below must
  // still honour it.
  probe->gameObject()->layer = Layer::IgnoreRaycast;
  Collider* glow = staticCollider("glow", Vec3(0, 2, 0), boxDef(Vec3(1)));
  glow->gameObject()->layer = Layer::Glow;
  staticCollider("floor", Vec3(0, -0.5f, 0), boxDef(Vec3(4, 1, 4)));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(0, 10, 0), kDown, hit));
  EXPECT_EQ(hit.gameObject()->name, "glow");
  // A mask holds one bit per layer number. This one clears just the Glow bit, so the probe's bit
  // is still set and yet the probe is passed over.
  ASSERT_TRUE(physics.raycast(Vec3(0, 10, 0), kDown, hit, 100, ~(1u << Layer::Glow)));
  EXPECT_EQ(hit.gameObject()->name, "floor");
  // Asking for the layer by name does not bring the probe back: the exclusion wins over the mask.
  EXPECT_FALSE(physics.raycast(Vec3(0, 10, 0), kDown, hit, 100, 1u << Layer::IgnoreRaycast));
  EXPECT_TRUE(physics.sphereCast(Vec3(0, 10, 0), 0.2f, kDown, hit, 100, 1u << Layer::Default));
  EXPECT_EQ(hit.gameObject()->name, "floor");
  // The sphere spans y 2.3 to 2.9, so it overlaps both the probe, from 2.5 up, and the glow box,
  // up to 2.5.
  auto near = physics.overlapSphere(Vec3(0, 2.6f, 0), 0.3f);
  ASSERT_EQ(near.size(), 1u);  // the probe is not reported
  EXPECT_EQ(near[0], glow);
}

TEST_F(PhysicsFixture, QueriesSeeChangesMadeSinceTheLastStep) {
  Collider* box = staticCollider("box", Vec3(0, 0, 0), boxDef(Vec3(1)));
  step();
  box->transform().setPosition(Vec3(5, 0, 0));
  // No step runs between the move and this query, so the query itself has to pick up the new
  // transform.
  EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), kDown));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(5, 5, 0), kDown, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
  // A parent's move carries the child collider; so does its scale.
  GameObject* parent = make("parent", Vec3(0, 0, 20));
  GameObject* child = make("child", Vec3(0, 1, 0), &parent->transform());
  child->addComponent<Collider>(boxDef(Vec3(1)));
  ASSERT_TRUE(physics.raycast(Vec3(0, 5, 20), kDown, hit));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
  parent->transform().setPosition(Vec3(0, 2, 20));
  parent->transform().setLocalScale(Vec3(2));
  ASSERT_TRUE(physics.raycast(Vec3(0, 9, 20), kDown, hit));
  // Parent height 2, plus the child's offset 1 scaled by 2, plus half of the doubled box: 2 + 2 +
  // 1 = 5.
  EXPECT_NEAR(hit.point.y, 2 + 2 * 1 + 1.0f, 1e-4f);
  // A new shape, a disabled collider, an inactive object.
  box->setDef(boxDef(Vec3(3)));
  ASSERT_TRUE(physics.raycast(Vec3(5, 5, 0), kDown, hit));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
  box->setEnabled(false);
  EXPECT_FALSE(physics.raycast(Vec3(5, 5, 0), kDown));
  // Enabled again first, so that the inactive object is the sole cause of the next miss.
  box->setEnabled(true);
  box->gameObject()->setActive(false);
  EXPECT_FALSE(physics.raycast(Vec3(5, 5, 0), kDown));
  box->gameObject()->setActive(true);
  EXPECT_TRUE(physics.raycast(Vec3(5, 5, 0), kDown));
  GameObject::destroy(box->gameObject());
  // Queried straight after destroy, again without a step: the collider must be gone at once. The
  // box pointer is not used past this point.
  EXPECT_FALSE(physics.raycast(Vec3(5, 5, 0), kDown));
}

TEST_F(PhysicsFixture, SphereCastAgainstShapes) {
  staticCollider("floor", Vec3(0, -0.5f, 0), boxDef(Vec3(10, 1, 10)));
  staticCollider("ramp", Vec3(20, 0, 0), rampMesh(-5, 5, 10, 3));  // 45°, through (20, 5)
  RaycastHit hit;
  ASSERT_TRUE(physics.sphereCast(Vec3(1, 5, 1), 0.5f, kDown, hit));
  EXPECT_EQ(hit.gameObject()->name, "floor");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // Onto the 45° slope: the sphere touches it when its centre is r·√2 above the surface.
  ASSERT_TRUE(physics.sphereCast(Vec3(20, 12, 0), 0.5f, kDown, hit));
  EXPECT_EQ(hit.gameObject()->name, "ramp");
  // 12 - 5 - 0.707 = 6.293. The straight drop is longer than the radius because the sphere touches
  // the slope off to one side, not with its lowest point.
  EXPECT_NEAR(hit.distance, 12 - 5 - 0.5f * std::sqrt(2.0f), 2e-3f);
  EXPECT_NEAR(hit.point.x, 20 + 0.5f * std::sqrt(0.5f), 2e-3f);  // centre - n r
  EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), 2e-3f);
  EXPECT_NEAR(hit.normal.y, std::sqrt(0.5f), 2e-3f);
  // x = 40 is clear of both shapes: the floor ends at x = 5 and the ramp at 25.
  EXPECT_FALSE(physics.sphereCast(Vec3(40, 10, 0), 0.5f, kDown, hit));
}

TEST_F(PhysicsFixture, OverlapSphereFindsTouchingCollidersOfEveryKind) {
  staticCollider("box", Vec3(0, 0, 0), boxDef(Vec3(1)));
  staticCollider("trigger", Vec3(1.2f, 0, 0), trig(sphereDef(0.5f)));
  staticCollider("ground", Vec3(0, -2, 0), groundMesh(5));
  ColliderDef cap;
  cap.type = ShapeType::Capsule;
  cap.radius = 0.2f;
  cap.height = 2.0f;
  // Direction 2 lays the capsule along z. The height of 2 includes the round ends, so it spans z 2
  // to 4.
  cap.direction = 2;
  staticCollider("capsule", Vec3(0, 0, 3), cap);  // reaches z = 2
  RigidBody* rb = body("ball", Vec3(-1.5f, 0, 0), sphereDef(0.3f));
  rb->setKinematic(true);
  auto names = [&](const Vec3& c, float r) {
    std::vector<std::string> out;
    for (Collider* col : physics.overlapSphere(c, r)) out.push_back(col->gameObject()->name);
    // Sorted so the checks don't depend on the order overlapSphere returns. Duplicates are kept
    // and would fail the comparison.
    std::sort(out.begin(), out.end());
    return out;
  };
  // The trigger starts at x = 0.7, 0.2 from the centre, so it is within 0.3. Overlaps report
  // triggers too.
  EXPECT_EQ(names(Vec3(0.5f, 0, 0), 0.3f), (std::vector<std::string>{"box", "trigger"}));
  // The gap to the capsule's tip is 2 - 1.7 = 0.3, between the two radii tried.
  EXPECT_EQ(names(Vec3(0, 0, 1.7f), 0.35f), (std::vector<std::string>{"capsule"}));
  EXPECT_EQ(names(Vec3(0, 0, 1.7f), 0.25f), (std::vector<std::string>{}));
  EXPECT_EQ(names(Vec3(3, -1.8f, 3), 0.25f), (std::vector<std::string>{"ground"}));
  // From x = -0.9 the ball's edge is 0.3 away and the box's face 0.4, so 0.45 reaches both and
  // 0.25 neither.
  EXPECT_EQ(names(Vec3(-0.9f, 0, 0), 0.45f), (std::vector<std::string>{"ball", "box"}));
  EXPECT_EQ(names(Vec3(-0.9f, 0, 0), 0.25f), (std::vector<std::string>{}));
}

TEST_F(PhysicsFixture, CollidersOfABodyAreHitAsThemselves) {
  RigidBodyDef bd;
  bd.useGravity = false;
  GameObject* skater = make("skater", Vec3(0, 0, 0));
  // The body is added before its colliders, one on the same object and one on a child; both must
  // still attach to it.
  auto* rb = skater->addComponent<RigidBody>(bd);
  Collider* torso = skater->addComponent<Collider>(sphereDef(0.3f, Vec3(0, 1, 0)));
  GameObject* board = make("board", Vec3(0, 0.1f, 0), &skater->transform());
  Collider* deck = board->addComponent<Collider>(boxDef(Vec3(0.3f, 0.05f, 0.8f)));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(0, 5, 0), kDown, hit));
  EXPECT_EQ(hit.collider, torso);
  EXPECT_EQ(hit.rigidbody(), rb);
  ASSERT_TRUE(physics.raycast(Vec3(0, 5, 0.3f), kDown, hit));
  EXPECT_EQ(hit.collider, deck);
  EXPECT_EQ(hit.rigidbody(), rb);
  EXPECT_NEAR(hit.point.y, 0.125f, 1e-4f);
  EXPECT_EQ(deck->attachedRigidBody(), rb);
  auto over = physics.overlapSphere(Vec3(0, 1, 0), 0.1f);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0], torso);
  // The body moves both.
  rb->setVelocity(Vec3(1, 0, 0));
  // 50 steps of 0.02 s at 1 m/s move the body to x = 1. With gravity off, its height does not
  // change.
  step(50);
  // z = 0.35 passes outside the torso's radius of 0.3 but still over the deck, which reaches z =
  // 0.4.
  ASSERT_TRUE(physics.raycast(Vec3(1, 5, 0.35f), kDown, hit));
  EXPECT_EQ(hit.collider, deck);
  // Without the body its colliders stay where they are, as static ones.
  skater->removeComponent(rb);
  // Had the old velocity lived on, these steps would carry the deck 0.2 along x, more than its
  // half width of 0.15, and the ray would miss it.
  step(10);
  ASSERT_TRUE(physics.raycast(Vec3(1, 5, 0.35f), kDown, hit));
  EXPECT_EQ(hit.collider, deck);
  EXPECT_EQ(hit.rigidbody(), nullptr);
  EXPECT_NEAR(skater->transform().position().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, NonFiniteTransformsAreLoggedNotFedToTheSolver) {
  std::vector<std::string> lines;
  int id = Log::addHandler([&](LogLevel, const std::string& l) { lines.push_back(l); });
  Log::setEcho(false);
  Collider* bad = staticCollider("bad", Vec3(0), boxDef(Vec3(1)));
  staticCollider("good", Vec3(5, 0, 0), boxDef(Vec3(1)));
  bad->transform().setPosition(Vec3(std::nanf(""), 0, 0));
  step(2);
  // The handler captures the local list by reference, so it has to be removed before the test
  // returns.
  Log::removeHandler(id);
  Log::setEcho(true);
  EXPECT_FALSE(lines.empty());
  // The NaN on one collider must not spoil queries against its neighbours.
  EXPECT_TRUE(physics.raycast(Vec3(5, 5, 0), kDown));
  bad->transform().setPosition(Vec3(-5, 0, 0));
  // A finite position alone makes the collider hittable again, with no step in between.
  EXPECT_TRUE(physics.raycast(Vec3(-5, 5, 0), kDown));
}

TEST_F(PhysicsFixture, BoundsAndClosestPoint) {
  GameObject* g = make("box", Vec3(1, 2, 3));
  g->transform().setRotation(angleAxis(90, Vec3(0, 1, 0)));
  // Scaling x by -2 makes the box 2 x 1 x 2. Being square in x and z, it keeps its extents under
  // the 90° turn: x 0 to 2, y 1.5 to 2.5, z 2 to 4.
  g->transform().setLocalScale(Vec3(-2, 1, 1));
  Collider* c = g->addComponent<Collider>(boxDef(Vec3(1, 1, 2)));  // world: 2 x 1 x 2 -> rotated 2 x 1 x 2
  Vec3 mn, mx;
  c->bounds(mn, mx);
  EXPECT_NEAR(mn.x, 0.0f, 1e-4f);
  EXPECT_NEAR(mx.x, 2.0f, 1e-4f);
  EXPECT_NEAR(mn.y, 1.5f, 1e-4f);
  EXPECT_NEAR(mx.z, 4.0f, 1e-4f);
  Vec3 p = c->closestPoint(Vec3(1, 10, 3));
  EXPECT_NEAR(p.y, 2.5f, 1e-3f);
  EXPECT_NEAR(p.x, 1.0f, 1e-3f);
  // A point inside the collider comes back unchanged, compared exactly rather than with a
  // tolerance.
  EXPECT_EQ(c->closestPoint(Vec3(1.2f, 2.1f, 3.3f)), Vec3(1.2f, 2.1f, 3.3f));
  Collider* s = make("ball", Vec3(0, 0, -5))->addComponent<Collider>(sphereDef(1.0f));
  p = s->closestPoint(Vec3(0, 0, -10));
  EXPECT_NEAR(p.z, -6.0f, 1e-3f);
  s->bounds(mn, mx);
  EXPECT_NEAR(mn.z, -6.0f, 1e-4f);
  EXPECT_NEAR(mx.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, BadShapesAreLoggedAndHarmless) {
  ColliderDef mesh;
  mesh.type = ShapeType::Mesh;
  mesh.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  mesh.indices = {0, 1, 7, 0, 1};  // an index out of range and a stray pair
  Collider* m = staticCollider("broken", Vec3(0), mesh);
  ColliderDef hull;
  hull.type = ShapeType::ConvexHull;
  Collider* h = staticCollider("empty", Vec3(3, 0, 0), hull);
  ColliderDef box = boxDef(Vec3(0, std::nanf(""), 1));
  staticCollider("nan", Vec3(6, 0, 0), box);
  std::vector<std::string> lines;
  // Added after the three bad shapes were created, so the lines counted below are logged while the
  // ball is made and stepped.
  int id = Log::addHandler([&](LogLevel, const std::string& l) { lines.push_back(l); });
  Log::setEcho(false);
  RigidBody* rb = body("ball", Vec3(0, 1, 0), sphereDef(0.2f));
  step(60);
  Log::removeHandler(id);
  Log::setEcho(true);
  EXPECT_GE(lines.size(), 2u);
  // Free fall over 60 steps is about 7.2 m, so from y = 1 the ball ends near -6 unless a broken
  // shape holds it.
  EXPECT_LT(rb->transform().position().y, -1.0f);  // nothing to stop it
  // (0.2, 0.2) lies inside the triangle the three points would form, but no valid index triple
  // builds it. The ball, at x = z = 0 with radius 0.2, is out of the ray's way.
  EXPECT_FALSE(physics.raycast(Vec3(0.2f, 5, 0.2f), kDown, 100));
  (void)m;
  (void)h;
}
