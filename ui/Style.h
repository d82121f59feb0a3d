// The screens' shared colours: raised slate-blue buttons with white labels, one warm
// accent for the main action of a screen, solid rounded panels. The renderer adds the
// shapes, shadows and the pressed and highlighted looks.
#pragma once

#include "engine/graphics.h"

namespace Style {
inline const eng::Color kButton{0.18f, 0.26f, 0.42f, 1.0f};
inline const eng::Color kButtonLight{0.24f, 0.42f, 0.66f, 1.0f};
inline const eng::Color kAccent{0.96f, 0.47f, 0.18f, 1.0f};
inline const eng::Color kLabel{1, 1, 1, 1};
inline const eng::Color kPanel{0.08f, 0.10f, 0.17f, 1.0f};
inline const eng::Color kStick{1, 1, 1, 0.12f};
// Translucent boxes over the riding view (scores, the trick names, the header's counters).
inline const eng::Color kHudBox{0.02f, 0.03f, 0.06f, 0.5f};
}  // namespace Style
