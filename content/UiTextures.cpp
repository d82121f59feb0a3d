/*
 * Paints a 128 x 128 RGBA face pixel by pixel in memory and hands it to the resource registry
 * under a fixed path, so no picture file is read.
 */
#include "content/UiTextures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/graphics.h"
#include "engine/resources.h"

namespace content {
namespace {
// A plain smiling face on a soft background, 128 x 128.
std::shared_ptr<eng::Texture> defaultFace() {
  auto tex = std::make_shared<eng::Texture>();
  tex->path = "Texture/ui/thm0";
  const int n = 128;
  tex->image.width = tex->image.height = n;
  tex->image.rgba.resize(size_t(n) * n * 4);
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &tex->image.rgba[(size_t(y) * n + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres map to -0.5..0.5 around the middle, with y growing downwards: hair lies at
      // negative fy, the smile at positive.
      float fx = (x + 0.5f) / n - 0.5f, fy = (y + 0.5f) / n - 0.5f;
      float d = std::sqrt(fx * fx + fy * fy);
      if (d > 0.42f) {
        put(x, y, 120, 170, 220);  // background
        continue;
      }
      bool hair = fy < -0.18f && d > 0.2f;
      bool eye = (std::hypot(fx - 0.13f, fy + 0.05f) < 0.04f) || (std::hypot(fx + 0.13f, fy + 0.05f) < 0.04f);
      float mouth = std::hypot(fx, fy - 0.02f);
      // The smile is the lower arc of a thin ring centred slightly below the middle, cut off at
      // the sides.
      bool smile = fy > 0.08f && mouth > 0.17f && mouth < 0.2f && std::fabs(fx) < 0.15f;
      if (hair)
        put(x, y, 60, 40, 30);
      else if (eye || smile)
        put(x, y, 40, 30, 30);
      else
        put(x, y, 240, 200, 170);
    }
  return tex;
}
}  // namespace

void registerUiTextures() {
  eng::Resources::registerTexture("Texture/ui/thm0", defaultFace());
}
}  // namespace content
