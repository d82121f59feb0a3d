// Connects the headless runner's trace and summary to the game's player skater.
#pragma once

namespace app {
void installGameHooks();
// Saves the player state and flushes the store (at quit).
void saveGameState();
}
