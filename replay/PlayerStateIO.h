// Moving the player state a ride depends on between DB and a replay.
#pragma once

#include "replay/ReplayFile.h"

namespace replay {

// Reads the state from DB::instance().
PlayerState captureState();
// Writes it into DB::instance() (a fresh DB of the replay sandbox).
void applyState(const PlayerState& s);
// The air and grind queues with their cursors (the park scene may rebuild them).
void applyQueues(const PlayerState& s);

}  // namespace replay
