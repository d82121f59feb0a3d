// The "Wardrobe" scene: dressed skaters side by side for checking the clothing art.
#pragma once

namespace appearance {
// The two bots' wear codes shown beside the player.
extern const char* const kShowcaseBotWear[2];
void buildShowcaseScene();
void registerShowcaseScene();
}  // namespace appearance
