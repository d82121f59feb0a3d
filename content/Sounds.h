// The game's sound clips, synthesised in code (44.1 kHz mono, deterministic).
//
// Effects are registered under the keys the game plays them by: "ride", "pushInit",
// "push", "ollie", "randing", "rand", "randingForward", "brake", "rail", "railto",
// "edge", "slide", "noslide", "fallover", "run", "seChi", "seShu", "seCoin"; the music
// under "bgmWait" (battle lobby), "bgmBattle" and "bgmGacha".
#pragma once

#include <string>
#include <vector>

namespace content {

// Builds every clip once per run and registers it with eng::Audio::registerClip
// (safe to call again: later calls register the same clips again).
void registerGameSounds();

// Every clip name registerGameSounds() provides.
const std::vector<std::string>& gameSoundNames();

}  // namespace content
