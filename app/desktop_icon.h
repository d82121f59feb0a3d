// The game's icon drawn in code: the same picture as desktop/jibpark.svg.
#pragma once

#include <cstdint>
#include <vector>

namespace app {
// size x size pixels, RGBA, rows top first; transparent outside the rounded square.
std::vector<uint8_t> iconPixels(int size);
}  // namespace app
