// Connects the headless runner's trace and summary to the game's player skater.
#pragma once

namespace app {
void installGameHooks();
// Saves the player state and flushes the store (at quit). False when any save of the
// run (store or park file) failed.
bool saveGameState();
// Whether a save of the store or of a data file has failed in this run.
bool saveFailed();
}
