// A small builder for the box-shaped meshes of figures and clothing. Every face of a box
// can take its own rectangle of the picture, so a print lands on the chest's front and
// the plain cloth on its sides.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "engine/graphics.h"
#include "engine/math.h"

namespace content {

// A rectangle of a picture in uv (u0, v0) .. (u1, v1); v = 0 is the bottom row.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Which part of the picture each face of a box shows: the front (+z), the back (-z) and
// the four others.
struct BoxUv {
  UvRect front, back, side;
  static BoxUv all(UvRect r) { return {r, r, r}; }
};

inline UvRect mirrored(UvRect r) { return {r.u1, r.v0, r.u0, r.v1}; }

struct PartMesh {
  std::shared_ptr<eng::Mesh> mesh = std::make_shared<eng::Mesh>();

  explicit PartMesh(const std::string& name, int subMeshes = 1) {
    mesh->name = name;
    mesh->subMeshes.resize(subMeshes);
  }

  void quad(int sub, const eng::Mat4& m, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, UvRect uv = {}) {
    using eng::Vec3;
    using eng::Vec4;
    a = Vec3(m * Vec4(a, 1));
    b = Vec3(m * Vec4(b, 1));
    c = Vec3(m * Vec4(c, 1));
    d = Vec3(m * Vec4(d, 1));
    Vec3 n = glm::cross(b - a, d - a);
    if (glm::length(n) < 1e-9f) n = glm::cross(c - b, a - b);
    n = glm::length(n) > 1e-9f ? glm::normalize(n) : Vec3{0, 1, 0};
    uint32_t base = uint32_t(mesh->positions.size());
    for (const Vec3& p : {a, b, c, d}) {
      mesh->positions.push_back(p);
      mesh->normals.push_back(n);
    }
    mesh->uvs.insert(mesh->uvs.end(),
                     {eng::Vec2{uv.u0, uv.v0}, eng::Vec2{uv.u1, uv.v0}, eng::Vec2{uv.u1, uv.v1}, eng::Vec2{uv.u0, uv.v1}});
    auto& idx = mesh->subMeshes[size_t(sub)].indices;
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // A box from y0 to y1 whose cross-section (x, z sizes) tapers from bottom to top;
  // offset shifts it in x/z. Faces wind so their normals point outwards.
  void taper(int sub, float y0, float y1, eng::Vec2 bottom, eng::Vec2 top, eng::Vec3 offset = eng::Vec3{0},
             const eng::Mat4& m = eng::Mat4(1.f), const BoxUv& uv = BoxUv{}) {
    using eng::Vec3;
    float bx = bottom.x / 2, bz = bottom.y / 2, tx = top.x / 2, tz = top.y / 2;
    Vec3 o = offset;
    Vec3 b0 = o + Vec3{-bx, y0, -bz}, b1 = o + Vec3{bx, y0, -bz}, b2 = o + Vec3{bx, y0, bz}, b3 = o + Vec3{-bx, y0, bz};
    Vec3 t0 = o + Vec3{-tx, y1, -tz}, t1 = o + Vec3{tx, y1, -tz}, t2 = o + Vec3{tx, y1, tz}, t3 = o + Vec3{-tx, y1, tz};
    quad(sub, m, t0, t3, t2, t1, uv.side);   // top (+y)
    quad(sub, m, b0, b1, b2, b3, uv.side);   // bottom (-y)
    // Pictures on the front and back read left to right as seen from that side.
    quad(sub, m, b3, b2, t2, t3, mirrored(uv.front));  // +z
    quad(sub, m, b1, b0, t0, t1, mirrored(uv.back));   // -z
    quad(sub, m, b2, b1, t1, t2, uv.side);   // +x
    quad(sub, m, b0, b3, t3, t0, uv.side);   // -x
  }

  void box(int sub, eng::Vec3 min, eng::Vec3 max, const eng::Mat4& m = eng::Mat4(1.f), const BoxUv& uv = BoxUv{}) {
    eng::Vec3 c = (min + max) * 0.5f;
    eng::Vec3 s = max - min;
    taper(sub, min.y, max.y, {s.x, s.z}, {s.x, s.z}, {c.x, 0, c.z}, m, uv);
  }

  // A cylinder along local x centred at c.
  void cylinderX(int sub, eng::Vec3 c, float radius, float length, int segments = 10) {
    using eng::Vec3;
    uint32_t ring0 = uint32_t(mesh->positions.size());
    float hx = length / 2;
    auto& idx = mesh->subMeshes[size_t(sub)].indices;
    for (int i = 0; i <= segments; ++i) {
      float a = 6.2831853f * float(i) / float(segments);
      Vec3 n{0, std::cos(a), std::sin(a)};
      for (float side : {-1.f, 1.f}) {
        mesh->positions.push_back(c + Vec3{side * hx, 0, 0} + n * radius);
        mesh->normals.push_back(n);
        mesh->uvs.push_back(eng::Vec2{float(i) / float(segments), side < 0 ? 0.f : 1.f});
      }
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = ring0 + 2 * uint32_t(i), b = a + 1, c2 = a + 2, d = a + 3;
      idx.insert(idx.end(), {a, c2, d, a, d, b});
    }
    for (float side : {-1.f, 1.f}) {
      uint32_t centre = uint32_t(mesh->positions.size());
      Vec3 n{side, 0, 0};
      mesh->positions.push_back(c + Vec3{side * hx, 0, 0});
      mesh->normals.push_back(n);
      mesh->uvs.push_back(eng::Vec2{0.5f, 0.5f});
      for (int i = 0; i <= segments; ++i) {
        float a = 6.2831853f * float(i) / float(segments);
        mesh->positions.push_back(c + Vec3{side * hx, std::cos(a) * radius, std::sin(a) * radius});
        mesh->normals.push_back(n);
        mesh->uvs.push_back(eng::Vec2{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
      }
      for (int i = 0; i < segments; ++i) {
        uint32_t p = centre + 1 + uint32_t(i), q = p + 1;
        if (side > 0)
          idx.insert(idx.end(), {centre, p, q});
        else
          idx.insert(idx.end(), {centre, q, p});
      }
    }
  }
};

}  // namespace content
