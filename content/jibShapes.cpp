/*
 * Collects triangles for the park models and turns them into render meshes and collider shapes.
 * The shape methods break their surfaces into quads and triangles, which all pass through tri(),
 * the one place that appends to the shared position, normal, UV and index lists. Shapes therefore
 * add up in one builder until mesh(), meshCollider() or hullCollider() copies the lists out. The
 * axis fit at the end is separate: it corrects a child's scale under a stretched parent.
 */
#include "content/jibShapes.h"

#include <cmath>

using eng::Vec2;
using eng::Vec3;

namespace jibcontent {

namespace {
// Projects along the axis the normal leans to most, so textures keep their scale across
// neighbouring faces. Ties go to y first, then x: a 45 degree ramp is mapped from above.
Vec2 planarUv(const Vec3& p, const Vec3& n, float s) {
  Vec3 a = glm::abs(n);
  if (a.y >= a.x && a.y >= a.z) return Vec2{p.x * s, p.z * s};
  if (a.x >= a.z) return Vec2{p.z * s, p.y * s};
  return Vec2{p.x * s, p.y * s};
}
}  // namespace

// Corners must run counter-clockwise seen from outside, since their order decides the normal.
// Vertices are not shared between triangles, which gives flat shading with hard edges.
void MeshBuilder::tri(int sub, Vec3 a, Vec3 b, Vec3 c) {
  Vec3 n = glm::cross(b - a, c - a);
  float l = glm::length(n);
  // Triangles with almost no area are dropped, which avoids dividing by zero and lets callers pass
  // quads with two corners in the same place.
  if (l < 1e-9f) return;
  n /= l;
  uint32_t base = static_cast<uint32_t>(pos.size());
  for (const Vec3& p : {a, b, c}) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(planarUv(p, n, uvScale));
  }
  idx[sub].insert(idx[sub].end(), {base, base + 1, base + 2});
}

// Corners go round the edge in order, and the split runs from a to c. Each half gets its own
// normal, so a quad that is not flat shows a crease there.
void MeshBuilder::quad(int sub, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  tri(sub, a, b, c);
  tri(sub, a, c, d);
}

// mn must be the smaller corner on each axis; swapping one axis turns the faces inward.
void MeshBuilder::box(int sub, Vec3 mn, Vec3 mx) {
  Vec3 p[8] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mn.x, mx.y, mn.z},
               {mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}};
  quad(sub, p[0], p[3], p[2], p[1]);  // -z
  quad(sub, p[4], p[5], p[6], p[7]);  // +z
  quad(sub, p[0], p[4], p[7], p[3]);  // -x
  quad(sub, p[1], p[2], p[6], p[5]);  // +x
  quad(sub, p[3], p[7], p[6], p[2]);  // +y
  quad(sub, p[0], p[1], p[5], p[4]);  // -y
}

// Extrudes a side outline along x; in each point x is the z position and y the height. z must rise
// along the list and x0 be below x1 for faces to point outwards. No underside is made. The points
// (0,0), (2,1), (4,1) give a slope, a flat top and an end wall of height 1 at z = 4.
void MeshBuilder::profile(int sub, const std::vector<Vec2>& zy, float x0, float x1, int capSub) {
  if (zy.size() < 2) return;
  if (capSub < 0) capSub = sub;
  for (size_t k = 0; k + 1 < zy.size(); ++k) {
    Vec2 a = zy[k], b = zy[k + 1];
    if (a.y <= 0 && b.y <= 0) continue;  // on the ground: the ground is drawn there
    // top strip (faces up / outwards)
    quad(sub, Vec3{x0, a.y, a.x}, Vec3{x0, b.y, b.x}, Vec3{x1, b.y, b.x}, Vec3{x1, a.y, a.x});
    // side caps: trapezoid under the segment
    if (a.y > 0 || b.y > 0) {
      // Where one end of the segment is at height 0 the trapezoid shrinks to a triangle, and tri()
      // discards the empty half.
      quad(capSub, Vec3{x0, 0, a.x}, Vec3{x0, 0, b.x}, Vec3{x0, b.y, b.x}, Vec3{x0, a.y, a.x});
      quad(capSub, Vec3{x1, 0, a.x}, Vec3{x1, a.y, a.x}, Vec3{x1, b.y, b.x}, Vec3{x1, 0, b.x});
    }
  }
  Vec2 f = zy.front(), l = zy.back();
  if (f.y > 0) quad(capSub, Vec3{x0, 0, f.x}, Vec3{x0, f.y, f.x}, Vec3{x1, f.y, f.x}, Vec3{x1, 0, f.x});
  if (l.y > 0) quad(capSub, Vec3{x0, 0, l.x}, Vec3{x1, 0, l.x}, Vec3{x1, l.y, l.x}, Vec3{x0, l.y, l.x});
}

// Samples h on a grid of nx by nz cells and closes the four sides down to the ground. Both counts
// must be at least 1, and h must return the same height for the same point, as shared corners are
// sampled repeatedly.
void MeshBuilder::heightField(int sub, const std::function<float(float, float)>& h, float x0, float x1, float z0,
                              float z1, int nx, int nz, int wallSub) {
  if (wallSub < 0) wallSub = sub;
  auto P = [&](int i, int j) {
    float x = x0 + (x1 - x0) * i / nx, z = z0 + (z1 - z0) * j / nz;
    return Vec3{x, std::max(0.0f, h(x, z)), z};
  };
  // Cells lying flat on the ground are left out (the ground is drawn there).
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      Vec3 a = P(i, j), b = P(i, j + 1), c = P(i + 1, j + 1), d = P(i + 1, j);
      if (a.y <= 0 && b.y <= 0 && c.y <= 0 && d.y <= 0) continue;
      quad(sub, a, b, c, d);
    }
  auto ground = [](Vec3 v) { return Vec3{v.x, 0, v.z}; };
  for (int i = 0; i < nx; ++i) {
    Vec3 a = P(i, 0), b = P(i + 1, 0);
    // Border walls appear only where an edge rises above the ground, so a surface that fades out
    // to 0 gets none there.
    if (a.y > 0 || b.y > 0) quad(wallSub, ground(a), a, b, ground(b));
    Vec3 c = P(i, nz), d = P(i + 1, nz);
    if (c.y > 0 || d.y > 0) quad(wallSub, ground(c), ground(d), d, c);
  }
  for (int j = 0; j < nz; ++j) {
    Vec3 a = P(0, j), b = P(0, j + 1);
    if (a.y > 0 || b.y > 0) quad(wallSub, ground(a), ground(b), b, a);
    Vec3 c = P(nx, j), d = P(nx, j + 1);
    if (c.y > 0 || d.y > 0) quad(wallSub, ground(c), c, d, ground(d));
  }
}

void MeshBuilder::cylinder(int sub, Vec3 a, Vec3 b, float r, int seg) {
  Vec3 ax = b - a;
  float len = glm::length(ax);
  if (len < 1e-6f) return;
  ax /= len;
  // The helper axis must not be nearly parallel to the cylinder, or the cross product would
  // approach zero; upright cylinders therefore use x instead of y.
  Vec3 ref = std::fabs(ax.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 u = glm::normalize(glm::cross(ax, ref)), v = glm::cross(ax, u);
  for (int k = 0; k < seg; ++k) {
    float t0 = 6.2831853f * k / seg, t1 = 6.2831853f * (k + 1) / seg;
    Vec3 o0 = (u * std::cos(t0) + v * std::sin(t0)) * r, o1 = (u * std::cos(t1) + v * std::sin(t1)) * r;
    quad(sub, a + o0, a + o1, b + o1, b + o0);
    tri(sub, a, a + o1, a + o0);
    tri(sub, b, b + o0, b + o1);
  }
}

// Angles are in degrees from the bottom: 0 is at (0, 0), 90 at (r, r) and 180 at (0, 2r). The
// riding surface faces the axis if a1 is above a0 and z1 above z0. The shell grows outwards by
// thick, so its outside reaches below y = 0.
void MeshBuilder::tubeInside(int sub, float r, float z0, float z1, float a0, float a1, int seg, float thick,
                             int outerSub) {
  auto at = [&](float deg, float rr) {
    float t = deg * 3.14159265f / 180.0f;
    return Vec2{std::sin(t) * rr, r - std::cos(t) * rr};  // (x, y), bottom at y = 0
  };
  for (int k = 0; k < seg; ++k) {
    float d0 = a0 + (a1 - a0) * k / seg, d1 = a0 + (a1 - a0) * (k + 1) / seg;
    Vec2 p0 = at(d0, r), p1 = at(d1, r), q0 = at(d0, r + thick), q1 = at(d1, r + thick);
    quad(sub, Vec3{p0.x, p0.y, z0}, Vec3{p0.x, p0.y, z1}, Vec3{p1.x, p1.y, z1}, Vec3{p1.x, p1.y, z0});
    quad(outerSub, Vec3{q0.x, q0.y, z0}, Vec3{q1.x, q1.y, z0}, Vec3{q1.x, q1.y, z1}, Vec3{q0.x, q0.y, z1});
    quad(outerSub, Vec3{p0.x, p0.y, z0}, Vec3{p1.x, p1.y, z0}, Vec3{q1.x, q1.y, z0}, Vec3{q0.x, q0.y, z0});
    quad(outerSub, Vec3{p0.x, p0.y, z1}, Vec3{q0.x, q0.y, z1}, Vec3{q1.x, q1.y, z1}, Vec3{p1.x, p1.y, z1});
  }
}

// Recomputes the local scale from design, never from the current scale, so repeated calls do not
// build up. Without a game object or parent it changes nothing.
void JibAxisFit::fit() {
  if (!gameObject()) return;
  eng::Transform& t = transform();
  eng::Transform* p = t.parent();
  if (!p) return;
  glm::mat3 lin(p->localToWorld());
  glm::mat3 rot = glm::mat3_cast(t.localRotation());
  Vec3 ps = p->lossyScale();
  Vec3 want = design;
  for (int i = 0; i < 3; ++i) {
    // The length design[i] gets along this turned axis under the parent. With parent scale (1, 1,
    // 3), a child turned 90 degrees about y and design.x = 2, the x axis runs along the parent's
    // z: 6 long, divided by 1 gives 6. A parent scale near zero keeps the design value.
    float world = glm::length(lin * rot[i]) * design[i];
    if (std::fabs(ps[i]) > 1e-6f) want[i] = world / std::fabs(ps[i]);
  }
  Vec3 cur = t.localScale();
  // Writes only on a real difference, so an already fitted object is left untouched.
  if (glm::any(glm::greaterThan(glm::abs(cur - want), Vec3(1e-5f)))) t.setLocalScale(want);
}

std::shared_ptr<eng::Mesh> MeshBuilder::mesh(const std::string& name) const {
  auto m = std::make_shared<eng::Mesh>();
  m->name = name;
  m->positions = pos;
  m->normals = nrm;
  m->uvs = uv;
  // Both submeshes exist even when one is empty, so index 1 stays valid for a second material.
  m->subMeshes.resize(2);
  m->subMeshes[0].indices = idx[0];
  m->subMeshes[1].indices = idx[1];
  return m;
}

eng::ColliderDef MeshBuilder::meshCollider(bool sub0, bool sub1) const {
  eng::ColliderDef d;
  d.type = eng::ShapeType::Mesh;
  // All points are kept even if one submesh is left out, because the indices refer to positions in
  // the full list.
  d.points = pos;
  if (sub0) d.indices.insert(d.indices.end(), idx[0].begin(), idx[0].end());
  if (sub1) d.indices.insert(d.indices.end(), idx[1].begin(), idx[1].end());
  return d;
}

// Uses the points of both submeshes; a convex hull fills hollows, so curved-in shapes need
// meshCollider().
eng::ColliderDef MeshBuilder::hullCollider() const {
  eng::ColliderDef d;
  d.type = eng::ShapeType::ConvexHull;
  d.points = pos;
  return d;
}

}  // namespace jibcontent
