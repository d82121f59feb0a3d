// "Now" for the game rules (stamina, rental, release clock).
//
// Desktop: the real clock. Headless: a start time plus the game time elapsed, so a
// 60 s headless run ages stamina by 60 s. Date text is "MM/dd/yyyy HH:mm:ss", local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace eng::Clock {

// Milliseconds since the Unix epoch.
int64_t nowMs();
// Real wall clock, ignoring any headless setting.
int64_t realNowMs();

// Switch to game-time mode: now = startMs + game seconds elapsed (Time::time()).
void useGameTime(int64_t startMs);
void useRealTime();

// Local-time date text, both ways. parseDate returns nullopt on malformed text.
std::string formatDate(int64_t ms);
std::optional<int64_t> parseDate(const std::string& text);

}  // namespace eng::Clock
