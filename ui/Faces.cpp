/*
 * Turns a wear code string into a small face picture. ForWear answers the default wear with the
 * DB's default face and hands other codes to Portrait, which parses the code, draws the picture on
 * first request and keeps it in a map for later calls. A code that does not parse gives null from
 * Portrait, and ForWear then falls back to the default face.
 */
#include "ui/Faces.h"

#include <cmath>
#include <map>

#include "data/DB.h"
#include "engine/graphics.h"

namespace Faces {

namespace {
// A portrait drawn from a wear code (skin, hair, cap and top colours), 128 x 128.
std::shared_ptr<eng::Texture> drawPortrait(const WearCode::Record& w) {
  static const uint8_t skin[][3] = {{240, 200, 170}, {225, 180, 145}, {250, 215, 190}, {200, 150, 110},
                                    {160, 110, 80},  {120, 80, 55},   {235, 190, 160}, {210, 165, 130},
                                    {245, 205, 175}, {185, 135, 100}};
  static const uint8_t tone[][3] = {{60, 40, 30},   {20, 20, 25},    {150, 95, 45},  {230, 200, 120},
                                    {200, 60, 40},  {90, 60, 160},   {40, 130, 200}, {230, 230, 230},
                                    {60, 160, 90},  {240, 120, 170}};
  // Wraps an index of either sign into the ten rows, so -3 gives row 7; a table passed here must
  // keep ten rows.
  auto pick = [](const uint8_t (*t)[3], int i) { return t[((i % 10) + 10) % 10]; };
  const uint8_t* sk = pick(skin, w[7]);
  const uint8_t* hair = pick(tone, w[9]);
  // Cap and top are offset from the hair's index, so equal values in the code still differ: three
  // zeros give rows 0 (hair), 3 (cap) and 5 (top).
  const uint8_t* cap = pick(tone, w[8] + 3);
  const uint8_t* top = pick(tone, w[10] + 5);
  const bool hasCap = w[15] > 0 || w[1] % 3 == 0;
  auto tex = std::make_shared<eng::Texture>();
  tex->path = "Texture/ui/face/" + WearCode::ToString(w);
  const int n = 128;
  tex->image.width = tex->image.height = n;
  tex->image.rgba.resize(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float fx = (x + 0.5f) / n - 0.5f, fy = (y + 0.5f) / n - 0.5f;
      const float d = std::sqrt(fx * fx + fy * fy);
      const uint8_t* c = top;
      // Half plus 100 stays within a byte: 255 becomes 227.
      uint8_t bg[3] = {uint8_t(top[0] / 2 + 100), uint8_t(top[1] / 2 + 100), uint8_t(top[2] / 2 + 100)};
      if (fy > 0.3f && std::fabs(fx) < 0.42f) c = top;  // shoulders
      else if (d > 0.36f) c = bg;
      else {
        const bool eye = std::hypot(fx - 0.12f, fy + 0.02f) < 0.035f || std::hypot(fx + 0.12f, fy + 0.02f) < 0.035f;
        // The smile is the lower arc of a ring centred just below the middle of the face.
        const float m = std::hypot(fx, fy - 0.03f);
        const bool smile = fy > 0.1f && m > 0.15f && m < 0.18f && std::fabs(fx) < 0.13f;
        if (hasCap && fy < -0.14f) c = cap;
        else if (!hasCap && fy < -0.16f && d > 0.18f) c = hair;
        else if (eye || smile) c = hair[0] + hair[1] + hair[2] > 500 ? tone[1] : hair;
        else c = sk;
      }
      uint8_t* p = &tex->image.rgba[(size_t(y) * n + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  return tex;
}
}  // namespace

std::shared_ptr<eng::Texture> Portrait(const std::string& wear) {
  auto rec = WearCode::Parse(wear);
  if (!rec) return nullptr;
  static std::map<std::string, std::shared_ptr<eng::Texture>> cache;
  // Indexing adds a null slot for a new code, which the next line takes as not yet drawn.
  auto& t = cache[wear];
  if (!t) t = drawPortrait(*rec);
  return t;
}

std::shared_ptr<eng::Texture> ForWear(const std::string& wear) {
  if (DB::IsWearDefault(wear)) return DB::instance().GetDefaultFace();
  if (auto p = Portrait(wear)) return p;
  return DB::instance().GetDefaultFace();
}

}  // namespace Faces
