// Thumbnails of the edit screen's rows, rendered from the real parts: the item's model
// is hung on a skeleton standing in the rest pose, away from the park, and drawn by a
// small software rasteriser (depth buffer, the part's own pictures, soft light) into a
// square picture with a clear background. Made on first use and kept, so the rows
// always match the models.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics.h"

class Avater;

namespace Thumbnails {

constexpr int kSize = 128;

// One model of a picture: its template name (without "Prefab/chara/"), the picture of
// each material, and the bones whose pieces are drawn (empty: all).
struct Layer {
  std::string model;
  std::vector<std::string> textures;
  std::vector<std::string> bones;
};

enum class View { Front, Head, Feet, Deck };

// Renders the layers into a picture (cached by what it shows).
std::shared_ptr<eng::Texture> Render(const std::vector<Layer>& layers, View view);

// Row pictures of the edit screen. live: the avatar being dressed (its colours and
// variants are used); sex 0 man, 1 woman; body the current body 0-4.
std::shared_ptr<eng::Texture> Item(int category, const Avater* live, int sex, int body, int item);
std::shared_ptr<eng::Texture> Colour(int category, const Avater* live, int body, int colour);
std::shared_ptr<eng::Texture> Variant(int category, const Avater* live, int sex, int variant);

// Drops the cache (tests).
void Clear();

}  // namespace Thumbnails
