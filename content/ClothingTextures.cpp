// The pictures of the clothing art. Every picture is three square regions side by side:
// 0 the main cloth (or skin, hair, metal), 1 a second surface (sleeves, soles, brims),
// 2 the front with the print, the face or the logo. The models map their faces onto
// these regions (see ClothingModels.cpp). Decks are one long picture of the graphic.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content/Clothing.h"
#include "content/ClothingParts.h"
#include "engine/resources.h"

namespace content {

namespace {

using eng::Color;

// Takes channels as 0 to 255 and stores them as 0 to 1, which is what the helpers below and
// Canvas::set work in. Nothing is clamped here.
Color rgb(int r, int g, int b) { return Color{float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, 1}; }
// t = 0 gives a and t = 1 gives b. t itself is not clamped, so callers keep it within 0 to 1.
Color mix(Color a, Color b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
// k below 1 darkens and above 1 lightens. The clamp stops each channel at 1, so near-white cloth
// gains almost nothing from a k above 1 and a strong lift can shift the hue.
Color shade(Color c, float k) { return Color{std::clamp(c.r * k, 0.f, 1.f), std::clamp(c.g * k, 0.f, 1.f), std::clamp(c.b * k, 0.f, 1.f), 1}; }
// The weights add up to 1, so a pure grey returns its own level. The named gray (135, 138, 145)
// comes to about 0.54, just under the 0.55 limit in contrast(), and so gets light ink; the yellow
// comes to about 0.78 and gets dark ink.
float luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
// A print colour that stands out on the cloth.
Color contrast(Color c) { return luma(c) > 0.55f ? rgb(25, 25, 30) : rgb(245, 245, 240); }

// Small deterministic noise, so cloth and hair have some grain.
float grain(int x, int y, int seed) {
  // The sums are done in uint32_t because wrapping is defined there, while the same products in
  // int would overflow. Equal x, y and seed give equal grain, so a picture comes out the same each
  // time it is drawn.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  // The shifts bring high bits down before and after the multiply, since only the low 16 bits are
  // kept for the result, which lies between 0 and 1 inclusive.
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

// An RGBA picture of 8 bits per channel that starts out opaque white. Later shapes simply
// overwrite earlier ones, so the order of the drawing calls decides what is on top. Shapes are
// clipped to the whole picture but not to a region: a shape too wide for region 2 would run into
// region 1.
struct Canvas {
  int w, h;
  eng::Image img;
  Canvas(int w_, int h_) : w(w_), h(h_) {
    img.width = w;
    img.height = h;
    // Four bytes per pixel. The size has to agree with w and h, because set() checks its bounds
    // against those two and not against the vector.
    img.rgba.assign(size_t(w * h * 4), 255);
  }
  // Drops pixels outside the picture, which lets disc and line run over the edges without checks
  // of their own.
  void set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    // Rows are stored one after another from y = 0. In a picture 192 wide, pixel (128, 1) starts
    // at byte (192 + 128) * 4 = 1280.
    uint8_t* p = &img.rgba[size_t((y * w + x) * 4)];
    // Adding 0.5 rounds to the nearest step instead of down, and the clamp comes first because
    // converting a float outside the byte range is undefined.
    p[0] = uint8_t(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
    p[1] = uint8_t(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
    p[2] = uint8_t(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
    p[3] = 255;
  }
  // Fill a rectangle in pixels; f may vary the colour per pixel.
  void rect(int x0, int y0, int x1, int y1, Color c) {
    // x1 and y1 are excluded, so rectangles that share an edge value meet without overlapping.
    // Reversed or empty bounds draw nothing.
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) set(x, y, c);
  }
  // Covers the full height from x0 up to but not including x1. f gets x counted from x0, so a
  // pattern starts afresh in each region.
  void each(int x0, int x1, const std::function<Color(int x, int y)>& f) {
    for (int y = 0; y < h; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, f(x - x0, y));
  }
  // A pixel is filled when its centre lies within r, with hard edges. The extra pixel around the
  // box makes up for int() cutting off fractions.
  void disc(float cx, float cy, float r, Color c) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
      for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
        if ((float(x) + 0.5f - cx) * (float(x) + 0.5f - cx) + (float(y) + 0.5f - cy) * (float(y) + 0.5f - cy) <= r * r)
          set(x, y, c);
  }
  // Stamps discs about half a pixel apart, so the stroke has no gaps and its round ends reach th /
  // 2 beyond both end points. A stroke 31.6 long gets n = 63, that is 64 discs. The lower limit of
  // 1 on n avoids dividing by zero when both ends coincide.
  void line(float x0, float y0, float x1, float y1, float th, Color c) {
    float len = std::hypot(x1 - x0, y1 - y0);
    int n = std::max(1, int(len * 2));
    for (int i = 0; i <= n; ++i) {
      float t = float(i) / float(n);
      disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, th / 2, c);
    }
  }
};

// Most coordinates below are plain pixel numbers chosen for a side of 64, so changing R alone
// would leave the prints misplaced or cut off.
constexpr int R = 64;  // side of one region

// Region x offset.
int rx(int region) { return region * R; }

// The brightness factor runs from 1 - grainAmount to 1 + grainAmount, 0.94 to 1.06 by default.
// Adding the region to the seed keeps the three regions from showing the same grain, since x
// restarts at 0 in each.
void plainRegion(Canvas& c, int region, Color base, int seed, float grainAmount = 0.06f) {
  c.each(rx(region), rx(region) + R, [&](int x, int y) {
    return shade(base, 1.f - grainAmount + grainAmount * 2 * grain(x, y, seed + region));
  });
}

// Moves the pixels out of the canvas, so this must be the last use of it: w and h stay set while
// the buffer is gone, and set() would write past its end.
std::shared_ptr<eng::Texture> done(Canvas& c) {
  auto t = std::make_shared<eng::Texture>();
  t->image = std::move(c.img);
  return t;
}

// ------------------------------------------------------------------------- tops

// A skull: round head, two eye holes, teeth.
void skull(Canvas& c, float cx, float cy, float s, Color bone, Color hole) {
  // s is the radius of the head, and the jaw reaches 1.25 s below the centre. Bone goes down first
  // and the holes over it. With cy = 24 and s = 15 the skull takes up roughly rows 9 to 42.
  c.disc(cx, cy, s, bone);
  c.rect(int(cx - s * 0.55f), int(cy + s * 0.6f), int(cx + s * 0.55f), int(cy + s * 1.25f), bone);
  c.disc(cx - s * 0.42f, cy + s * 0.05f, s * 0.28f, hole);
  c.disc(cx + s * 0.42f, cy + s * 0.05f, s * 0.28f, hole);
  c.disc(cx, cy + s * 0.5f, s * 0.1f, hole);
  // Five gaps one pixel wide, 0.22 s apart, split the jaw into teeth.
  for (int i = -2; i <= 2; ++i) c.rect(int(cx + i * s * 0.22f), int(cy + s * 0.8f), int(cx + i * s * 0.22f + 1), int(cy + s * 1.25f), hole);
}

// Lays down the cloth first and the print of the given kind over it. A kind that matches no branch
// comes out as plain cloth.
std::shared_ptr<eng::Texture> topTexture(const std::string& kind, Color cloth) {
  Canvas c(3 * R, R);
  Color ink = contrast(cloth);
  // Gives the kinds their own grain. std::hash differs between standard libraries, so the exact
  // speckle may too, but it stays the same within one run.
  int seed = int(std::hash<std::string>()(kind) & 0xff);
  auto plaid = [&](int x, int y) {
    // Flannel: a tartan of the cloth colour with dark bands and light threads.
    bool bandX = (x / 8) % 3 == 0, bandY = (y / 8) % 3 == 0;
    // Every third strip of 8 pixels is a band: 0-7, 24-31 and 48-55 in each direction. Where two
    // bands cross, the cloth is darkest.
    Color k = cloth;
    if (bandX && bandY) k = shade(cloth, 0.35f);
    else if (bandX || bandY) k = shade(cloth, 0.62f);
    // The light threads, at 5, 21, 37 and 53, are mixed in after the bands so that they show on
    // top of them.
    if (x % 16 == 5 || y % 16 == 5) k = mix(k, rgb(240, 235, 220), 0.55f);
    return shade(k, 0.95f + 0.1f * grain(x, y, seed));
  };
  // Flannel paints all three regions itself and returns before the plain cloth below could cover
  // it.
  if (kind == "flannel") {
    for (int r = 0; r < 3; ++r) c.each(rx(r), rx(r) + R, plaid);
    // Buttons and the placket down the middle of the front.
    c.rect(rx(2) + 30, 0, rx(2) + 34, R, shade(cloth, 0.5f));
    // Drawn after the placket so the buttons lie on it, at rows 8, 22, 36 and 50.
    for (int y = 8; y < R; y += 14) c.disc(float(rx(2) + 32), float(y), 2.2f, rgb(235, 230, 215));
    c.rect(rx(2) + 10, 10, rx(2) + 24, 22, shade(cloth, 0.55f));  // chest pocket
    return done(c);
  }
  plainRegion(c, 0, cloth, seed);
  plainRegion(c, 1, cloth, seed);
  plainRegion(c, 2, cloth, seed);
  const int f = rx(2);
  if (kind == "t_muji") {
    c.rect(f + 20, 0, f + 44, 4, shade(cloth, 0.8f));  // collar seam
  } else if (kind == "t_logo") {
    // A big ring with a bar: the park's logo.
    c.disc(float(f + 32), 28, 19, ink);
    // A smaller disc in the cloth colour turns the ink disc into a ring 7 pixels thick. The bar
    // has to come after it or its middle would be wiped out.
    c.disc(float(f + 32), 28, 12, cloth);
    c.rect(f + 12, 25, f + 52, 31, ink);
  } else if (kind == "t_ride") {
    // A band across the chest with a board on it.
    c.rect(f, 16, f + R, 38, ink);
    c.rect(f + 12, 24, f + 52, 30, cloth);
    c.disc(float(f + 18), 33, 3, cloth);
    c.disc(float(f + 46), 33, 3, cloth);
    // Uses the same rows, 16 to 38, as the band on the front, so the two line up. The sleeves in
    // region 1 stay plain.
    c.rect(0, 16, rx(1), 38, ink);  // the band goes round the body
  } else if (kind == "t_xtrm") {
    // A lightning bolt across the front.
    Color bolt = luma(cloth) > 0.6f ? rgb(230, 40, 40) : rgb(255, 215, 0);
    // The bolt picks its own colours: white and yellow cloth are above 0.6 and get red, since a
    // yellow bolt would be lost on them.
    c.line(float(f + 40), 4, float(f + 22), 30, 8, bolt);
    c.line(float(f + 22), 30, float(f + 42), 30, 8, bolt);
    c.line(float(f + 42), 30, float(f + 24), 58, 8, bolt);
  } else if (kind == "t_raglan") {
    // Sleeves in the contrast colour, a round neck band.
    plainRegion(c, 1, ink, seed);
    // Comes after the repaint of region 1, which replaced the sleeve cloth laid down earlier.
    c.rect(f + 16, 0, f + 48, 5, ink);
  } else if (kind == "t_skl") {
    // The holes take the cloth colour, so the shirt seems to show through the print.
    skull(c, float(f + 32), 24, 15, ink, cloth);
  } else if (kind == "hoodie") {
    // Kangaroo pocket, drawstrings and a darker cuff band on the sleeves.
    c.rect(f + 12, 38, f + 52, 58, shade(cloth, 0.78f));
    // The lighter inner rectangle leaves a rim of 2 pixels in the darker shade as the pocket's
    // outline.
    c.rect(f + 14, 40, f + 50, 56, shade(cloth, 0.9f));
    c.rect(f + 24, 0, f + 26, 20, rgb(240, 240, 235));
    c.rect(f + 38, 0, f + 40, 20, rgb(240, 240, 235));
    c.rect(rx(1), 52, rx(1) + R, R, shade(cloth, 0.75f));
  }
  return done(c);
}

// ------------------------------------------------------------------------- pants

std::shared_ptr<eng::Texture> pantsTexture(Color cloth) {
  Canvas c(3 * R, R);
  for (int r = 0; r < 3; ++r)
    c.each(rx(r), rx(r) + R, [&](int x, int y) {
      // A twill: fine diagonal lines.
      float k = ((x + y) % 4 == 0) ? 0.88f : 1.0f;
      // 64 is a multiple of 4, so the diagonals run on unbroken from one region into the next,
      // while 7 + r varies the grain.
      return shade(cloth, k * (0.95f + 0.1f * grain(x, y, 7 + r)));
    });
  Color seam = shade(cloth, 0.6f);
  c.rect(rx(2) + 31, 0, rx(2) + 33, 26, seam);  // fly
  c.line(float(rx(2) + 4), 4, float(rx(2) + 18), 16, 2, seam);  // pockets
  c.line(float(rx(2) + 60), 4, float(rx(2) + 46), 16, 2, seam);
  // Painted after the fly and the pockets, so it covers the top of the fly seam and the ends of
  // the pocket strokes that reach above row 4.
  c.rect(rx(2), 0, rx(2) + R, 4, shade(cloth, 0.7f));  // waistband
  c.rect(rx(0), 0, rx(0) + R, 4, shade(cloth, 0.7f));
  c.rect(rx(1) + 30, 0, rx(1) + 32, R, seam);  // side seam
  return done(c);
}

// ------------------------------------------------------------------------- shoes

std::shared_ptr<eng::Texture> shoesTexture(const std::string& style) {
  Canvas c(3 * R, R);
  static const std::map<std::string, std::array<Color, 3>> kLook = {
      // upper, sole, detail
      {"0_white", {rgb(240, 240, 236), rgb(250, 250, 250), rgb(30, 30, 34)}},
      {"0_black", {rgb(30, 30, 34), rgb(245, 245, 240), rgb(245, 245, 240)}},
      {"0_brown", {rgb(130, 82, 46), rgb(235, 220, 190), rgb(240, 235, 220)}},
      {"0_blue", {rgb(40, 80, 190), rgb(245, 245, 240), rgb(250, 250, 250)}},
      {"0_red", {rgb(200, 35, 35), rgb(245, 245, 240), rgb(250, 250, 250)}},
      {"1_gray", {rgb(128, 130, 136), rgb(240, 240, 236), rgb(80, 82, 88)}},
      {"1_mnkr", {rgb(20, 20, 20), rgb(245, 245, 240), rgb(245, 245, 240)}},
      {"1_blbr", {rgb(35, 60, 140), rgb(150, 100, 60), rgb(235, 225, 205)}},
      {"1_grape", {rgb(110, 45, 130), rgb(240, 235, 240), rgb(190, 150, 210)}},
      {"1_green", {rgb(40, 140, 70), rgb(245, 245, 240), rgb(220, 240, 200)}},
  };
  // An unknown style borrows the colours of 0_white, but its first character still decides below
  // between stripe and band.
  auto it = kLook.find(style);
  std::array<Color, 3> look = it != kLook.end() ? it->second : kLook.at("0_white");
  plainRegion(c, 0, look[0], 3);
  plainRegion(c, 1, look[1], 4, 0.03f);
  plainRegion(c, 2, look[0], 5);
  if (style == "1_mnkr") {
    // The checkerboard slip-on.
    for (int r : {0, 2})
      c.each(rx(r), rx(r) + R, [&](int x, int y) { return ((x / 8 + y / 8) % 2) ? look[0] : look[2]; });
  } else if (style[0] == '0') {
    // The side stripe of a skate shoe and the laces on top.
    c.line(float(rx(2) + 6), 44, float(rx(2) + 58), 22, 7, look[2]);
    for (int y = 8; y < 40; y += 8) c.rect(rx(0) + 18, y, rx(0) + 46, y + 3, look[2]);
  } else {
    // The lowest 16 rows of both upper regions take the detail colour, so the band sits at one
    // height on each.
    c.rect(rx(2), 48, rx(2) + R, R, look[2]);  // a foxing band
    c.rect(rx(0), 48, rx(0) + R, R, look[2]);
  }
  return done(c);
}

// ------------------------------------------------------------------------- decks

std::shared_ptr<eng::Texture> deckTexture(const std::string& name) {
  // A deck does not use the three regions: it is one surface four times as long as it is high.
  const int W = 256, H = 64;
  Canvas c(W, H);
  Color wood = rgb(214, 170, 110);
  // Dividing x by 6 stretches the grain along the board, and the sine adds faint stripes about 9
  // pixels apart across it. Named graphics then paint over this wood.
  c.each(0, W, [&](int x, int y) { return shade(wood, 0.9f + 0.12f * grain(x / 6, y, 11) + 0.04f * std::sin(float(y) * 0.7f)); });
  auto bands = [&](std::initializer_list<Color> cols) {
    // Multiplying by W before dividing leaves no gap at the end. Five bands get edges at 0, 51,
    // 102, 153, 204 and 256, so the last is one pixel wider.
    int n = int(cols.size()), i = 0;
    for (Color k : cols) {
      c.rect(i * W / n, 0, (i + 1) * W / n, H, k);
      ++i;
    }
  };
  if (name == "wing") {
    c.rect(0, 0, W, H, rgb(25, 35, 80));
    for (float s : {-1.f, 1.f})
      for (int i = 0; i < 5; ++i)
        c.line(128.f, 32.f, 128.f + s * (40.f + float(i) * 16.f), 8.f + float(i) * 10.f, 7, rgb(250, 250, 250));
    // Covers the point where the ten feathers, five mirrored to each side, start.
    c.disc(128, 32, 9, rgb(255, 200, 40));
  } else if (name == "grg") {
    c.rect(0, 0, W, H, rgb(40, 40, 44));
    const Color cols[4] = {rgb(255, 60, 160), rgb(60, 230, 120), rgb(255, 220, 40), rgb(60, 170, 255)};
    // The remainders scatter the strokes without a random source: starts fall in rows 10 to 49 and
    // ends in rows 15 to 50, the same on every run.
    for (int i = 0; i < 14; ++i)
      c.line(float(10 + i * 17), float(10 + (i * 23) % 40), float(30 + i * 17), float(50 - (i * 13) % 36), 6, cols[i % 4]);
  } else if (name == "zxcv") {
    bands({rgb(250, 250, 250), rgb(20, 20, 20), rgb(250, 250, 250), rgb(20, 20, 20), rgb(250, 250, 250), rgb(20, 20, 20)});
    c.rect(0, 26, W, 38, rgb(230, 30, 40));
  } else if (name == "gus") {
    c.each(0, W, [&](int x, int) { return mix(rgb(255, 120, 30), rgb(150, 30, 200), float(x) / float(W)); });
  } else if (name == "monster") {
    c.rect(0, 0, W, H, rgb(90, 200, 60));
    c.disc(100, 24, 14, rgb(255, 255, 255));
    c.disc(156, 24, 14, rgb(255, 255, 255));
    c.disc(104, 26, 6, rgb(10, 10, 10));
    c.disc(152, 26, 6, rgb(10, 10, 10));
    c.rect(84, 44, 172, 54, rgb(120, 20, 30));
    for (int x = 88; x < 172; x += 12) c.rect(x, 44, x + 6, 49, rgb(255, 255, 255));
  } else if (name == "fta") {
    c.rect(0, 0, W, H, rgb(20, 20, 24));
    for (int i = 0; i < 9; ++i) {
      float y = 6.f + float(i) * 6.5f;
      // The remainder makes the stripe lengths uneven: 80, 117, 94 and so on, always below 140.
      c.line(0, y, 80.f + float((i * 37) % 60), y, 5, i % 2 ? rgb(255, 140, 0) : rgb(255, 60, 20));
    }
  } else if (name == "samp") {
    bands({rgb(230, 40, 40), rgb(250, 200, 30), rgb(40, 170, 80), rgb(40, 110, 220), rgb(140, 60, 190)});
  } else if (name == "piero") {
    c.each(0, W, [&](int x, int y) {
      // The distance is counted as steps across plus steps down from the middle of a 32-pixel
      // tile. (16, 16) gives 0 and is inside the diamond; (0, 0) gives 32 and is ground.
      int d = (std::abs((x % 32) - 16) + std::abs((y % 32) - 16)) < 16 ? 1 : 0;
      return d ? rgb(230, 30, 60) : rgb(250, 245, 235);
    });
  } else if (name == "skl") {
    c.rect(0, 0, W, H, rgb(15, 15, 18));
    skull(c, 128, 24, 18, rgb(245, 245, 238), rgb(15, 15, 18));
  }
  // "muji" stays plain wood.
  return done(c);
}

// ------------------------------------------------------------------------- heads

std::shared_ptr<eng::Texture> hairTexture(const std::string& style, Color hair) {
  // Only hair_boz and hair_spo are told apart here; any other style gets the plain strands.
  // Strands are grain cells 2 pixels wide and 9 high, while the stubble changes with each pixel.
  Canvas c(3 * R, R);
  bool shortCut = style == "hair_boz";
  for (int r = 0; r < 3; ++r)
    c.each(rx(r), rx(r) + R, [&](int x, int y) {
      // Strands run down the picture; a buzz cut is a fine stubble.
      float s = shortCut ? grain(x, y, 21) : grain(x / 2, y / 9, 22 + r);
      return shade(hair, 0.78f + 0.35f * s);
    });
  // Light tips along the top edge, slanting across all three regions.
  if (style == "hair_spo")
    for (int x = 0; x < 3 * R; x += 8) c.line(float(x), 0, float(x + 4), 10, 3, shade(hair, 1.3f));
  return done(c);
}

std::shared_ptr<eng::Texture> headwearTexture(const std::string& kind, Color cloth) {
  Canvas c(3 * R, R);
  Color ink = contrast(cloth);
  if (kind == "knit" || kind == "knitC") {
    for (int r = 0; r < 3; ++r)
      c.each(rx(r), rx(r) + R, [&](int x, int y) {
        // Ribs of the knit; knitC adds the white bands of a striped beanie.
        float rib = (x % 6 < 3) ? 1.0f : 0.84f;
        Color k = shade(cloth, rib * (0.95f + 0.08f * grain(x, y, 31)));
        // Rows 10-19, 30-39 and 50-59 turn white. Reusing rib carries the knit through the bands.
        if (kind == "knitC" && (y / 10) % 2 == 1) k = shade(rgb(245, 245, 240), rib);
        return k;
      });
    // Has to follow the ribs, which it covers in the lowest 20 rows of region 1.
    c.rect(rx(1), 44, rx(1) + R, R, shade(cloth, 0.8f));  // the folded cuff
    return done(c);
  }
  plainRegion(c, 0, cloth, 32);
  plainRegion(c, 1, kind == "hat" ? shade(cloth, 0.82f) : shade(cloth, 0.7f), 33);
  plainRegion(c, 2, cloth, 34);
  const int f = rx(2);
  if (kind == "cap") {
    // A front patch with a star.
    c.rect(f + 14, 14, f + 50, 50, ink);
    c.line(float(f + 32), 18, float(f + 22), 46, 4, cloth);
    c.line(float(f + 32), 18, float(f + 42), 46, 4, cloth);
    c.line(float(f + 18), 28, float(f + 46), 28, 4, cloth);
  } else if (kind == "hat") {
    c.rect(f, 40, f + R, 50, ink);  // hat band
    c.rect(0, 40, rx(1), 50, ink);
  }
  return done(c);
}

// ------------------------------------------------------------------------- persons

std::shared_ptr<eng::Texture> personTexture(const std::string& base, Color skin, bool face) {
  // robo, skul and bear draw their own features and return early, so face matters only for the
  // human bases.
  Canvas c(3 * R, R);
  const int f = rx(2);
  if (base == "robo") {
    for (int r = 0; r < 3; ++r)
      c.each(rx(r), rx(r) + R, [&](int x, int y) {
        bool seam = x % 32 == 0 || y % 32 == 0;
        // Panels of 32 pixels with dark seams, growing lighter from 0.9 at the top to nearly 1.1
        // at the bottom.
        return seam ? shade(skin, 0.5f) : shade(skin, 0.9f + 0.2f * float(y) / float(R));
      });
    // A chest light and a visor.
    c.disc(float(f + 32), 36, 9, rgb(80, 230, 255));
    c.rect(f + 8, 10, f + 56, 22, rgb(20, 30, 40));
    c.rect(f + 12, 13, f + 52, 19, rgb(255, 60, 60));
    return done(c);
  }
  if (base == "skul") {
    // Darkens the whole picture first; the bone limbs and ribs then go on top, so this order must
    // stay.
    c.rect(0, 0, 3 * R, R, rgb(20, 20, 24));  // the dark body between the bones
    plainRegion(c, 1, skin, 41, 0.04f);       // limbs: bone
    // Ribs on the chest, and the skull face.
    for (int y = 8; y < 56; y += 9) c.rect(f + 6, y, f + 58, y + 5, skin);
    c.rect(f + 29, 4, f + 35, 60, skin);
    for (int y = 8; y < 56; y += 9) c.rect(rx(0) + 6, y, rx(0) + 58, y + 5, skin);
    c.rect(rx(0) + 29, 4, rx(0) + 35, 60, skin);
    return done(c);
  }
  if (base == "bear") {
    for (int r = 0; r < 3; ++r) c.each(rx(r), rx(r) + R, [&](int x, int y) { return shade(skin, 0.8f + 0.3f * grain(x / 2, y / 3, 43 + r)); });
    // Goes down before the nose at (32, 34), which lies inside this disc and would otherwise be
    // hidden.
    c.disc(float(f + 32), 38, 18, mix(skin, rgb(245, 230, 200), 0.6f));  // belly / muzzle
    c.disc(float(f + 20), 18, 4, rgb(15, 10, 8));
    c.disc(float(f + 44), 18, 4, rgb(15, 10, 8));
    c.disc(float(f + 32), 34, 5, rgb(15, 10, 8));
    return done(c);
  }
  plainRegion(c, 0, skin, 44, 0.03f);
  plainRegion(c, 1, shade(skin, 0.95f), 45, 0.03f);
  plainRegion(c, 2, skin, 46, 0.03f);
  if (face) {
    bool woman = base == "fema_face";
    Color dark = rgb(30, 22, 20);
    for (float x : {20.f, 44.f}) {
      c.disc(float(f) + x, 28, 5.5f, rgb(250, 250, 250));
      c.disc(float(f) + x, 29, 3.5f, dark);
      c.line(float(f) + x - 6, 19, float(f) + x + 6, 19, 2.5f, shade(skin, 0.55f));  // brows
      if (woman) c.line(float(f) + x - 6, 24, float(f) + x + 7, 23, 1.5f, dark);    // lashes
    }
    c.line(float(f + 24), 46, float(f + 40), 46, 3, woman ? rgb(200, 60, 80) : shade(skin, 0.55f));
    c.disc(float(f + 32), 37, 2, shade(skin, 0.8f));  // nose
  }
  return done(c);
}

}  // namespace

// --------------------------------------------------------------------- colours

eng::Color namedColour(int i) {
  // The order must match parts::colorNames(), because makers() takes the name suffix and the
  // colour by the same index. Swapping two rows here would make a path ending in _red draw another
  // colour.
  static const std::array<Color, kNamedColours> k = {
      rgb(242, 242, 238),  // _white
      rgb(135, 138, 145),  // _gray
      rgb(32, 32, 36),     // _black
      rgb(125, 80, 45),    // _brown
      rgb(40, 90, 205),    // _blue
      rgb(40, 150, 60),    // _green
      rgb(210, 35, 35),    // _red
      rgb(120, 50, 170),   // _purple
      rgb(20, 150, 150),   // _gb (green-blue)
      rgb(245, 205, 30),   // _yellow
  };
  // An index out of range is pulled to the nearest end: -1 gives the white, too large a number the
  // last entry.
  return k[size_t(std::clamp(i, 0, kNamedColours - 1))];
}

eng::Color hairColour(int i) {
  static const std::array<Color, kHairColours> k = {
      rgb(22, 18, 16),   rgb(70, 42, 24),  rgb(120, 72, 36),  rgb(170, 120, 70), rgb(230, 195, 110),
      rgb(235, 230, 215), rgb(175, 50, 30), rgb(140, 140, 148), rgb(40, 80, 200), rgb(235, 110, 170)};
  return k[size_t(std::clamp(i, 0, kHairColours - 1))];
}

eng::Color skinColour(int i) {
  static const std::array<Color, kSkinColours> k = {
      rgb(255, 224, 200), rgb(245, 208, 178), rgb(236, 192, 158), rgb(222, 172, 132), rgb(200, 148, 108),
      rgb(176, 122, 84),  rgb(146, 96, 64),  rgb(112, 72, 46),   rgb(84, 54, 36),    rgb(150, 210, 120)};
  return k[size_t(std::clamp(i, 0, kSkinColours - 1))];
}

eng::Color creatureColour(int body, int i) {
  static const std::array<std::array<Color, kCreatureColours>, 3> k = {{
      {rgb(180, 185, 195), rgb(230, 170, 40), rgb(60, 120, 220), rgb(200, 50, 50), rgb(60, 60, 70)},       // robot
      {rgb(240, 236, 220), rgb(210, 200, 170), rgb(180, 230, 190), rgb(250, 220, 120), rgb(200, 200, 255)},  // skeleton
      {rgb(120, 78, 44), rgb(70, 50, 35), rgb(240, 240, 235), rgb(200, 150, 90), rgb(90, 90, 95)},          // bear
  }};
  // Bodies 2, 3 and 4 become rows 0, 1 and 2, the same numbering makers() uses to pick robo, skul
  // or bear. Other body numbers fall to the nearest row.
  int b = std::clamp(body, 2, 4) - 2;
  return k[size_t(b)][size_t(std::clamp(i, 0, kCreatureColours - 1))];
}

// --------------------------------------------------------------------- registry

namespace {

// Maps each texture path to a function that draws it. The table is built once, on the first call,
// and building it draws nothing. The functions capture by value because they run long after the
// loop variables are gone.
std::map<std::string, std::function<std::shared_ptr<eng::Texture>()>>& makers() {
  static std::map<std::string, std::function<std::shared_ptr<eng::Texture>()>> m = [] {
    std::map<std::string, std::function<std::shared_ptr<eng::Texture>()>> t;
    for (int i = 0; i < kSkinColours; ++i) {
      std::string n = "_c" + std::to_string(i);
      for (const char* base : {"male_body", "fema_body"})
        t["Texture/persons/" + std::string(base) + n] = [=] { return personTexture(base, skinColour(i), false); };
      for (const char* base : {"male_face", "fema_face"})
        t["Texture/persons/" + std::string(base) + n] = [=] { return personTexture(base, skinColour(i), true); };
    }
    for (int body = 2; body <= 4; ++body)
      for (int i = 0; i < kCreatureColours; ++i) {
        std::string base = body == 2 ? "robo" : body == 3 ? "skul" : "bear";
        t["Texture/persons/" + base + "_c" + std::to_string(i)] = [=] { return personTexture(base, creatureColour(body, i), false); };
      }
    for (int i = 0; i < kHairColours; ++i)
      for (const char* style : {"hair_boz", "hair_spo", "hair_mid", "hair_mbn"})
        t["Texture/heads/" + std::string(style) + "_c" + std::to_string(i)] = [=] { return hairTexture(style, hairColour(i)); };
    // One index picks both suffix and colour, so index 6 makes Texture/tops/t_logo_red from
    // namedColour(6). kNamedColours must not exceed the ten names in the table.
    const auto& colours = parts::colorNames();
    for (int i = 0; i < kNamedColours; ++i) {
      const std::string& suf = colours[size_t(i)];
      // knitC does not appear in the head name tables, so it is registered only because it is
      // listed here.
      for (const char* kind : {"cap", "knit", "knitC", "hat"})
        t["Texture/heads/" + std::string(kind) + suf] = [=] { return headwearTexture(kind, namedColour(i)); };
      for (const char* kind : {"t_muji", "t_logo", "t_ride", "t_xtrm", "t_raglan", "t_skl", "flannel", "hoodie"})
        t["Texture/tops/" + std::string(kind) + suf] = [=] { return topTexture(kind, namedColour(i)); };
      t["Texture/pants/pants" + suf] = [=] { return pantsTexture(namedColour(i)); };
    }
    // Shoes and decks take their names straight from the tables, with no colour suffix. A new name
    // there gets a path at once, but without a look or branch of its own it is drawn in the white
    // shoe colours or as bare wood.
    for (const std::string& s : parts::shoesTextureNames())
      t["Texture/shoes/shoes" + s] = [=] { return shoesTexture(s); };
    for (const std::string& d : parts::decksTextureNames())
      t["Texture/decks/deck_" + d] = [=] { return deckTexture(d); };
    return t;
  }();
  return m;
}

}  // namespace

// Lists every path clothingTexture() can draw, in sorted order as the map keeps them, without
// drawing any.
std::vector<std::string> clothingTextureNames() {
  std::vector<std::string> out;
  for (const auto& [path, fn] : makers()) out.push_back(path);
  return out;
}

std::shared_ptr<eng::Texture> clothingTexture(const std::string& path) {
  // Pictures are drawn on first use and then kept (also as resources, for the renderer).
  static std::map<std::string, std::shared_ptr<eng::Texture>> made;
  auto m = made.find(path);
  if (m != made.end()) return m->second;
  auto it = makers().find(path);
  // An unknown path gives a null pointer and leaves nothing in the cache, so callers have to check
  // the result.
  if (it == makers().end()) return nullptr;
  auto t = it->second();
  // Reached once per path, since later calls return from the cache above. The cache keeps its
  // share of the texture until the program ends, and all callers get the same object, so a change
  // made through one pointer shows for everyone.
  eng::Resources::registerTexture(path, t);
  made[path] = t;
  return t;
}

}  // namespace content
