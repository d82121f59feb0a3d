// A dressed skater figure without the riding parts: the title screen's rider and other
// previews. Its driver is marked as the UI preview (it uses the preview holder).
#pragma once

#include "appearance/WearCode.h"

namespace eng {
class GameObject;
}
class SkaterEdit;

namespace appearance {
// Builds the figure below parent, dressed from the wear table, playing the pose clip.
SkaterEdit* makePreviewSkater(eng::GameObject& parent, const WearCode::Table& wear);
}  // namespace appearance
