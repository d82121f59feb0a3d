/*
 * Walks the events with one cursor, next_, that only moves forward, so an event listed behind a
 * later one waits for it. Each due event first updates the held sticks, jump and keys and then
 * goes on to applyEvent. The desktop run's single player is owned here.
 */
#include "app/script_player.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace app {

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

bool ScriptPlayer::applyDue(double t) {
  // The slack lets an event at 0.1 s play on a frame whose summed time falls a hair short of 0.1.
  while (next_ < events_.size() && events_[next_].time <= t + 1e-9) {
    const ScriptEvent& e = events_[next_++];
    // Stick values are held to -1..1: "1.5" becomes 1, and a word that is no number counts as 0.
    auto f = [&](size_t i) { return std::clamp(std::strtof(e.args[i].c_str(), nullptr), -1.f, 1.f); };
    if (e.command == "stick") move_ = {f(0), f(1)};
    else if (e.command == "trick") trick_ = {f(0), f(1)};
    else if (e.command == "jump") jump_ = e.args[0] == "down";
    else if (e.command == "key" && e.args[1] == "down") keys_.insert(e.args[0]);
    else if (e.command == "key") keys_.erase(e.args[0]);
    if (!applyEvent(e)) return false;
  }
  return true;
}

namespace {
std::unique_ptr<ScriptPlayer> gDesktop;
}

ScriptPlayer* desktopScript() { return gDesktop.get(); }

void setDesktopScript(std::vector<ScriptEvent> events) {
  // An empty list removes the player, so desktopScript() returns null rather than a player with
  // nothing to do.
  if (events.empty()) gDesktop.reset();
  else gDesktop = std::make_unique<ScriptPlayer>(std::move(events));
}

}  // namespace app
