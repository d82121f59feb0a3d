#include "render/Scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace render {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float kTau = 6.2831853f;
constexpr int kSectors = 16;  // culling chunks round the park, by direction from its centre

// Geometry of one chunk while it is built.
struct Bucket {
  std::vector<float> v;
};

class Builder {
 public:
  explicit Builder(Vec2 center) : center_(center) {}

  // Picks the chunk for an object standing at p (each object goes wholly into one).
  void at(Vec3 p) {
    float a = std::atan2(p.z - center_.y, p.x - center_.x);
    int s = int(std::floor((a / kTau + 0.5f) * kSectors));
    cur_ = &world_[size_t(std::clamp(s, 0, kSectors - 1))];
  }
  void follow() { cur_ = &hills_; }

  // A triangle whose front (counter-clockwise) face and normal look along `out`.
  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 ca, Vec3 cb, Vec3 cc, Vec3 out) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, out) < 0) {
      std::swap(b, c);
      std::swap(cb, cc);
      n = -n;
    }
    float len = glm::length(n);
    if (len <= 0) return;  // degenerate
    n /= len;
    const float f = cur_ == &hills_ ? 1.f : 0.f;
    for (auto [p, col] : {std::pair{a, ca}, std::pair{b, cb}, std::pair{c, cc}})
      cur_->v.insert(cur_->v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, col.r, col.g, col.b, f});
  }
  // A quad a b c d (in order round its rim) facing `out`.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 col, Vec3 out) { quad(a, b, c, d, col, col, col, col, out); }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 ca, Vec3 cb, Vec3 cc, Vec3 cd, Vec3 out) {
    tri(a, b, c, ca, cb, cc, out);
    tri(a, c, d, ca, cc, cd, out);
  }
  // An upright box on the ground (footprint centre c, half sizes hx hz, turned by yaw):
  // four sides, darker at the foot, and a roof.
  void box(Vec3 c, float hx, float hz, float h, float yaw, Vec3 col, Vec3 roof, float footShade = 0.8f) {
    Vec3 ex(std::cos(yaw), 0, std::sin(yaw)), ez(-std::sin(yaw), 0, std::cos(yaw));
    Vec3 k[4];
    const Vec2 s[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) k[i] = c + ex * (s[i].x * hx) + ez * (s[i].y * hz);
    const Vec3 up(0, h, 0), foot = col * footShade;
    for (int i = 0; i < 4; ++i) {
      const Vec3 &a = k[i], &b = k[(i + 1) % 4];
      quad(a, b, b + up, a + up, foot, foot, col, col, (a + b) * 0.5f - c);
    }
    quad(k[0] + up, k[1] + up, k[2] + up, k[3] + up, roof, Vec3(0, 1, 0));
  }
  // The sides of an upright n-sided column (a trunk): no top, no bottom.
  void column(Vec3 c, float r, float h, int n, Vec3 foot, Vec3 top) {
    for (int i = 0; i < n; ++i) {
      float a0 = kTau * float(i) / float(n), a1 = kTau * float(i + 1) / float(n);
      Vec3 p0 = c + Vec3(std::cos(a0) * r, 0, std::sin(a0) * r), p1 = c + Vec3(std::cos(a1) * r, 0, std::sin(a1) * r);
      quad(p0, p1, p1 + Vec3(0, h, 0), p0 + Vec3(0, h, 0), foot, foot, top, top, (p0 + p1) * 0.5f - c);
    }
  }
  // A cone of n sides (no base) from its foot circle at c up to the tip at height h.
  void cone(Vec3 c, float r, float h, int n, Vec3 col, Vec3 tip) { spikes(c, r, h, n, col, tip); }
  // Two cones base to base: a round crown.
  void bicone(Vec3 c, float r, float hUp, float hDown, int n, Vec3 col, Vec3 top, Vec3 under) {
    spikes(c, r, hUp, n, col, top);
    spikes(c, r, -hDown, n, col, under);
  }

  Scenery finish() {
    Scenery s;
    auto add = [&](Bucket& b, bool follows) {
      if (b.v.empty()) return;
      Scenery::Chunk ch;
      ch.first = s.vertexCount();
      ch.count = int(b.v.size()) / Scenery::kFloats;
      ch.follows = follows;
      ch.bmin = Vec3(1e30f);
      ch.bmax = Vec3(-1e30f);
      for (size_t i = 0; i < b.v.size(); i += Scenery::kFloats) {
        Vec3 p(b.v[i], b.v[i + 1], b.v[i + 2]);
        ch.bmin = glm::min(ch.bmin, p);
        ch.bmax = glm::max(ch.bmax, p);
      }
      s.verts.insert(s.verts.end(), b.v.begin(), b.v.end());
      s.chunks.push_back(ch);
    };
    for (auto& b : world_) add(b, false);
    add(hills_, true);
    return s;
  }

 private:
  // The sides of a cone from the circle (c, r) to the point h above (below for h < 0) c.
  void spikes(Vec3 c, float r, float h, int n, Vec3 col, Vec3 tip) {
    const Vec3 top = c + Vec3(0, h, 0);
    for (int i = 0; i < n; ++i) {
      float a0 = kTau * float(i) / float(n), a1 = kTau * float(i + 1) / float(n);
      Vec3 p0 = c + Vec3(std::cos(a0) * r, 0, std::sin(a0) * r), p1 = c + Vec3(std::cos(a1) * r, 0, std::sin(a1) * r);
      Vec3 side = (p0 + p1) * 0.5f - c;
      tri(p0, p1, top, col, col, tip, side + Vec3(0, r * r / h, 0));
    }
  }

  Vec2 center_;
  std::array<Bucket, kSectors> world_;
  Bucket hills_;
  Bucket* cur_ = &world_[0];
};

// The fence: a concrete kerb, a dark green windscreen on posts and a top rail, in 20 m
// pieces (so the haze, worked out at the corners, stays right up close). Seen from the park:
// the kerb and the rail show their inner faces and tops, the posts a strip each; the
// windscreen has both faces, for the design camera outside.
void fence(Builder& b, const SceneryGround& g) {
  const float hx = g.half.x + kFenceOffset, hz = g.half.y + kFenceOffset;
  const Vec3 kerb(0.58f, 0.57f, 0.55f), kerbTop(0.66f, 0.65f, 0.63f), screen(0.12f, 0.30f, 0.22f),
      screenIn(0.10f, 0.26f, 0.19f), metal(0.62f, 0.64f, 0.66f);
  const float kerbH = 0.45f, kerbT = 0.3f, screenTop = 1.9f, postH = 2.7f, post = 0.05f;
  // Sides in turn round the park; `in` points into the park.
  struct Side {
    Vec2 from, to, in;
  };
  const Vec2 c = g.center;
  const Side sides[4] = {{{c.x - hx, c.y - hz}, {c.x + hx, c.y - hz}, {0, 1}},
                         {{c.x + hx, c.y - hz}, {c.x + hx, c.y + hz}, {-1, 0}},
                         {{c.x + hx, c.y + hz}, {c.x - hx, c.y + hz}, {0, -1}},
                         {{c.x - hx, c.y + hz}, {c.x - hx, c.y - hz}, {1, 0}}};
  auto P = [](Vec2 p, float y) { return Vec3(p.x, y, p.y); };
  for (const Side& s : sides) {
    const float len = glm::length(s.to - s.from);
    const Vec2 dir = (s.to - s.from) / len, out = -s.in;
    const int pieces = std::max(1, int(std::ceil(len / 20.f)));
    for (int i = 0; i < pieces; ++i) {
      // The kerb runs past the corner by its thickness so the corners close.
      float t0 = len * float(i) / float(pieces), t1 = len * float(i + 1) / float(pieces);
      Vec2 a = s.from + dir * t0, e = s.from + dir * t1;
      if (i == pieces - 1) e += dir * kerbT;
      b.at(P((a + e) * 0.5f, 0));
      Vec2 ai = a, ei = e, ao = a + out * kerbT, eo = e + out * kerbT;
      const Vec3 In = P(s.in, 0), Out = P(out, 0), Up(0, 1, 0);
      // Kerb: inner face, top, outer face.
      b.quad(P(ai, 0), P(ei, 0), P(ei, kerbH), P(ai, kerbH), kerb * 0.85f, kerb * 0.85f, kerb, kerb, In);
      b.quad(P(ai, kerbH), P(ei, kerbH), P(eo, kerbH), P(ao, kerbH), kerbTop, Up);
      // Windscreen in the middle of the kerb, both faces.
      Vec2 am = a + out * (kerbT * 0.5f), em = e + out * (kerbT * 0.5f);
      b.quad(P(am, kerbH), P(em, kerbH), P(em, screenTop), P(am, screenTop), screenIn * 0.8f, screenIn * 0.8f, screenIn,
             screenIn, In);
      b.quad(P(em, kerbH), P(am, kerbH), P(am, screenTop), P(em, screenTop), screen, Out);
      // Top rail: a thin bar, inner face, top and outer face.
      Vec2 ri = s.in * 0.03f, ro = out * 0.03f;
      const float r0 = postH - 0.06f;
      b.quad(P(am + ri, r0), P(em + ri, r0), P(em + ri, postH), P(am + ri, postH), metal, In);
      b.quad(P(am + ri, postH), P(em + ri, postH), P(em + ro, postH), P(am + ro, postH), metal * 1.1f, Up);
    }
    // Posts every 5 m or so, a corner post included: a strip facing into the park.
    const int posts = std::max(1, int(std::round(len / 5.f)));
    for (int i = 0; i < posts; ++i) {
      Vec2 p = s.from + dir * (len * float(i) / float(posts)) + s.in * 0.04f;
      Vec2 l = p - dir * post, r = p + dir * post;
      b.at(P(p, 0));
      b.quad(P(l, kerbH), P(r, kerbH), P(r, postH), P(l, postH), metal * 0.9f, metal * 0.9f, metal, metal, P(s.in, 0));
    }
  }
}

// Trees in a belt just outside the fence (thicker in places, with gaps), then a town of low
// blocks with a few taller ones in one quarter, further out.
void trees(Builder& b, std::minstd_rand& rng, Vec2 c, Vec2 half) {
  std::uniform_real_distribution<float> u(0.f, 1.f);
  const Vec3 greens[4] = {{0.20f, 0.36f, 0.18f}, {0.26f, 0.42f, 0.20f}, {0.16f, 0.30f, 0.17f}, {0.30f, 0.44f, 0.22f}};
  const Vec3 bark(0.32f, 0.24f, 0.17f);
  // Points along the rectangle grown by `grow`, every `step` metres, pushed out by up to `depth`.
  // Points along the rectangle grown by `grow`, every `step` metres, pushed out by up to
  // `depth`; trunks only on the near ring (the far one stands behind it).
  auto ring = [&](float grow, float step, float depth, float keep, float scale, bool trunks) {
    const float hx = half.x + grow, hz = half.y + grow;
    const float perim = 4 * (hx + hz);
    for (float t = u(rng) * step; t < perim; t += step * (0.6f + 0.8f * u(rng))) {
      // Gaps come in runs: a slow wave along the ring says how thick the belt is here.
      float wave = 0.5f + 0.5f * std::sin(t * 0.013f + grow) * std::sin(t * 0.0041f + 1.7f);
      if (u(rng) > keep * (0.35f + 0.65f * wave)) continue;
      float s = t;
      Vec2 p, out;
      if (s < 2 * hx) p = {c.x - hx + s, c.y - hz}, out = {0, -1};
      else if ((s -= 2 * hx) < 2 * hz) p = {c.x + hx, c.y - hz + s}, out = {1, 0};
      else if ((s -= 2 * hz) < 2 * hx) p = {c.x + hx - s, c.y + hz}, out = {0, 1};
      else s -= 2 * hx, p = {c.x - hx, c.y + hz - s}, out = {-1, 0};
      p += out * (u(rng) * depth);
      const Vec3 base(p.x, 0, p.y);
      const Vec3 leaf = greens[size_t(rng() % 4)] * (0.9f + 0.2f * u(rng));
      const float size = scale * (0.8f + 0.5f * u(rng));
      b.at(base);
      if (trunks) b.column(base, 0.2f * size, 2.2f * size, 3, bark * 0.8f, bark);
      if (u(rng) < 0.55f) {
        // A fir: one tall cone.
        b.cone(base + Vec3(0, 1.2f * size, 0), 2.0f * size, 7.5f * size, 5, leaf * 0.85f, leaf * 1.15f);
      } else {
        // A broadleaf: a round crown.
        b.bicone(base + Vec3(0, 4.2f * size, 0), 3.0f * size, 2.6f * size, 2.2f * size, 5, leaf, leaf * 1.2f,
                 leaf * 0.6f);
      }
    }
  };
  ring(7, 7, 10, 0.95f, 1.5f, true);
  ring(24, 10, 14, 0.75f, 1.7f, false);
}

void town(Builder& b, std::minstd_rand& rng, Vec2 c, Vec2 half) {
  std::uniform_real_distribution<float> u(0.f, 1.f);
  const Vec3 walls[6] = {{0.74f, 0.70f, 0.64f}, {0.62f, 0.60f, 0.60f}, {0.66f, 0.50f, 0.42f},
                         {0.55f, 0.60f, 0.66f}, {0.80f, 0.78f, 0.72f}, {0.50f, 0.47f, 0.45f}};
  const Vec3 roof(0.36f, 0.36f, 0.38f);
  // Blocks on a street grid of 50 m lots from 55 m beyond the edge out to 230 m, skipping
  // lots at random; the quarter towards +x -z is the centre of town, with taller blocks.
  const float lot = 50.f, inner = 55.f, outer = 230.f;
  const float ex = half.x + outer, ez = half.y + outer;
  for (float x = c.x - ex; x < c.x + ex; x += lot)
    for (float z = c.y - ez; z < c.y + ez; z += lot) {
      Vec2 p(x + lot * 0.5f, z + lot * 0.5f);
      // Distance beyond the ground's edge (the larger of the two axes).
      float beyond = std::max(std::abs(p.x - c.x) - half.x, std::abs(p.y - c.y) - half.y);
      if (beyond < inner || beyond > outer) continue;
      Vec2 d = glm::normalize(p - c);
      float downtown = std::max(0.f, glm::dot(d, glm::normalize(Vec2(1, -1))));
      downtown = downtown * downtown * downtown;
      if (u(rng) > 0.55f + 0.35f * downtown) continue;
      // One or two buildings a lot.
      int n = 1 + int(rng() % 2);
      for (int k = 0; k < n; ++k) {
        float w = 9 + 12 * u(rng), dpt = 9 + 12 * u(rng);
        float h = 6 + 14 * u(rng) * u(rng) + downtown * (20 + 55 * u(rng) * u(rng));
        Vec2 q = p + Vec2((u(rng) - 0.5f) * (lot - 2 * w), (u(rng) - 0.5f) * (lot - 2 * dpt));
        Vec3 col = walls[size_t(rng() % 6)] * (0.9f + 0.15f * u(rng));
        Vec3 base(q.x, 0, q.y);
        b.at(base);
        b.box(base, w * 0.5f, dpt * 0.5f, h, 0, col, roof, 0.72f);
        if (h > 25 && u(rng) < 0.4f)  // a plant room on a tall roof
          b.box(base + Vec3(0, h, 0), w * 0.18f, dpt * 0.2f, 2.5f, 0, col * 0.8f, roof);
      }
    }
}

// Two rings of low hills far out, centred on the camera; their colours are hazed already.
void hills(Builder& b) {
  struct Ring {
    float radius, base, amp;
    Vec3 color;
    float seed;
  };
  // As seen from the park: the near ring at 760 m, the far one at 900 m.
  const Ring rings[] = {{900.f, 56.f, 64.f, {0.50f, 0.58f, 0.68f}, 1.3f}, {760.f, 24.f, 38.f, {0.40f, 0.50f, 0.42f}, 4.1f}};
  const int seg = 160;
  b.follow();
  for (const Ring& r : rings) {
    auto height = [&](float a) {
      return r.base + r.amp * (0.5f + 0.3f * std::sin(3 * a + r.seed) + 0.15f * std::sin(7 * a + 2 * r.seed) +
                               0.05f * std::sin(19 * a + r.seed));
    };
    const Vec3 foot = r.color * 0.85f, ridge = glm::mix(r.color, Vec3(0.85f, 0.9f, 0.95f), 0.25f);
    for (int i = 0; i < seg; ++i) {
      float a0 = kTau * float(i) / seg, a1 = kTau * float(i + 1) / seg;
      Vec3 b0(std::sin(a0) * r.radius, -3, std::cos(a0) * r.radius), b1(std::sin(a1) * r.radius, -3, std::cos(a1) * r.radius);
      Vec3 t0(b0.x, height(a0), b0.z), t1(b1.x, height(a1), b1.z);
      // Faces the centre (the camera).
      b.quad(b1, b0, t0, t1, foot, foot, ridge, ridge, -(b0 + b1));
    }
  }
}

}  // namespace

Scenery buildScenery(const std::optional<SceneryGround>& ground) {
  const SceneryGround g = ground.value_or(SceneryGround{});
  Builder b(g.center);
  std::minstd_rand rng(20260601u);  // the scenery's own: the game's generators stay untouched
  if (ground) fence(b, g);
  trees(b, rng, g.center, g.half);
  town(b, rng, g.center, g.half);
  hills(b);
  return b.finish();
}

}  // namespace render
