/*
 * Paints the icon by asking for the colour at points of a 256 by 256 frame, so it works at any
 * positive size. iconPixels() takes 16 samples per pixel, colourAt() picks the topmost shape at
 * each, and their average gives smooth edges.
 */
#include "app/desktop_icon.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {
struct Rgb {
  float r, g, b;
};
constexpr Rgb kSky{0x2b / 255.f, 0x6f / 255.f, 0xd6 / 255.f};
constexpr Rgb kRamp{0xf3 / 255.f, 0xa8 / 255.f, 0x3b / 255.f};
constexpr Rgb kDeck{0x1d / 255.f, 0x24 / 255.f, 0x30 / 255.f};
constexpr Rgb kWheel{1, 1, 1};

// Shapes in the SVG's 256 x 256 frame.
bool inRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  // Measures from the nearest point of the rectangle shrunk by r, which rounds only the corners. r
  // may be at most half the shorter side, or clamp's bounds cross.
  float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Below the ramp's curve: flat at y 196 up to x 136, then a quadratic curve up to (248, 120).
bool inRamp(float x, float y) {
  if (y >= 196) return true;
  if (x <= 136) return false;
  // x grows with t, so halving finds the t for this x. At x = 196, t is 0.5 and the curve lies at
  // y = 177: y 180 is ramp, 170 is not.
  float lo = 0, hi = 1;
  for (int i = 0; i < 24; ++i) {
    float t = (lo + hi) / 2;
    float xt = (1 - t) * (1 - t) * 136 + 2 * t * (1 - t) * 200 + t * t * 248;
    (xt < x ? lo : hi) = t;
  }
  float t = lo;
  float yt = (1 - t) * (1 - t) * 196 + 2 * t * (1 - t) * 196 + t * t * 120;
  return y >= yt;
}

const Rgb* colourAt(float x, float y) {
  if (!inRoundRect(x, y, 8, 8, 248, 248, 52)) return nullptr;
  // The board is turned by -18 degrees about (128, 112): turn the point back.
  const float a = 18 * 3.14159265f / 180;
  float dx = x - 128, dy = y - 112;
  float bx = 128 + dx * std::cos(a) - dy * std::sin(a);
  float by = 112 + dx * std::sin(a) + dy * std::cos(a);
  auto wheel = [&](float cx) { return (bx - cx) * (bx - cx) + (by - 140) * (by - 140) <= 13 * 13; };
  // The tests run from the front shape to the back, so their order is the painting order.
  if (wheel(78) || wheel(178)) return &kWheel;
  if (inRoundRect(bx, by, 40, 96, 216, 126, 15)) return &kDeck;
  if (inRamp(x, y)) return &kRamp;
  return &kSky;
}
}  // namespace

std::vector<uint8_t> iconPixels(int size) {
  std::vector<uint8_t> px(size_t(size) * size * 4, 0);
  constexpr int kSub = 4;  // samples per pixel side, for smooth edges
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      float r = 0, g = 0, b = 0, cover = 0;
      for (int sj = 0; sj < kSub; ++sj)
        for (int si = 0; si < kSub; ++si) {
          float x = (i + (si + 0.5f) / kSub) * 256.f / size;
          float y = (j + (sj + 0.5f) / kSub) * 256.f / size;
          if (const Rgb* c = colourAt(x, y)) {
            r += c->r, g += c->g, b += c->b, cover += 1;
          }
        }
      uint8_t* p = &px[(size_t(j) * size + i) * 4];
      // Colour is averaged over covered samples only and alpha carries the coverage. With 4 of 16
      // covered, alpha is 64 and the colour keeps full strength, so edges don't darken.
      if (cover > 0) {
        p[0] = uint8_t(std::lround(255 * r / cover));
        p[1] = uint8_t(std::lround(255 * g / cover));
        p[2] = uint8_t(std::lround(255 * b / cover));
      }
      p[3] = uint8_t(std::lround(255 * cover / (kSub * kSub)));
    }
  return px;
}
}  // namespace app
