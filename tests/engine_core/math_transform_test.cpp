#include <gtest/gtest.h>

#include <cmath>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/world.h"

using namespace eng;

namespace {
void expectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, HeadingPointsAlongSinCos) {
  for (float th : {0.f, 30.f, 90.f, 135.f, 200.f, 359.f}) {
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
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 270}, {45, 180, 270}},
  };
  for (auto& c : cases) {
    Vec3 e = toEuler(fromEuler(c.in));
    expectVec(e, c.out, 1e-2f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.f);
      EXPECT_LT(e[i], 360.f);
    }
  }
}

TEST(Angles, WrapAndDelta) {
  EXPECT_FLOAT_EQ(wrap360(-30), 330);
  EXPECT_FLOAT_EQ(wrap360(720), 0);
  EXPECT_FLOAT_EQ(wrap180(190), -170);
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
}

TEST(Transform, ParentChildWorldValues) {
  World w;
  GameObject* p = GameObject::create("p");
  GameObject* c = GameObject::create("c", &p->transform());
  p->transform().setPosition({10, 0, 0});
  p->transform().setRotation(fromEuler(0, 90, 0));
  c->transform().setLocalPosition({0, 0, 2});
  expectVec(c->transform().position(), {12, 0, 0});
  expectVec(c->transform().forward(), {1, 0, 0});
  // Reparent keeping the world pose.
  c->transform().setParent(nullptr);
  expectVec(c->transform().position(), {12, 0, 0});
  expectVec(c->transform().forward(), {1, 0, 0});
  EXPECT_EQ(p->transform().childCount(), 0);
}

TEST(Transform, MirroredScaleFlipsX) {
  World w;
  GameObject* p = GameObject::create("p");
  p->transform().setLocalScale({-1, 1, 1});
  expectVec(p->transform().transformPoint({2, 1, 3}), {-2, 1, 3});
  EXPECT_LT(glm::determinant(p->transform().localToWorld()), 0.f);
}

TEST(Transform, RotateAroundAndInverse) {
  World w;
  GameObject* g = GameObject::create("g");
  g->transform().setPosition({1, 0, 0});
  g->transform().rotateAround({0, 0, 0}, kUp, 90);
  expectVec(g->transform().position(), {0, 0, -1});
  Vec3 wp{3, 4, 5};
  expectVec(g->transform().transformPoint(g->transform().inverseTransformPoint(wp)), wp);
}

TEST(Transform, VersionChangesWithParent) {
  World w;
  GameObject* p = GameObject::create("p");
  GameObject* c = GameObject::create("c", &p->transform());
  uint64_t v = c->transform().version();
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
  EXPECT_EQ(GameObject::find("a/b/c"), c);
  EXPECT_EQ(a->transform().find("b/c"), &c->transform());
  EXPECT_EQ(GameObject::findWithTag("Jib"), c);
  b->setActive(false);
  EXPECT_EQ(GameObject::find("c"), nullptr);           // inactive in the hierarchy
  EXPECT_TRUE(GameObject::findGameObjectsWithTag("Jib").empty());
  EXPECT_EQ(a->transform().find("b/c"), &c->transform());  // children are found when inactive
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
}
