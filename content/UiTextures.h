// Pictures the screens use by path, drawn in code.
#pragma once

namespace content {
// "Texture/ui/thm0": the default face picture shown before a face is captured.
void registerUiTextures();
}
