/*
 * Pins down the conventions of the engine's maths and scene tree by comparing results with numbers
 * worked by hand or with the same value reached by a second, plainer route. The first tests need
 * nothing but free functions; those on transforms and objects declare a World before creating
 * anything, because GameObject::create is handed no world. Parents are passed at creation or
 * through setParent, and world values are then read from the child to see what came down the
 * chain. The later tests also compare version numbers and the global change count, so a faster
 * path must leave the same bookkeeping as the slower one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/world.h"

using namespace eng;

namespace {
// The tolerance is absolute and per component, so it suits values near 1; callers with larger
// numbers, such as angles in degrees, pass a wider one.
void expectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, HeadingPointsAlongSinCos) {
  for (float th : {0.f, 30.f, 90.f, 135.f, 200.f, 359.f}) {
    // Heading runs from +z towards +x: at 90 degrees forward (0, 0, 1) becomes (1, 0, 0), so sine
    // belongs to x and cosine to z.
    Vec3 f = fromEuler(0, th, 0) * kForward;
    expectVec(f, {std::sin(deg2rad(th)), 0, std::cos(deg2rad(th))});
  }
}

TEST(Euler, AppliesZThenXThenY) {
  // Roll 90 about z turns right into up; then pitch 90 about x turns up into forward;
  // then yaw 90 about y turns forward into right. Any other order lands elsewhere.
  Vec3 r = fromEuler(90, 90, 90) * kRight;
  expectVec(r, {1, 0, 0});
  expectVec(fromEuler(90, 0, 0) * kUp, {0, 0, 1});
  // Forward under pitch 30 then yaw 90: z pitched down to (0, -0.5, 0.866), then yawed to +x.
  Vec3 f = fromEuler(30, 90, 0) * kForward;
  expectVec(f, {0.8660254f, -0.5f, 0});
}

TEST(Euler, ReadsBackInRange) {
  struct Case { Vec3 in, out; };
  // Angles come back in [0, 360), so -10 reads as 350 and 370 as 10. The pitches stay well short
  // of 90, where yaw and roll turn about the same axis and the angles read back would no longer be
  // unique.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 270}, {45, 180, 270}},
  };
  for (auto& c : cases) {
    Vec3 e = toEuler(fromEuler(c.in));
    // The trip through a quaternion and inverse trigonometry costs float precision in degrees,
    // hence the wider tolerance.
    expectVec(e, c.out, 1e-2f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.f);
      // The upper bound is strict: a full turn has to read as 0, not 360.
      EXPECT_LT(e[i], 360.f);
    }
  }
}

TEST(Angles, WrapAndDelta) {
  EXPECT_FLOAT_EQ(wrap360(-30), 330);
  EXPECT_FLOAT_EQ(wrap360(720), 0);
  // 190 lies past the half turn, so it becomes 190 - 360 = -170.
  EXPECT_FLOAT_EQ(wrap180(190), -170);
  // The arguments are from, then to, and the result is the short way with its sign: 10 - 350 =
  // -340, plus a full turn is 20. Swapping them gives -20.
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
}

TEST(Transform, ParentChildWorldValues) {
  World w;
  GameObject* p = GameObject::create("p");
  GameObject* c = GameObject::create("c", &p->transform());
  p->transform().setPosition({10, 0, 0});
  p->transform().setRotation(fromEuler(0, 90, 0));
  // The parent's yaw of 90 turns the local offset (0, 0, 2) into (2, 0, 0); adding the parent's
  // position gives x = 12.
  c->transform().setLocalPosition({0, 0, 2});
  expectVec(c->transform().position(), {12, 0, 0});
  expectVec(c->transform().forward(), {1, 0, 0});
  // Reparent keeping the world pose.
  c->transform().setParent(nullptr);
  expectVec(c->transform().position(), {12, 0, 0});
  expectVec(c->transform().forward(), {1, 0, 0});
  // Leaving must also take the child out of the old parent's list, not just clear the child's own
  // link.
  EXPECT_EQ(p->transform().childCount(), 0);
}

TEST(Transform, MirroredScaleFlipsX) {
  World w;
  GameObject* p = GameObject::create("p");
  p->transform().setLocalScale({-1, 1, 1});
  expectVec(p->transform().transformPoint({2, 1, 3}), {-2, 1, 3});
  // The determinant's sign is that of the product of the scales, here -1 * 1 * 1. A negative value
  // marks a mirrored matrix, which no rotation can produce.
  EXPECT_LT(glm::determinant(p->transform().localToWorld()), 0.f);
}

TEST(Transform, RotateAroundAndInverse) {
  World w;
  GameObject* g = GameObject::create("g");
  g->transform().setPosition({1, 0, 0});
  g->transform().rotateAround({0, 0, 0}, kUp, 90);
  // A quarter turn about up carries +z to +x and therefore +x to -z, which is where the point (1,
  // 0, 0) ends.
  expectVec(g->transform().position(), {0, 0, -1});
  Vec3 wp{3, 4, 5};
  expectVec(g->transform().transformPoint(g->transform().inverseTransformPoint(wp)), wp);
}

TEST(Transform, VersionChangesWithParent) {
  World w;
  GameObject* p = GameObject::create("p");
  GameObject* c = GameObject::create("c", &p->transform());
  uint64_t v = c->transform().version();
  // The child's own local values are not touched after its version was read, so the rise must come
  // from the parent. Code that compares versions to spot movement relies on this.
  p->transform().setPosition({1, 2, 3});
  EXPECT_GT(c->transform().version(), v);
}

TEST(GameObject, FindByNamePathAndTag) {
  World w;
  GameObject* a = GameObject::create("a");
  GameObject* b = GameObject::create("b", &a->transform());
  GameObject* c = GameObject::create("c", &b->transform());
  c->tag = "Jib";
  EXPECT_EQ(GameObject::find("c"), c);
  // A name with slashes is a path walked from a root object, while Transform::find below takes a
  // path relative to the transform it is called on.
  EXPECT_EQ(GameObject::find("a/b/c"), c);
  EXPECT_EQ(a->transform().find("b/c"), &c->transform());
  EXPECT_EQ(GameObject::findWithTag("Jib"), c);
  // Switching off b leaves c's own flag set. The global searches go by the state of the whole
  // chain and lose c, but the relative path still reaches it.
  b->setActive(false);
  EXPECT_EQ(GameObject::find("c"), nullptr);           // inactive in the hierarchy
  EXPECT_TRUE(GameObject::findGameObjectsWithTag("Jib").empty());
  EXPECT_EQ(a->transform().find("b/c"), &c->transform());  // children are found when inactive
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
}

namespace {
// The world matrix composed from the local values, the long way.
Mat4 composed(const Transform& t) {
  // With column vectors the rightmost factor acts first: scale, then rotation, then translation.
  // Another order would scale or turn the offset itself.
  Mat4 m = glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1), t.localScale());
  // The parent's matrix goes on the left so that it acts after the child's; the recursion ends at
  // the transform without a parent.
  return t.parent() ? composed(*t.parent()) * m : m;
}
// glm indexes the column first, then the row. EXPECT_FLOAT_EQ allows 4 units in the last place,
// much tighter than expectVec.
void expectMat(const Mat4& a, const Mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(a[c][r], b[c][r]) << "column " << c << " row " << r;
}
}  // namespace

// World values are kept between reads; every change anywhere up the chain must show.
TEST(Transform, KeptWorldValuesFollowEveryChangeUpTheChain) {
  World w;
  GameObject* a = GameObject::create("a");
  GameObject* b = GameObject::create("b", &a->transform());
  GameObject* c = GameObject::create("c", &b->transform());
  GameObject* d = GameObject::create("d");
  c->transform().setLocalPosition({0, 0, 1});
  Transform& t = c->transform();
  // Reading the world values at each step matters: it gives the transform something to keep, which
  // the next change must then invalidate. One check at the end could not show a stale value.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    expectMat(t.localToWorld(), composed(t));
    // Column 3 of the matrix holds the translation.
    expectVec(t.position(), Vec3(composed(t)[3]));
    Quat q = t.rotation();
    // This product spells out the chain a, b, t by hand; the next line replaces it while t hangs
    // below d, which has no parent.
    Quat want = a->transform().localRotation() * b->transform().localRotation() * t.localRotation();
    if (t.parent() == &d->transform()) want = d->transform().localRotation() * t.localRotation();
    // q and -q are the same rotation, so the absolute dot product is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(q, want)), 1.f, 1e-5f);
    Vec3 s = t.localScale();
    // The expected scale is the plain product of local scales, component by component, without
    // regard to rotations in between.
    for (Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
    expectVec(t.lossyScale(), s);
  };
  check("start");
  a->transform().setPosition({5, 0, 0});
  check("grandparent moved");
  a->transform().setRotation(fromEuler(0, 90, 0));
  check("grandparent turned");
  b->transform().setLocalScale({2, 2, 2});
  check("parent scaled");
  d->transform().setPosition({0, 3, 0});
  d->transform().setLocalScale({1, 3, 1});
  t.setParent(&d->transform(), false);
  check("new parent");
  d->transform().rotate(kUp, 45);
  check("new parent turned");
  // b has not changed since t left it, so the change of parent alone has to refresh the kept
  // values.
  t.setParent(&b->transform(), false);
  check("back again");
}

TEST(GameObject, ActiveInHierarchyFollowsActivationAndNewParents) {
  World w;
  GameObject* a = GameObject::create("a");
  GameObject* b = GameObject::create("b", &a->transform());
  GameObject* c = GameObject::create("c");
  auto* beh = c->addComponent<Behaviour>();
  EXPECT_TRUE(beh->isActiveAndEnabled());
  a->setActive(false);
  EXPECT_FALSE(b->activeInHierarchy());
  EXPECT_TRUE(c->activeInHierarchy());
  // c joins a branch that is already inactive, so its state and its component's must change
  // although setActive is not called on c.
  c->transform().setParent(&b->transform());
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_FALSE(beh->isActiveAndEnabled());
  a->setActive(true);
  EXPECT_TRUE(c->activeInHierarchy());
  b->setActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  // Becoming a root frees c from b's inactive state, since its own flag was on throughout.
  c->transform().setParent(nullptr);
  EXPECT_TRUE(c->activeInHierarchy());
  EXPECT_TRUE(beh->isActiveAndEnabled());
  beh->setEnabled(false);
  EXPECT_FALSE(beh->isActiveAndEnabled());
}

// Posing a rig in one batch must leave exactly what the setters one by one leave: the
// values, and versions that physics and the renderer compare against.
TEST(Transform, PosingARigAtOnceMatchesPosingItBoneByBone) {
  World w;
  struct Rig {
    GameObject *root, *hips, *spine, *arm, *hand, *leg, *board;
  };
  auto build = [](const std::string& n) {
    Rig r;
    r.root = GameObject::create(n);
    r.hips = GameObject::create("hips", &r.root->transform());
    r.spine = GameObject::create("spine", &r.hips->transform());
    r.arm = GameObject::create("arm", &r.spine->transform());
    r.hand = GameObject::create("hand", &r.arm->transform());  // below a bone, not posed
    r.leg = GameObject::create("leg", &r.hips->transform());
    r.board = GameObject::create("board", &r.root->transform());  // never posed
    return r;
  };
  Rig one = build("one"), all = build("all");
  auto poses = [](const Rig& r) {
    std::vector<Transform::LocalPose> p(4);
    // A child before its parent, and positions on some bones only.
    p[0] = {&r.arm->transform(), angleAxis(30, kUp), Vec3(0), false};
    p[1] = {&r.hips->transform(), angleAxis(-10, kRight), Vec3(0, 1, 0), true};
    // glm's constructor takes w first, so this is the identity at length 2; both routes must store
    // it at length 1.
    p[2] = {&r.leg->transform(), Quat(2, 0, 0, 0), Vec3(0.1f, -0.5f, 0), true};  // normalised on the way in
    p[3] = {&r.spine->transform(), angleAxis(5, kForward), Vec3(0), false};
    return p;
  };
  auto nodes = [](const Rig& r) {
    return std::vector<GameObject*>{r.root, r.hips, r.spine, r.arm, r.hand, r.leg, r.board};
  };

  // The change counter is static and both rigs advance it, so counts and versions are compared as
  // differences from a baseline taken just before each posing.
  uint64_t base1 = Transform::changeCount();
  for (const auto& p : poses(one)) {
    p.t->setLocalRotation(p.rot);
    if (p.hasPos) p.t->setLocalPosition(p.pos);
  }
  uint64_t count1 = Transform::changeCount() - base1;
  uint64_t base2 = Transform::changeCount();
  Transform::setLocalPoses(all.root->transform(), poses(all));
  EXPECT_EQ(Transform::changeCount() - base2, count1);

  auto n1 = nodes(one), n2 = nodes(all);
  for (size_t i = 0; i < n1.size(); ++i) {
    SCOPED_TRACE(n1[i]->name);
    const Transform& t1 = n1[i]->transform();
    const Transform& t2 = n2[i]->transform();
    EXPECT_EQ(t1.localRotation(), t2.localRotation());
    EXPECT_EQ(t1.localPosition(), t2.localPosition());
    // A version above the baseline means the node was touched by this posing, directly or through
    // a parent. The root and board should stay at or below it in both rigs.
    bool moved1 = t1.version() > base1, moved2 = t2.version() > base2;
    EXPECT_EQ(moved1, moved2);
    if (moved1) EXPECT_EQ(t1.version() - base1, t2.version() - base2);
    expectMat(t2.localToWorld(), t1.localToWorld());
  }

  // A transform outside the root is still posed, one by one.
  GameObject* stray = GameObject::create("stray");
  Transform::setLocalPoses(all.root->transform(), {{&stray->transform(), angleAxis(90, kUp), Vec3(1, 2, 3), true}});
  EXPECT_EQ(stray->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(std::fabs(glm::dot(stray->transform().localRotation(), angleAxis(90, kUp))), 1.f, 1e-6f);
}

TEST(Transform, SetPositionAndRotationLeavesWhatTheTwoSettersLeave) {
  World w;
  auto rig = [](const char* n) {
    GameObject* p = GameObject::create(n);
    // The parent is moved and turned so that world and local values differ; under an identity
    // parent a missing conversion would pass unnoticed.
    p->transform().setPosition({1, 2, 3});
    p->transform().setRotation(angleAxis(40, kUp));
    GameObject* b = GameObject::create("body", &p->transform());
    GameObject* c = GameObject::create("nose", &b->transform());
    return std::vector<Transform*>{&b->transform(), &c->transform()};
  };
  auto one = rig("one"), both = rig("both");
  const Vec3 pos{4, 0, -2};
  const Quat rot = angleAxis(-75, kUp) * angleAxis(10, kRight);
  uint64_t base1 = Transform::changeCount();
  one[0]->setPosition(pos);
  one[0]->setRotation(rot);
  // This reading closes the count for the two setters and is also the baseline for the combined
  // call, so nothing may change a transform in between.
  uint64_t base2 = Transform::changeCount();
  both[0]->setPositionAndRotation(pos, rot);
  EXPECT_EQ(Transform::changeCount() - base2, base2 - base1);
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i]->localPosition(), both[i]->localPosition());
    EXPECT_EQ(one[i]->localRotation(), both[i]->localRotation());
    // The nose is not set directly, so its version shows that the combined call reaches children
    // as often as the two setters do.
    EXPECT_EQ(one[i]->version() - base1, both[i]->version() - base2);
  }
}
