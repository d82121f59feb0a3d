#include "render/UiIcons.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

struct P {
  float x, y;
};

// Signed distance from p to a closed polygon (negative inside), in the polygon's units.
float polygonDistance(const std::vector<P>& v, P p) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const P a = v[j], b = v[i];
    const float ex = b.x - a.x, ey = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const float t = std::clamp((wx * ex + wy * ey) / std::max(1e-9f, ex * ex + ey * ey), 0.f, 1.f);
    const float dx = wx - ex * t, dy = wy - ey * t;
    d = std::min(d, dx * dx + dy * dy);
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside ? -std::sqrt(d) : std::sqrt(d);
}

// One shape of an icon: a polygon or, with no points, a circle; filled with a vertical
// gradient over the icon (top colour at y 0, bottom at y 1) and an optional outline.
struct Layer {
  std::vector<P> points;
  P centre{0.5f, 0.5f};
  float radius = 0;
  eng::Color top, bottom;
  float outline = 0;  // width in icon units, drawn in `line`
  eng::Color line{0, 0, 0, 0};
  float ringOnly = 0;  // > 0: only a ring of this width (circles)
};

void over(float* dst, const eng::Color& c, float a) {
  a *= c.a;
  if (a <= 0) return;
  const float da = dst[3], oa = a + da * (1 - a);
  for (int k = 0; k < 3; ++k) {
    const float src = k == 0 ? c.r : k == 1 ? c.g : c.b;
    dst[k] = oa > 0 ? (src * a + dst[k] * da * (1 - a)) / oa : 0;
  }
  dst[3] = oa;
}

eng::Color lerp(const eng::Color& a, const eng::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

eng::Image paint(const std::vector<Layer>& layers, int size) {
  eng::Image img;
  img.width = img.height = size;
  std::vector<float> px(size_t(size) * size_t(size) * 4, 0.f);
  const float pixel = 1.f / float(size);  // one pixel in icon units
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const P p{(float(x) + 0.5f) * pixel, (float(y) + 0.5f) * pixel};
      float* dst = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
      for (const Layer& L : layers) {
        float d = L.points.empty() ? std::hypot(p.x - L.centre.x, p.y - L.centre.y) - L.radius
                                   : polygonDistance(L.points, p);
        if (L.ringOnly > 0) d = std::abs(d + L.ringOnly * 0.5f) - L.ringOnly * 0.5f;
        const float outer = d - L.outline;  // the outline grows the shape outwards
        if (L.outline > 0) over(dst, L.line, std::clamp(0.5f - outer / pixel, 0.f, 1.f));
        over(dst, lerp(L.top, L.bottom, p.y), std::clamp(0.5f - d / pixel, 0.f, 1.f));
      }
    }
  img.rgba.resize(px.size());
  for (size_t i = 0; i < px.size(); ++i) img.rgba[i] = uint8_t(std::lround(std::clamp(px[i], 0.f, 1.f) * 255));
  return img;
}

Layer circle(P c, float r, eng::Color top, eng::Color bottom) {
  Layer L;
  L.centre = c;
  L.radius = r;
  L.top = top;
  L.bottom = bottom;
  return L;
}

Layer polygon(std::vector<P> pts, eng::Color top, eng::Color bottom) {
  Layer L;
  L.points = std::move(pts);
  L.top = top;
  L.bottom = bottom;
  return L;
}

std::vector<Layer> coin() {
  const eng::Color rim{0.62f, 0.38f, 0.05f, 1}, faceTop{1.f, 0.88f, 0.36f, 1}, faceBottom{0.95f, 0.66f, 0.16f, 1};
  Layer edge = circle({0.5f, 0.5f}, 0.44f, {0.86f, 0.58f, 0.12f, 1}, {0.70f, 0.44f, 0.06f, 1});
  edge.outline = 0.035f;
  edge.line = rim;
  Layer inner = circle({0.5f, 0.5f}, 0.31f, {0.80f, 0.52f, 0.10f, 1}, {0.80f, 0.52f, 0.10f, 1});
  inner.ringOnly = 0.03f;
  // The mark stamped in the middle: a slot, as on a token.
  Layer mark = polygon({{0.45f, 0.33f}, {0.55f, 0.33f}, {0.55f, 0.67f}, {0.45f, 0.67f}}, {0.78f, 0.5f, 0.08f, 1},
                       {0.7f, 0.44f, 0.06f, 1});
  return {edge, circle({0.5f, 0.5f}, 0.37f, faceTop, faceBottom), inner, mark,
          circle({0.36f, 0.30f}, 0.07f, {1, 1, 1, 0.55f}, {1, 1, 1, 0.55f})};
}

std::vector<Layer> bolt() {
  Layer b = polygon({{0.54f, 0.04f}, {0.82f, 0.04f}, {0.62f, 0.38f}, {0.84f, 0.38f}, {0.34f, 0.96f},
                     {0.46f, 0.54f}, {0.20f, 0.54f}},
                    {1.f, 0.95f, 0.45f, 1}, {1.f, 0.60f, 0.08f, 1});
  b.outline = 0.045f;
  b.line = {0.42f, 0.22f, 0.02f, 1};
  // A lit facet down the bolt's upper half.
  Layer shine = polygon({{0.58f, 0.09f}, {0.72f, 0.09f}, {0.52f, 0.43f}, {0.40f, 0.43f}}, {1, 1, 1, 0.45f},
                        {1, 1, 1, 0.1f});
  return {b, shine};
}

std::vector<Layer> gem() {
  const P tl{0.24f, 0.16f}, tr{0.76f, 0.16f}, r{0.96f, 0.40f}, l{0.04f, 0.40f}, tip{0.50f, 0.92f};
  const P ml{0.37f, 0.40f}, mr{0.63f, 0.40f};
  Layer body = polygon({tl, tr, r, tip, l}, {0.25f, 0.62f, 0.98f, 1}, {0.10f, 0.35f, 0.85f, 1});
  body.outline = 0.04f;
  body.line = {0.04f, 0.12f, 0.32f, 1};
  return {body,
          // The crown: a light table between two darker side facets.
          polygon({tl, tr, mr, ml}, {0.75f, 0.95f, 1.f, 1}, {0.60f, 0.88f, 1.f, 1}),
          polygon({tl, ml, l}, {0.45f, 0.80f, 1.f, 1}, {0.40f, 0.74f, 1.f, 1}),
          polygon({tr, r, mr}, {0.40f, 0.72f, 0.98f, 1}, {0.35f, 0.66f, 0.96f, 1}),
          // The pavilion's middle facet catches the light.
          polygon({ml, mr, tip}, {0.45f, 0.78f, 1.f, 1}, {0.22f, 0.55f, 0.95f, 1}),
          circle({0.33f, 0.26f}, 0.045f, {1, 1, 1, 0.9f}, {1, 1, 1, 0.9f})};
}

}  // namespace

eng::Image paintIcon(const std::string& name, int size) {
  size = std::clamp(size, 1, 1024);
  if (name == "coin") return paint(coin(), size);
  if (name == "bolt") return paint(bolt(), size);
  if (name == "gem") return paint(gem(), size);
  return {};
}

}  // namespace render
