// The headless runner: the game loop without window or sound, as fast as it can,
// for a number of game seconds at 60 frames per game second, driven by an input
// script, writing a per-step trace and a one-line JSON summary.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// One event of an input script: "TIME COMMAND ARGS".
struct ScriptEvent {
  double time = 0;       // game seconds
  std::string command;   // stick trick jump key tap pointer quit
  std::vector<std::string> args;
  int line = 0;
};

// Parses a whole script. On a bad line returns nullopt and sets error to
// "script line N: ..." naming the line.
std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, std::string& error);

// Applies one event to the platform input (and the UI for tap). Returns false for quit.
bool applyEvent(const ScriptEvent& e);

// One trace row of the player's skater, filled by the game.
struct TraceRow {
  std::string state;
  float x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0, yy = 0, DisHigh = 0;
  int grindType = 0;
  long CurrentScore = 0;
};
// The game installs these (scene/GameScenes.cpp); without them the trace is empty
// and the summary holds only the runner's fields.
void setTraceProvider(std::function<bool(TraceRow&)> fn);
void setSummaryProvider(std::function<void(nlohmann::json&)> fn);
// Asked after every frame; true ends the run early with "ended": "done" (a battle run
// stops once its result is in).
void setDoneProvider(std::function<bool()> fn);

struct HeadlessOptions {
  double seconds = 10;
  std::optional<uint64_t> seed;
  std::string scriptPath, tracePath, summaryPath;
  std::string scene = "SoloPark";
  std::optional<int64_t> nowMs;  // --now
  // Called after every frame of the run (tests watch the game with it).
  std::function<void()> afterFrame;
  std::string replayPath;        // --replay: play this replay instead of a script
  std::string recordPath;        // --record: write the ride's replay here at the end
};

// Desktop start: seeds, sets the clock, registers the scenes and loads the first
// one (the start-up scene unless `scene` names another). Called once the window exists.
// A parsed input script plays along by game time (a desktop run with --script).
void startDesktopGame(const std::string& scene, std::optional<uint64_t> seed, std::optional<int64_t> nowMs,
                      std::vector<ScriptEvent> script = {});

// Desktop start for a replay: registers the scenes only; the replay player loads the park.
void prepareDesktopReplay();

// Writes the ride recorded so far to path; false (logged) when there is none or the write fails.
bool writeRecordedRide(const std::string& path);

// Runs the game headless; returns the process exit code.
int runHeadless(const HeadlessOptions& opt);

}  // namespace app
