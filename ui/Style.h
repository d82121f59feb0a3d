// The screens' shared colours: dark translucent buttons with white labels, one warm
// accent for the main action of a screen.
#pragma once

#include "engine/graphics.h"

namespace Style {
inline const eng::Color kButton{0.10f, 0.13f, 0.20f, 0.78f};
inline const eng::Color kAccent{0.96f, 0.47f, 0.18f, 0.92f};
inline const eng::Color kLabel{1, 1, 1, 1};
inline const eng::Color kPanel{0.07f, 0.09f, 0.15f, 0.94f};
inline const eng::Color kStick{1, 1, 1, 0.12f};
}  // namespace Style
