// The park material table and its procedural textures under "Texture/jib/", and the
// floor textures "Texture/jib/floor_00" ... "floor_09".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "content/jibContent.h"
#include "engine/resources.h"

namespace jibcontent {

namespace {

// One row per material id. base is the colour that shade() scales, and pattern picks the case
// there; an unlisted number falls through to the concrete default.
struct MatDef {
  const char* name;
  eng::Color base;
  int pattern;  // see paint()
};

// Ids are stored in park files: append only, never reorder.
const MatDef kMats[] = {
    {"concrete", {0.56f, 0.57f, 0.59f, 1}, 0},      {"concrete_dark", {0.45f, 0.46f, 0.47f, 1}, 0},
    {"wood", {0.78f, 0.58f, 0.36f, 1}, 1},          {"wood_dark", {0.50f, 0.34f, 0.20f, 1}, 1},
    {"plywood_blue", {0.30f, 0.50f, 0.78f, 1}, 1},  {"painted_red", {0.80f, 0.22f, 0.20f, 1}, 2},
    {"painted_blue", {0.20f, 0.38f, 0.80f, 1}, 2},  {"painted_green", {0.25f, 0.62f, 0.32f, 1}, 2},
    {"metal", {0.96f, 0.62f, 0.14f, 1}, 3},         {"metal_dark", {0.32f, 0.34f, 0.37f, 1}, 3},
    {"diamond_plate", {0.66f, 0.68f, 0.70f, 1}, 4}, {"painted_yellow", {0.92f, 0.78f, 0.18f, 1}, 2},
    {"painted_white", {0.92f, 0.92f, 0.90f, 1}, 2}, {"brick", {0.66f, 0.32f, 0.24f, 1}, 5},
    {"asphalt", {0.28f, 0.28f, 0.30f, 1}, 0},       {"granite", {0.58f, 0.55f, 0.56f, 1}, 6},
    {"graffiti", {0.55f, 0.55f, 0.58f, 1}, 7},      {"checker", {0.85f, 0.85f, 0.85f, 1}, 8},
    {"rail_steel", {0.40f, 0.44f, 0.50f, 1}, 3},    {"rail_red", {0.82f, 0.18f, 0.16f, 1}, 3},
    {"rail_black", {0.14f, 0.14f, 0.16f, 1}, 3},    {"rail_yellow", {0.95f, 0.80f, 0.10f, 1}, 3},
    {"skatelite", {0.20f, 0.20f, 0.22f, 1}, 0},     {"tiles", {0.80f, 0.78f, 0.72f, 1}, 9},
};

// Mixes pixel position and seed with wrapping unsigned arithmetic, so the same inputs give the
// same value on each run and pictures come out identical.
uint32_t hash2(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Keeps the low 16 bits, giving 0 to 1 with both ends included.
float noise01(int x, int y, uint32_t seed) { return (hash2(x, y, seed) & 0xffff) / 65535.0f; }

// Clamps before scaling, because shade factors may exceed 1: 1.27 becomes 255 instead of wrapping,
// and 0.5 becomes 128.
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255)); }

// Shade factor of pixel (x, y) of a 128 x 128 texture for a pattern.
float shade(int pattern, int x, int y, uint32_t seed, eng::Color& tint) {
  // n changes with each pixel (fine grain), while n4 is shared by a 4 x 4 block (blotches); the
  // shifted seed keeps the two patterns apart.
  float n = noise01(x, y, seed), n4 = noise01(x / 4, y / 4, seed + 7);
  switch (pattern) {
    case 1: {  // planks along x with grain
      // Planks are 16 rows high, so y = 35 is in plank 2. The plank number feeds the noise, giving
      // each one its own grain phase and brightness, and its first row is darkened as the seam.
      int plank = y / 16;
      float grain = 0.5f + 0.5f * std::sin(x * 0.35f + noise01(plank, 0, seed) * 20 + y * 0.1f);
      float seam = (y % 16 == 0) ? 0.65f : 1.0f;
      return seam * (0.86f + 0.08f * grain + 0.06f * n) * (0.92f + 0.16f * noise01(plank, 3, seed));
    }
    case 2:  // paint: almost flat with wear
      // Roughly 1.5% of the pixels, those with n above 0.985, lose 0.25 of brightness and read as
      // chips.
      return 0.95f + 0.04f * n4 + (n > 0.985f ? -0.25f : 0.0f);
    case 3: {  // brushed metal, with a bright band where the sky catches it
      // A bell curve centred on row 22 of each 64 (rows 22 and 86). It is 1 at the centre and
      // about 0.61 six rows away, so the total can reach 1.27 and relies on the clamp in to8().
      float band = std::exp(-0.5f * std::pow((y % 64 - 22) / 6.0f, 2.0f));
      return 0.78f + 0.10f * noise01(0, y, seed) + 0.04f * n + 0.35f * band;
    }
    case 4: {  // diamond plate
      int cx = x % 16, cy = y % 16;
      // Two diagonals cross in each 16 x 16 cell; the tolerance of 1 makes them about three pixels
      // wide.
      bool bump = std::abs(cx - cy) <= 1 || std::abs(cx + cy - 16) <= 1;
      return (bump ? 1.08f : 0.88f) + 0.04f * n;
    }
    case 5: {  // bricks
      int row = y / 12;
      // Odd courses shift by 12 pixels, half of a 24 pixel brick, which staggers the vertical
      // joints.
      int off = (row % 2) * 12;
      bool mortar = (y % 12 == 0) || ((x + off) % 24 == 0);
      if (mortar) {
        // Mortar replaces the base colour instead of shading it, so joints look the same whatever
        // the brick colour is.
        tint = {0.80f, 0.78f, 0.72f, 1};
        return 1.0f;
      }
      return 0.85f + 0.15f * noise01((x + off) / 24, row, seed);
    }
    case 6:  // speckled stone
      return 0.85f + 0.15f * n + (n > 0.9f ? 0.1f : 0.0f);
    case 7: {  // concrete with a few painted tags
      float s = 0.88f + 0.1f * n4;
      // The inner sine bends the stripes as y changes; only the crests and troughs of the wave are
      // painted, leaving mostly bare concrete.
      float band = std::sin(x * 0.08f + std::sin(y * 0.05f) * 3.0f);
      if (band > 0.93f)
        tint = {0.95f, 0.35f, 0.55f, 1};
      else if (band < -0.95f)
        tint = {0.25f, 0.75f, 0.95f, 1};
      return s;
    }
    case 8:  // checker
      // Squares are 32 pixels wide: at x = 40, y = 10 the sum is 1 + 0, odd, so the pixel is
      // light.
      return ((x / 32 + y / 32) % 2) ? 1.0f : 0.35f;
    case 9: {  // square tiles: thin grout lines that stay in the background
      bool grout = (x % 32 == 0) || (y % 32 == 0);
      return grout ? 0.84f : 0.92f + 0.04f * n4 + 0.03f * noise01(x / 32, y / 32, seed);
    }
    default:  // concrete: fine grain and soft blotches
      return 0.86f + 0.08f * n + 0.06f * n4;
  }
}

// Builds one opaque picture without touching the registry or shared state, which lets
// prepareMaterialTextures() run it on another thread.
std::shared_ptr<eng::Texture> makeTexture(const std::string& path, eng::Color base, int pattern, uint32_t seed) {
  auto t = std::make_shared<eng::Texture>();
  t->path = path;
  t->image.width = t->image.height = 128;
  t->image.rgba.resize(128 * 128 * 4);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // A fresh copy for each pixel, since shade() may overwrite it with mortar or tag colour; it
      // must be read only after that call.
      eng::Color c = base;
      float s = shade(pattern, x, y, seed, c);
      uint8_t* p = &t->image.rgba[(y * 128 + x) * 4];
      p[0] = to8(c.r * s);
      p[1] = to8(c.g * s);
      p[2] = to8(c.b * s);
      p[3] = 255;
    }
  return t;
}

struct FloorDef {
  eng::Color base;
  int pattern;
};
// The position in this table is the number in the floor path. Raising kFloorCount without adding
// rows still compiles and leaves the extra floors with default entries.
const FloorDef kFloors[kFloorCount] = {
    {{0.62f, 0.62f, 0.60f, 1}, 0}, {{0.34f, 0.34f, 0.36f, 1}, 0}, {{0.70f, 0.68f, 0.64f, 1}, 9},
    {{0.56f, 0.52f, 0.50f, 1}, 6}, {{0.48f, 0.60f, 0.44f, 1}, 0}, {{0.70f, 0.69f, 0.66f, 1}, 9},
    {{0.60f, 0.44f, 0.36f, 1}, 5}, {{0.74f, 0.74f, 0.74f, 1}, 8}, {{0.42f, 0.50f, 0.62f, 1}, 2},
    {{0.60f, 0.56f, 0.46f, 1}, 1},
};

}  // namespace

const std::vector<std::string>& materialNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& m : kMats) v.push_back(m.name);
    return v;
  }();
  return names;
}

// An id outside the table yields a default material with no name or texture path. The table's base
// colour is not copied to the material, because it is already baked into the picture.
eng::Material material(int id) {
  eng::Material m;
  if (id < 0 || id >= static_cast<int>(std::size(kMats))) return m;
  m.name = kMats[id].name;
  m.texturePath = "Texture/jib/" + m.name;
  m.texture = eng::Resources::texture(m.texturePath);
  return m;
}

// Pads to two digits, so 7 gives "Texture/jib/floor_07"; n is not checked against kFloorCount.
std::string floorTexturePath(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "Texture/jib/floor_%02d", n);
  return buf;
}

namespace {
struct Made {
  std::string path;
  std::shared_ptr<eng::Texture> tex;
};

std::vector<Made> makeMaterialTextures() {
  std::vector<Made> out;
  for (size_t i = 0; i < std::size(kMats); ++i) {
    std::string path = std::string("Texture/jib/") + kMats[i].name;
    // The seed follows the table position, so two materials sharing a pattern still get different
    // grain; material seeds start at 101 and floor seeds at 901.
    out.push_back({path, makeTexture(path, kMats[i].base, kMats[i].pattern, uint32_t(101 + i))});
  }
  for (int f = 0; f < kFloorCount; ++f) {
    std::string path = floorTexturePath(f);
    out.push_back({path, makeTexture(path, kFloors[f].base, kFloors[f].pattern, uint32_t(901 + f))});
  }
  return out;
}

// Pictures made ahead, waiting for the first registration (which takes them, so a later
// registration makes fresh ones as before).
std::mutex gPreparedLock;
// Read and written only while gPreparedLock is held, like the flag below.
std::vector<Made> gPrepared;
// Set by the first registration and never cleared; from then on prepareMaterialTextures() does
// nothing.
bool gPreparedTaken = false;
}  // namespace

void prepareMaterialTextures() {
  {
    std::lock_guard<std::mutex> lock(gPreparedLock);
    if (gPreparedTaken || !gPrepared.empty()) return;
  }
  // The slow work runs without the lock, so a registration starting meanwhile does not have to
  // wait for it.
  std::vector<Made> made = makeMaterialTextures();
  std::lock_guard<std::mutex> lock(gPreparedLock);
  // Checked again because the state may have changed while the lock was free; if registration has
  // already run or another call stored its set, this one is dropped.
  if (!gPreparedTaken && gPrepared.empty()) gPrepared = std::move(made);
}

void registerMaterialTextures() {
  std::vector<Made> made;
  {
    std::lock_guard<std::mutex> lock(gPreparedLock);
    // Swapping empties the shared list in one short step, and the flag set under the same lock
    // stops a late preparation from storing pictures nobody would collect.
    made.swap(gPrepared);
    gPreparedTaken = true;
  }
  // Empty when nothing was prepared, when preparation is still running, or on a later
  // registration; the pictures are then made here on the calling thread.
  if (made.empty()) made = makeMaterialTextures();
  for (Made& m : made) eng::Resources::registerTexture(m.path, std::move(m.tex));
}

}  // namespace jibcontent
