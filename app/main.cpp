// jibpark: the desktop game, or the headless runner with --headless.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/game_hooks.h"
#include "app/headless.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "otherpark/ParkShare.h"
#include "replay/ReplayFile.h"

#if defined(JIB_HAVE_RENDER) && __has_include("app/desktop.h")
#include "app/desktop.h"
// Defined only when the build has rendering and the desktop header can be found. The end of main
// uses it to choose between opening a window and refusing with exit code 2.
#define JIB_DESKTOP 1
#endif

namespace {
// Goes to stdout for --help and also after an unknown option, whose own error line goes to stderr.
// The list is written by hand, so an option added to main's loop needs its line here too.
void usage() {
  std::cout <<
      "usage: jibpark [options]\n"
      "  --data-dir D        keep the player's data in folder D\n"
      "  --seed N            seed every random source with N\n"
      "  --now DATE          start the game clock at \"MM/dd/yyyy HH:mm:ss\"\n"
      "  --width W --height H  window size (desktop)\n"
      "  --fullscreen        start in fullscreen (desktop)\n"
      "  --screenshot F --frames N  write the N-th frame as PNG to F and exit (desktop)\n"
      "  --bench-frames N    run N frames, print the median frame time and exit (desktop)\n"
      "  --render-scale S    draw the 3D scene at S (0.5 to 1) of the window's size (desktop)\n"
      "  --aa / --no-aa      smooth the 3D scene's edges / never (desktop; default: with a graphics card)\n"
      "  --scene NAME        first scene (desktop default: the start-up scene; headless: SoloPark)\n"
      "  --headless          run without window or sound\n"
      "  --battle            start in a battle (same as --scene Battle); headless: run it to the result\n"
      "  --seconds S         headless: game seconds to run (60 frames per second)\n"
      "  --script F          input script (headless, or played along on the desktop)\n"
      "  --trace F           headless: CSV trace of the player's skater, one row per physics step\n"
      "  --summary F         headless: also write the JSON summary to F\n"
      "  --export-park F     write the released own park to the park file F (.jibpark) and exit\n"
      "  --import-park F     check the park file F, add it to the park list and exit\n"
      "  --verbose           also print debug lines (host calls, saves, frame rate); or JIBPARK_LOG=debug\n"
      "  --replay F          play the replay file F (desktop; headless: check it, exit 3 when it differs)\n"
      "  --replay-at S       desktop: start the replay at S seconds (replayed fast up to there)\n"
      "  --record F          write the recorded ride's replay to F when the run ends\n";
}

// Must pass before value() or number() runs, since those read argv[i + 1] without a check. Only
// the presence of a next word is tested, not its form: in "--scene --verbose" the scene is named
// "--verbose".
bool needValue(int i, int argc, const char* flag) {
  if (i + 1 >= argc) {
    std::cerr << "jibpark: " << flag << " needs a value\n";
    return false;
  }
  return true;
}
}  // namespace

// Reads the options in order, then takes the first path that applies: park file export or import,
// headless run, replay, desktop game. A bad option, script or replay file ends with exit code 2
// before any game starts; otherwise the chosen path gives the exit code.
int main(int argc, char** argv) {
  app::HeadlessOptions h;
  bool headless = false;
  std::string scene;
  int width = 1280, height = 720, frames = 0, benchFrames = 0;
  bool fullscreen = false;
  bool secondsGiven = false;
  std::string screenshot;
  std::string exportPark, importPark;
  // Done before the options are read, so --verbose is applied on top of what the environment asked
  // for.
  eng::Log::configureFromEnvironment();
  double replayAt = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i onto the value, so the loop goes on with the word after it. It may run only once per
    // option, or it would swallow the next option.
    auto value = [&]() -> std::string { return argv[++i]; };
    // The whole word has to be a number: "12x" leaves end at the "x" and is refused. out is
    // written even then, but the callers return 2 at once and never use it.
    auto number = [&](double& out) {
      std::string v = value();
      char* end = nullptr;
      out = std::strtod(v.c_str(), &end);
      if (!end || *end) {
        std::cerr << "jibpark: " << a << " takes a number, not \"" << v << "\"\n";
        return false;
      }
      return true;
    };
    double num = 0;
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--battle") {
      // Writes the same variable as --scene, so when both are given the later one on the command
      // line counts.
      scene = "Battle";
    } else if (a == "--verbose") {
      eng::Log::setVerbose(true);
    } else if (a == "--fullscreen") {
      fullscreen = true;
    } else if (a == "--aa" || a == "--no-aa") {
      eng::RenderSettings::setAntialias(a == "--aa" ? eng::RenderSettings::Antialias::On : eng::RenderSettings::Antialias::Off);
    } else if (a == "--replay-at") {
      if (!needValue(i, argc, a.c_str()) || !number(replayAt)) return 2;
    } else if (a == "--replay" || a == "--record") {
      if (!needValue(i, argc, a.c_str())) return 2;
      (a == "--replay" ? h.replayPath : h.recordPath) = value();
    } else if (a == "--seconds" || a == "--seed" || a == "--width" || a == "--height" || a == "--frames" ||
               a == "--bench-frames" || a == "--render-scale") {
      // Every number is read as a double and then cast to the option's own type, so "--frames 2.9"
      // becomes 2 while --seconds keeps its fraction.
      if (!needValue(i, argc, a.c_str()) || !number(num)) return 2;
      if (a == "--seconds") {
        h.seconds = num;
        // Tells an explicit "--seconds 10" from the default of 10, which the longer cap for a
        // battle needs to know.
        secondsGiven = true;
      }
      if (a == "--seed") h.seed = uint64_t(num);
      if (a == "--width") width = int(num);
      if (a == "--height") height = int(num);
      if (a == "--frames") frames = int(num);
      if (a == "--bench-frames") benchFrames = int(num);
      if (a == "--render-scale") eng::RenderSettings::setRenderScale(float(num));
    } else if (a == "--data-dir" || a == "--script" || a == "--trace" || a == "--summary" || a == "--scene" ||
               a == "--now" || a == "--screenshot" || a == "--export-park" || a == "--import-park") {
      if (!needValue(i, argc, a.c_str())) return 2;
      std::string v = value();
      // Takes effect at once instead of being collected like the options below, so the folder is
      // set before the player's store is opened further down.
      if (a == "--data-dir") eng::Files::setDataDir(v);
      if (a == "--script") h.scriptPath = v;
      if (a == "--trace") h.tracePath = v;
      if (a == "--summary") h.summaryPath = v;
      if (a == "--scene") scene = v;
      if (a == "--screenshot") screenshot = v;
      if (a == "--export-park") exportPark = v;
      if (a == "--import-park") importPark = v;
      if (a == "--now") {
        auto ms = eng::Clock::parseDate(v);
        if (!ms) {
          std::cerr << "jibpark: --now takes \"MM/dd/yyyy HH:mm:ss\", not \"" << v << "\"\n";
          return 2;
        }
        h.nowMs = *ms;
      }
    } else {
      std::cerr << "jibpark: unknown option " << a << "\n";
      usage();
      return 2;
    }
  }

  // Tested before the headless and desktop paths, so a park file option wins over --headless,
  // --replay and --script.
  if (!exportPark.empty() || !importPark.empty()) {
    // Park files are handled without starting the game; the store is only read.
    if (h.nowMs) eng::Clock::useGameTime(*h.nowMs);
    eng::Prefs::open();
    // Export wins when both options are given, and the import is then not run. The command's
    // result becomes the exit code once the store is closed again.
    int rc = exportPark.empty() ? ParkShare::ImportCommand(importPark) : ParkShare::ExportCommand(exportPark);
    eng::Prefs::close();
    return rc;
  }

  // Stands outside the JIB_DESKTOP block, so headless runs work in builds with and without the
  // desktop front end.
  if (headless) {
    // Without a named scene the default in HeadlessOptions stays. The desktop path passes the
    // empty name on instead, which means the start-up scene.
    if (!scene.empty()) h.scene = scene;
    // A battle runs until its result is in; this only caps a run that never gets there.
    if (h.scene == "Battle" && !secondsGiven) h.seconds = 900;
    return app::runHeadless(h);
  }
#ifdef JIB_DESKTOP
  app::DesktopOptions d;
  d.width = width;
  d.height = height;
  d.fullscreen = fullscreen;
  d.screenshotPath = screenshot;
  d.screenshotFrame = frames;
  d.benchFrames = benchFrames;
  std::vector<app::ScriptEvent> script;
  if (!h.scriptPath.empty()) {
    auto text = eng::Files::readText(h.scriptPath);
    std::string err;
    // parsed is empty both for an unreadable file and for a bad line; text tells the two apart
    // when the message is chosen. This happens before runDesktop, so a faulty script never opens a
    // window.
    auto parsed = text ? app::parseScript(*text, err) : std::nullopt;
    if (!parsed) {
      std::cerr << (text ? err : "cannot read script " + h.scriptPath) << "\n";
      return 2;
    }
    script = std::move(*parsed);
  }
  // Captures by reference, so scene, h and script must outlive the call to runDesktop, as they do
  // here in main. The script is moved out, so this may run only once; a second call would have no
  // events to rely on.
  d.startGame = [&]() { app::startDesktopGame(scene, h.seed, h.nowMs, std::move(script)); };
  d.recordPath = h.recordPath;
  d.scriptPath = h.scriptPath;
  if (!h.replayPath.empty()) {
    // A refused replay opens no window and touches no file of the player.
    std::string why;
    if (!replay::load(h.replayPath, why)) {
      std::cerr << "jibpark: " << why << "\n";
      return 2;
    }
    d.replayPath = h.replayPath;
    d.replayAt = replayAt;
    // Replaces the closure set above, so the first scene, the seed, the start date and the parsed
    // script are not handed to the game; the replay decides what is played.
    d.startGame = [] { app::prepareDesktopReplay(); };
    // Returns without saveGameState, unlike the normal run below, so watching a replay does not
    // save over the player's own game.
    return app::runDesktop(d);
  }
  int rc = app::runDesktop(d);
  // Saved only after runDesktop has returned. The exit code stays that of the run, whatever the
  // saving does.
  app::saveGameState();
  return rc;
#else
  (void)replayAt; (void)width; (void)height; (void)frames; (void)fullscreen; (void)benchFrames;
  std::cerr << "jibpark was built without the desktop front end; use --headless\n";
  return 2;
#endif
}
