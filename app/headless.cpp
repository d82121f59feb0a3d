/*
 * Runs the game without a window, from a timed input script or a recorded replay, and holds the
 * script parsing and start-up that the desktop build shares. A scripted run parses its events,
 * builds a world, loads the scene, then repeats input, script and world frame until time runs out
 * or something ends it. A replay run lets the session step the world and compares the final state.
 * Both ask the callbacks set through the three setters for trace rows and summary values, print
 * one line of JSON and return an exit code.
 */
#include "app/headless.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "app/game_hooks.h"
#include "app/script_player.h"
#include "startup/SaveNotice.h"
#include "replay/Recorder.h"
#include "replay/Session.h"

void registerGameScenes();  // scene/GameScenes.cpp

namespace app {
namespace {
// These three stay empty until a setter is called, so each use tests for that first: without them
// a run has no trace rows, no game values in the summary and no early end.
std::function<bool(TraceRow&)> gTrace;
std::function<void(nlohmann::json&)> gSummary;
std::function<bool()> gDone;

// The whole text must be one finite number: "1.5" passes, while "1.5x" leaves end short of the
// terminator, and "nan" or "inf" fail the isfinite test.
bool parseFloat(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

// Fills every physics step's row after the step.
class TraceSystem : public eng::WorldSystem {
 public:
  // A null stream turns tracing off: fixedStep returns at once and rows_ stays 0. The stream is
  // not owned and must outlive the world that holds this system.
  explicit TraceSystem(std::ostream* out) : out_(out) {}
  void fixedStep(float) override {
    if (!out_ || !gTrace) return;
    TraceRow r;
    // A step without a player adds no row and does not advance steps_, so the time column counts
    // from the first traced step and not from the start of the run.
    if (!gTrace(r)) return;
    // The header waits for the first row, so a run in which no player appears leaves an empty
    // trace file.
    if (!header_) {
      *out_ << "t,state,x,y,z,vx,vy,vz,yy,DisHigh,grindType,CurrentScore\n";
      header_ = true;
    }
    ++steps_;
    char buf[512];
    // The time comes from the step count at 0.02 s a step, which avoids summing rounding errors:
    // the first row reads 0.02 and the 50th reads 1.00.
    std::snprintf(buf, sizeof buf, "%.2f,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.3f,%.4f,%d,%ld\n", steps_ * 0.02,
                  r.state.c_str(), r.x, r.y, r.z, r.vx, r.vy, r.vz, r.yy, r.DisHigh, r.grindType, r.CurrentScore);
    *out_ << buf;
    rows_++;
  }
  long rows_ = 0;

 private:
  std::ostream* out_;
  bool header_ = false;
  long steps_ = 0;
};
}  // namespace

void setTraceProvider(std::function<bool(TraceRow&)> fn) { gTrace = std::move(fn); }
void setSummaryProvider(std::function<void(nlohmann::json&)> fn) { gSummary = std::move(fn); }
void setDoneProvider(std::function<bool()> fn) { gDone = std::move(fn); }

// Stops at the first bad line: the result is then empty and error names that line. All argument
// checks happen here, because applyEvent indexes and converts the arguments without testing them
// again.
std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, std::string& error) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  // Captures n and line by reference, so the message quotes whichever line the loop is on.
  auto fail = [&](const std::string& why) {
    error = "script line " + std::to_string(n) + ": " + why + " (\"" + line + "\")";
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++n;
    // getline keeps the carriage return of a file with Windows line ends; it goes here so that the
    // quoted line in an error stays clean.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    // Reading w[0][0] needs no length check, since >> yields no empty words. Skipped lines still
    // count in n, which keeps the reported numbers equal to those in an editor.
    if (w.empty() || w[0][0] == '#') continue;
    ScriptEvent e;
    e.line = n;
    if (!parseFloat(w[0], e.time) || e.time < 0) return fail("time must be a number of seconds");
    if (w.size() < 2) return fail("missing command");
    e.command = w[1];
    e.args.assign(w.begin() + 2, w.end());
    // True when there are exactly k arguments and each one is a finite number; the range is left
    // to applyEvent, which clamps.
    auto nums = [&](size_t k) {
      if (e.args.size() != k) return false;
      for (auto& a : e.args) {
        double v;
        if (!parseFloat(a, v)) return false;
      }
      return true;
    };
    const auto& c = e.command;
    if (c == "stick" || c == "trick") {
      if (!nums(2)) return fail(c + " takes X Y");
    } else if (c == "jump") {
      if (e.args.size() != 1 || (e.args[0] != "down" && e.args[0] != "up")) return fail("jump takes down or up");
    } else if (c == "key") {
      if (e.args.size() != 2 || (e.args[1] != "down" && e.args[1] != "up")) return fail("key takes NAME down|up");
    } else if (c == "tap") {
      if (e.args.size() != 1) return fail("tap takes a widget name");
    } else if (c == "type") {
      if (e.args.empty()) return fail("type takes a text");
    } else if (c == "pointer") {
      if (e.args.size() != 3 || (e.args[2] != "down" && e.args[2] != "up")) return fail("pointer takes X Y down|up");
      double v;
      if (!parseFloat(e.args[0], v) || !parseFloat(e.args[1], v)) return fail("pointer takes X Y down|up");
    } else if (c == "quit") {
      if (!e.args.empty()) return fail("quit takes no arguments");
    } else {
      return fail("unknown command \"" + c + "\"");
    }
    out.push_back(std::move(e));
  }
  // The script may list its lines in any order of time. The sort has to be stable so that events
  // of the same moment, such as a key going down and up at 1.0, keep their written order.
  std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return out;
}

// Returns false for "quit", which tells the caller to end the run, and true for the rest. Expects
// an event that passed parseScript.
bool applyEvent(const ScriptEvent& e) {
  // Axis values are limited to -1..1, so "stick 2 -0.5" sets 1 and -0.5. Pointer positions further
  // down are not limited this way.
  auto f = [&](size_t i) { return std::clamp(std::strtof(e.args[i].c_str(), nullptr), -1.f, 1.f); };
  if (e.command == "stick") {
    eng::Input::setAxis("Horizontal", f(0));
    eng::Input::setAxis("Vertical", f(1));
  } else if (e.command == "trick") {
    eng::Input::setAxis("HorizontalOllie", f(0));
    eng::Input::setAxis("VerticalOllie", f(1));
  } else if (e.command == "jump") {
    eng::Input::setButton("Jump", e.args[0] == "down");
  } else if (e.command == "key") {
    eng::Input::setKey(e.args[0], e.args[1] == "down");
    // As on the desktop, Backspace going down edits the focused text input.
    if (e.args[0] == "Backspace" && e.args[1] == "down" && eng::UI::focusedInput()) eng::UI::backspace();
  } else if (e.command == "tap") {
    // A missing button is a warning and the script goes on; the headless error total counts
    // messages of level Error, so this does not raise it.
    if (!eng::UI::press(e.args[0])) eng::Log::warning("script line " + std::to_string(e.line) + ": no button \"" + e.args[0] + "\" to tap");
  } else if (e.command == "type") {
    // The words of the line, one blank between them, into the focused text input.
    std::string text;
    // The words were split at blanks, so a longer gap in the script line shrinks to one space.
    for (const std::string& a : e.args) text += (text.empty() ? "" : " ") + a;
    if (!eng::UI::focusedInput()) eng::Log::warning("script line " + std::to_string(e.line) + ": no text input to type into");
    eng::UI::typeText(text);
  } else if (e.command == "pointer") {
    eng::Input::setPointer({std::strtof(e.args[0].c_str(), nullptr), std::strtof(e.args[1].c_str(), nullptr)},
                           e.args[2] == "down");
  } else if (e.command == "quit") {
    return false;
  }
  return true;
}

void startDesktopGame(const std::string& scene, std::optional<uint64_t> seed, std::optional<int64_t> nowMs,
                      std::vector<ScriptEvent> script) {
  // The shell plays it at the start of every frame, before the devices are read.
  setDesktopScript(std::move(script));
  installSaveNotice();
  replay::install(eng::World::current());
  // Without a given seed the real time is used, so two runs draw different random numbers; pass a
  // seed to repeat one.
  eng::Random::seed(seed ? *seed : uint64_t(eng::Clock::realNowMs()));
  if (nowMs) eng::Clock::useGameTime(*nowMs);
  eng::Prefs::open();
  registerGameScenes();
  // An empty name quietly takes the start-up scene, while an unknown name is logged as an error
  // before doing the same.
  if (!scene.empty() && eng::Scenes::has(scene))
    eng::Scenes::load(scene);
  else {
    if (!scene.empty()) eng::Log::error("unknown scene " + scene + ", starting at the start-up scene");
    eng::Scenes::load(0);
  }
  eng::Scenes::applyPending();
}

void prepareDesktopReplay() { registerGameScenes(); }

bool writeRecordedRide(const std::string& path) {
  replay::Recorder* rec = replay::Recorder::instance();
  // Both a missing recorder and a recorder with nothing to give end up as an empty ride, handled
  // once below.
  auto ride = rec ? rec->snapshot() : std::nullopt;
  if (!ride) {
    eng::Log::error("replay: no ride was recorded, nothing written to " + path);
    return false;
  }
  if (!eng::Files::writeText(path, ride->toJson())) {
    eng::Log::error("replay: cannot write " + path);
    return false;
  }
  return true;
}

namespace {
// Opens the trace file when one is asked for; false (said on stderr) when it cannot be written.
bool openTrace(const std::string& path, std::ofstream& file) {
  // No path counts as success with the file left closed; callers then test is_open to decide
  // whether the trace system gets a stream.
  if (path.empty()) return true;
  file.open(path, std::ios::trunc);
  if (!file) std::cerr << "cannot write trace " << path << "\n";
  return bool(file);
}

// A headless replay: the park scene in the replay sandbox, every recorded frame at its
// recorded length, then the final state checked against the recording.
int runHeadlessReplay(const HeadlessOptions& opt) {
  // Returns 2 when the replay, trace or session cannot be opened or the summary cannot be written,
  // and 3 when the park did not start or the final state differs. A 3 takes precedence over a
  // failed summary write.
  std::string why;
  auto rp = replay::load(opt.replayPath, why);
  if (!rp) {
    std::cerr << "jibpark: " << why << "\n";
    return 2;
  }
  std::ofstream traceFile;
  if (!openTrace(opt.tracePath, traceFile)) return 2;
  eng::App::setHeadless(true);
  eng::App::setScreenSize(1920, 1080);
  eng::Random::seed(rp->seed);
  int errors = 0;
  // The handler refers to the local errors, so every return after this point must remove it first.
  int errHandler = eng::Log::addHandler([&](eng::LogLevel l, const std::string&) {
    if (l == eng::LogLevel::Error) ++errors;
  });
  nlohmann::json summary;
  long frames = 0;
  bool started = false, matched = false;
  std::string got;
  {
    eng::World world;
    eng::installStandardSystems(world);
    eng::Clock::useGameTime(rp->clockStartMs);
    // The world owns the system; the raw pointer is kept to read rows_ and is valid only inside
    // this block.
    auto* trace = new TraceSystem(traceFile.is_open() ? &traceFile : nullptr);
    world.addSystem(std::unique_ptr<eng::WorldSystem>(trace));
    replay::install(world);
    replay::Session* session = replay::Session::begin(*rp, why);
    if (!session) {
      eng::Log::removeHandler(errHandler);
      std::cerr << "jibpark: " << why << "\n";
      return 2;
    }
    registerGameScenes();
    installGameHooks();
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
    while (!session->done()) {
      session->step(world);
      ++frames;
      // Tested after each step, since a session that has not started might never report done and
      // the loop would not end.
      if (!session->started()) break;  // the park scene never started: nothing to replay
    }
    // The results are copied out before finish ends the session, as they are needed after the
    // block.
    started = session->started();
    matched = session->matched();
    got = session->finalChecksum();
    summary["scene"] = eng::Scenes::current();
    summary["traceRows"] = trace->rows_;
    if (gSummary) gSummary(summary);
    // The replayed ride's own saves stay in the sandbox, which goes away with the session.
    saveGameState();
    replay::Session::finish(false);
  }
  eng::Log::removeHandler(errHandler);
  summary["frames"] = frames;
  // Recorded frames differ in length, so the time is looked up in the replay and not computed from
  // a fixed rate.
  summary["seconds"] = frames > 0 ? rp->timeOfFrame(int(frames)) : 0.0;
  summary["ended"] = "replay";
  summary["errors"] = errors;
  summary["replay"] = {{"checksum", got}, {"recorded", rp->checksum}, {"match", matched}};
  std::string line = summary.dump();
  int code = 0;
  if (!opt.summaryPath.empty() && !eng::Files::writeText(opt.summaryPath, line + "\n")) code = 2;
  std::cout << line << std::endl;
  if (!started) {
    std::cerr << "jibpark: the replay's park scene did not start\n";
    return 3;
  }
  if (!matched) {
    std::cerr << "jibpark: the replayed ride ends in another state than the recorded one (checksum " << got
              << ", recorded " << rp->checksum << "): the replay was made by another version or build of the game\n";
    return 3;
  }
  return code;
}
}  // namespace

int runHeadless(const HeadlessOptions& opt) {
  // A replay brings its own seed, clock and scene; of the options, only the replay, trace and
  // summary paths are used then.
  if (!opt.replayPath.empty()) return runHeadlessReplay(opt);
  std::vector<ScriptEvent> events;
  if (!opt.scriptPath.empty()) {
    auto text = eng::Files::readText(opt.scriptPath);
    if (!text) {
      std::cerr << "cannot read script " << opt.scriptPath << "\n";
      return 2;
    }
    std::string err;
    // Parsed before the trace file is opened, so a faulty script returns 2 without emptying an
    // earlier trace.
    auto parsed = parseScript(*text, err);
    if (!parsed) {
      std::cerr << err << "\n";
      return 2;
    }
    events = std::move(*parsed);
  }

  std::ofstream traceFile;
  if (!openTrace(opt.tracePath, traceFile)) return 2;

  eng::App::setHeadless(true);
  eng::App::setScreenSize(1920, 1080);
  eng::Random::seed(opt.seed ? *opt.seed : uint64_t(eng::Clock::realNowMs()));
  int errors = 0;
  int errHandler = eng::Log::addHandler([&](eng::LogLevel l, const std::string&) {
    if (l == eng::LogLevel::Error) ++errors;
  });

  int exitCode = 0;
  long frames = 0;
  std::string ended = "time";
  nlohmann::json summary;
  {
    // The block ends the world before the log handler is removed, so errors logged during its
    // teardown are still counted.
    eng::World world;
    eng::installStandardSystems(world);
    eng::Clock::useGameTime(opt.nowMs ? *opt.nowMs : eng::Clock::realNowMs());
    auto* trace = new TraceSystem(traceFile.is_open() ? &traceFile : nullptr);
    world.addSystem(std::unique_ptr<eng::WorldSystem>(trace));
    eng::Prefs::open();
    registerGameScenes();
    // Needs the world to exist already, because the hooks add their own watching system to the
    // current one.
    installGameHooks();
    replay::install(world);
    if (!eng::Scenes::has(opt.scene)) {
      std::cerr << "unknown scene " << opt.scene << "\n";
      eng::Log::removeHandler(errHandler);
      return 2;
    }
    eng::Scenes::load(opt.scene);
    eng::Scenes::applyPending();

    const float dt = 1.f / 60.f;
    // Rounded to whole frames: 2.5 seconds give 150. With 0 the loop is skipped, yet the summary
    // and the save still follow.
    const long total = long(std::llround(opt.seconds * 60.0));
    ScriptPlayer script(std::move(events));
    for (; frames < total; ++frames) {
      // Multiplied from the frame number so that errors do not add up; frame 60 lies at 1.0
      // second, give or take float rounding.
      double t = frames * double(dt);
      eng::Input::beginFrame();
      // A scripted quit leaves before the world runs, so this frame is not counted. The two exits
      // below come after the frame and raise frames themselves, because break skips the loop's
      // increment.
      if (!script.applyDue(t)) {
        ended = "quit";
        break;
      }
      world.frame(dt);
      if (opt.afterFrame) opt.afterFrame();
      if (eng::App::quitRequested()) {
        ended = "quit";
        ++frames;
        break;
      }
      if (gDone && gDone()) {
        ended = "done";
        ++frames;
        break;
      }
    }
    summary["scene"] = eng::Scenes::current();
    summary["traceRows"] = trace->rows_;
    if (gSummary) gSummary(summary);
    if (!opt.recordPath.empty() && !writeRecordedRide(opt.recordPath)) exitCode = 2;
    // Comes after the summary is filled and while the handler is still installed, so a failed save
    // also shows in the error total.
    if (!saveGameState()) {
      // The run's results did not all reach the disk; say so in the exit code too.
      eng::Log::error("the game could not save to the data folder " + eng::Files::dataDir() +
                      "; this run's progress is not kept");
      exitCode = 3;
    }
  }
  eng::Log::removeHandler(errHandler);
  summary["frames"] = frames;
  summary["seconds"] = frames / 60.0;
  summary["ended"] = ended;
  summary["errors"] = errors;
  // At this point 3 can only stem from the failed save; a ride that could not be recorded gives 2
  // and still reports saved as true.
  summary["saved"] = exitCode != 3;
  std::string line = summary.dump();
  // The JSON text is already built, so a failure here changes the exit code alone, and the line is
  // still printed.
  if (!opt.summaryPath.empty() && !eng::Files::writeText(opt.summaryPath, line + "\n")) exitCode = 2;
  std::cout << line << std::endl;
  return exitCode;
}

}  // namespace app
