// A small World with helpers to build the scenes of the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/world.h"

namespace phys_test {

using namespace eng;

constexpr float kDt = 0.02f;

inline ColliderDef boxDef(const Vec3& size, const Vec3& center = Vec3(0)) {
  ColliderDef d;
  d.type = ShapeType::Box;
  d.size = size;
  d.center = center;
  return d;
}
inline ColliderDef sphereDef(float r, const Vec3& center = Vec3(0)) {
  ColliderDef d;
  d.type = ShapeType::Sphere;
  d.radius = r;
  d.center = center;
  return d;
}
inline ColliderDef trig(ColliderDef d) {
  d.isTrigger = true;
  return d;
}
// A wedge rising along +x from (x0, 0) to (x1, h), z in [-w, w], as hull points.
inline std::vector<Vec3> wedgePoints(float x0, float x1, float h, float w) {
  return {{x0, 0, -w}, {x0, 0, w}, {x1, 0, -w}, {x1, 0, w}, {x1, h, -w}, {x1, h, w}};
}
// The sloped face and the floor of that wedge as a triangle mesh (faces outwards).
inline ColliderDef rampMesh(float x0, float x1, float h, float w) {
  ColliderDef d;
  d.type = ShapeType::Mesh;
  d.points = {{x0, 0, -w}, {x0, 0, w}, {x1, h, w}, {x1, h, -w}};
  d.indices = {0, 1, 2, 0, 2, 3};
  return d;
}
// A flat square of triangles at y = 0.
inline ColliderDef groundMesh(float half) {
  ColliderDef d;
  d.type = ShapeType::Mesh;
  d.points = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
  d.indices = {0, 1, 2, 0, 2, 3};
  return d;
}

struct PhysicsFixture : ::testing::Test {
  World world;
  Physics& physics = world.physics();

  GameObject* make(const std::string& name, const Vec3& pos = Vec3(0), Transform* parent = nullptr) {
    GameObject* g = GameObject::create(name, parent);
    if (parent)
      g->transform().setLocalPosition(pos);
    else
      g->transform().setPosition(pos);
    return g;
  }
  Collider* staticCollider(const std::string& name, const Vec3& pos, const ColliderDef& d) {
    return make(name, pos)->addComponent<Collider>(d);
  }
  RigidBody* body(const std::string& name, const Vec3& pos, const ColliderDef& d, RigidBodyDef bd = {}) {
    GameObject* g = make(name, pos);
    g->addComponent<Collider>(d);
    return g->addComponent<RigidBody>(bd);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      physics.step(kDt);
      physics.reportTriggers();
    }
  }
};

}  // namespace phys_test
