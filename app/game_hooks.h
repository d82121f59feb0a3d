// Connects the headless runner's trace and summary to the game's player skater.
#pragma once

namespace app {
void installGameHooks();
}
