// The small pictures of the UI, painted in code (no image files): the stamina bolt, the
// COIN coin and the X gem beside the header's counters. Each is a few filled and
// outlined shapes, antialiased by their distance to the pixel.
#pragma once

#include <string>

#include "engine/graphics.h"

namespace render {

// The names a widget's `icon` may hold.
inline constexpr const char* kIconNames[] = {"bolt", "coin", "gem"};

// Paints the icon of that name into a size x size RGBA picture (row 0 at the top, clear
// background). An unknown name gives an empty picture.
eng::Image paintIcon(const std::string& name, int size);

}  // namespace render
