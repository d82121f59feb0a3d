// Sphere casts against triangle meshes give exactly the hit Bullet's own sweep gives (the
// query skips triangles it cannot reach first, and must never skip the one it meets), and
// queries that start inside a rigid body's colliders skip that body.
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>

#include "physics_fixture.h"

using namespace eng;
using namespace phys_test;

namespace {

// Bumpy ground of 20 x 20 cells over 40 m, with a wall 2 m high standing across it at x = 6.
ColliderDef bumpyPark() {
  ColliderDef d;
  d.type = ShapeType::Mesh;
  const int n = 20;
  const float cell = 2.0f;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      float x = -20 + i * cell, z = -20 + j * cell;
      d.points.push_back({x, 0.6f * std::sin(0.7f * x) * std::cos(0.5f * z), z});
    }
  auto at = [&](int i, int j) { return unsigned(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      d.indices.insert(d.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      d.indices.insert(d.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  unsigned w = unsigned(d.points.size());
  d.points.insert(d.points.end(), {{6, -1, -8}, {6, -1, 8}, {6, 2, 8}, {6, 2, -8}});
  d.indices.insert(d.indices.end(), {w, w + 1, w + 2, w, w + 2, w + 3});
  return d;
}

// The nearest hit as our query ranks them: earliest fraction, the first found on a tie,
// none from triangles the sphere starts touching.
struct Nearest : btCollisionWorld::ConvexResultCallback {
  float length = 0;
  bool found = false;
  float fraction = 0;
  btVector3 point, normal;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    float f = float(r.m_hitFraction);
    if (f * length >= 1e-5f && (!found || f < fraction)) {
      found = true;
      fraction = f;
      point = r.m_hitPointLocal;
      normal = r.m_hitNormalLocal;
    }
    if (found) m_closestHitFraction = std::nextafter(fraction, 2.0f);
    return m_closestHitFraction;
  }
};

}  // namespace

TEST_F(PhysicsFixture, SphereCastOnAMeshFindsWhatBulletsOwnSweepFinds) {
  ColliderDef park = bumpyPark();
  staticCollider("park", Vec3(0), park);
  // Far away, so that a cast's length is its own maximum distance.
  staticCollider("far", Vec3(300, 0, 300), boxDef(Vec3(1)));

  // The same triangles, swept by Bullet alone.
  std::vector<btVector3> verts;
  for (const Vec3& p : park.points) verts.emplace_back(p.x, p.y, p.z);
  std::vector<int> tris(park.indices.begin(), park.indices.end());
  btTriangleIndexVertexArray mesh(int(tris.size() / 3), tris.data(), int(3 * sizeof(int)), int(verts.size()),
                                  reinterpret_cast<btScalar*>(verts.data()), int(sizeof(btVector3)));
  btBvhTriangleMeshShape shape(&mesh, true);
  btCollisionObject obj;
  obj.setCollisionShape(&shape);

  int hits = 0, misses = 0;
  for (float radius : {0.3f, 0.9f})
    for (float len : {4.0f, 12.0f})
      for (int ox = -3; ox <= 3; ++ox)
        for (int oz = -3; oz <= 3; ++oz)
          for (int a = 0; a < 12; ++a) {
            // Some start low, touching the bumps: triangles a sweep starts on do not count.
            float y = a >= 8 ? 0.25f : 1.0f + radius + 0.4f * (a % 3);
            Vec3 origin(ox * 4.1f + 0.3f, y, oz * 3.7f - 0.2f);
            float ang = a * 0.785f + 0.1f;
            Vec3 dir = glm::normalize(Vec3(std::cos(ang), -0.05f * (a % 4), std::sin(ang)));
            SCOPED_TRACE(testing::Message() << "r " << radius << " len " << len << " from " << origin.x << ","
                                            << origin.y << "," << origin.z << " angle " << ang);
            btSphereShape sphere(radius);
            btVector3 from(origin.x, origin.y, origin.z);
            Vec3 d = dir / magnitude(dir);  // as the query normalises it
            btVector3 to = from + btVector3(d.x, d.y, d.z) * len;
            Nearest ref;
            ref.length = len;
            btCollisionWorld::objectQuerySingle(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                                btTransform(btQuaternion::getIdentity(), to), &obj, &shape,
                                                obj.getWorldTransform(), ref, 0);
            RaycastHit hit;
            bool got = physics.sphereCast(origin, radius, dir, hit, len);
            ASSERT_EQ(got, ref.found);
            if (!got) {
              ++misses;
              continue;
            }
            ++hits;
            EXPECT_EQ(hit.gameObject()->name, "park");
            EXPECT_EQ(hit.distance, ref.fraction * len);
            EXPECT_EQ(hit.point, Vec3(ref.point.x(), ref.point.y(), ref.point.z()));
            EXPECT_EQ(hit.normal, normalizedOrZero(Vec3(ref.normal.x(), ref.normal.y(), ref.normal.z())));
          }
  // The table meets the ground, the wall and open air.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
}

TEST_F(PhysicsFixture, QueriesFromInsideABodySkipIt) {
  staticCollider("floor", Vec3(0, -0.5f, 0), boxDef(Vec3(10, 1, 10)));
  RigidBodyDef bd;
  bd.useGravity = false;
  bd.isKinematic = true;
  GameObject* skater = make("skater", Vec3(0, 0.5f, 0));
  skater->addComponent<RigidBody>(bd);
  skater->addComponent<Collider>(sphereDef(0.4f, Vec3(0, 0.5f, 0)));  // off the origin: a compound
  // From the body's middle the floor is met; from just above it, the body. Radius 0: a ray.
  struct Case {
    float y, radius;
    const char* name;
    float distance;
  };
  for (const Case& c : {Case{1, 0, "floor", 1.0f}, Case{1, 0.2f, "floor", 0.8f}, Case{1.45f, 0, "skater", 0.05f},
                        Case{1.7f, 0.2f, "skater", 0.1f}}) {
    SCOPED_TRACE(testing::Message() << "from y " << c.y << " radius " << c.radius);
    RaycastHit hit;
    bool got = c.radius > 0 ? physics.sphereCast(Vec3(0, c.y, 0), c.radius, Vec3(0, -1, 0), hit)
                            : physics.raycast(Vec3(0, c.y, 0), Vec3(0, -1, 0), hit);
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject()->name, c.name);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  }
}
