// Mesh and collider building blocks for the park object templates: boxes, extruded
// ramp profiles, height fields (corners, pyramids), cylinders and rings, with two
// sub-meshes (0 surface, 1 edge / frame / rail) so each object carries two material slots.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace jibcontent {

// Keeps a turned volume (a grind line across its object) the size it is meant to be when
// the object is scaled unevenly: the physics scales a collider by the product of the
// local scales along each axis, which is wrong for a child turned against its parent.
// Sets the local scale so that product equals the true world size of `design`.
class JibAxisFit : public eng::Behaviour {
 public:
  eng::Vec3 design{1};  // the intended local scale
  void fit();
  void start() override { fit(); }
  void fixedUpdate() override { fit(); }
};

struct MeshBuilder {
  std::vector<eng::Vec3> pos;
  std::vector<eng::Vec3> nrm;
  std::vector<eng::Vec2> uv;
  std::vector<uint32_t> idx[2];
  float uvScale = 0.5f;  // texture repeats per metre

  void tri(int sub, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c);
  void quad(int sub, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d);  // a b c d around
  void box(int sub, eng::Vec3 mn, eng::Vec3 mx);
  // A profile in the (z, y) plane (points from low z to high z along the top, y >= 0),
  // extruded from x0 to x1, closed down to y = 0 at the sides and ends.
  void profile(int sub, const std::vector<eng::Vec2>& zy, float x0, float x1, int capSub = -1);
  // Height field y = h(x, z) >= 0 over a rectangle, with walls down to y = 0 all round.
  void heightField(int sub, const std::function<float(float, float)>& h, float x0, float x1, float z0, float z1, int nx,
                   int nz, int wallSub = -1);
  // Cylinder between two points.
  void cylinder(int sub, eng::Vec3 a, eng::Vec3 b, float r, int seg = 10);
  // The inside of a tube around the z axis (radius r, from z0 to z1), angles a0..a1
  // in degrees measured from straight down, seen from inside.
  void tubeInside(int sub, float r, float z0, float z1, float a0, float a1, int seg, float thick, int outerSub);
  std::shared_ptr<eng::Mesh> mesh(const std::string& name) const;
  // All triangles of the chosen sub-meshes as a collider shape.
  eng::ColliderDef meshCollider(bool sub0 = true, bool sub1 = true) const;
  eng::ColliderDef hullCollider() const;
  bool empty() const { return pos.empty(); }
};

}  // namespace jibcontent
