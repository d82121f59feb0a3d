// The screens' shared colours: solid dark buttons with white labels, one warm accent for
// the main action of a screen, solid panels.
#pragma once

#include "engine/graphics.h"

namespace Style {
inline const eng::Color kButton{0.16f, 0.21f, 0.32f, 0.96f};
inline const eng::Color kButtonLight{0.22f, 0.36f, 0.55f, 1.0f};
inline const eng::Color kAccent{0.96f, 0.47f, 0.18f, 1.0f};
inline const eng::Color kLabel{1, 1, 1, 1};
inline const eng::Color kPanel{0.08f, 0.10f, 0.17f, 1.0f};
inline const eng::Color kStick{1, 1, 1, 0.12f};
}  // namespace Style
