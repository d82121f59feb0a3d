/*
 * Plays a recorded session inside the shell's loop. gPlayer holds the playback state, and a null
 * gPlayer means no replay is running. A display frame first reads the controls, then turns real
 * time into a number of recorded frames, steps them undrawn, updates the bar and camera and draws
 * once. Sessions step forward only, so seeking back rebuilds the World and reruns from frame 0.
 * Controls can end the replay and free gPlayer, so callers test it again afterwards. A replay
 * picked in the list waits in gPending until afterFrame().
 */
#ifdef JIB_HAVE_RENDER
#include "app/desktop_replay.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/desktop_shell.h"
#include "app/headless.h"
#include "engine/files.h"
#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "replay/Recorder.h"
#include "replay/Session.h"
#include "skater/Skater.h"
#include "ui/UIReplay.h"

namespace app::DesktopReplay {
namespace {
const float kSpeeds[] = {0.25f, 0.5f, 1.f, 2.f, 4.f};

struct Player {
  replay::Replay file;
  bool fromCommandLine = false;
  bool playing = true;
  int speed = 2;  // index into kSpeeds
  // Recorded seconds that are due but not yet run; a remainder shorter than the next frame carries
  // over to the next display frame.
  double budget = 0;
  bool freeCamera = false;
  bool barHidden = false;
  // Free camera orbit: yaw and pitch in degrees, dist from the skater in world units.
  float yaw = 30, pitch = 25, dist = 9;
  bool dragging = false, draggingBar = false;
  eng::Vec2 lastPointer{0};
  std::string status;
};
std::unique_ptr<Player> gPlayer;
std::string gPending;
double gDisplayTime = 0;   // seconds of display frames since the start
double gReplayStart = 0;   // display time when the playing replay started
std::vector<ScriptEvent> gScript;
size_t gScriptNext = 0;

// A fresh World, the sandbox and the park scene: frame 0 is next.
bool load(DesktopShell& shell, std::string& why) {
  shell.resetWorld();
  replay::install(*shell.world());
  // gPlayer must already hold the file. On failure the World has been replaced already, so the
  // caller has to end the replay or return to the park.
  if (!replay::Session::begin(gPlayer->file, why)) return false;
  eng::Scenes::load("SoloPark");
  eng::Scenes::applyPending();
  gPlayer->budget = 0;
  gPlayer->status.clear();
  return true;
}

// One recorded frame; drawn only when asked.
void runOne(DesktopShell& shell, bool draw) {
  replay::Session* s = replay::Session::current();
  if (!s || s->done()) return;
  eng::World* w = shell.world();
  std::function<void()> keep;
  // Swapping in an empty function leaves the World without a draw callback during the step; the
  // second swap puts the real one back.
  if (!draw) std::swap(keep, w->onDraw);
  s->step(*w);
  if (!draw) std::swap(keep, w->onDraw);
  if (s->done()) {
    gPlayer->playing = false;
    gPlayer->status = s->matched() ? "END" : "END (differs from the recording)";
    eng::Log::info(std::string("replay: the end; the final state ") +
                   (s->matched() ? "matches the recording" : "differs from the recording (checksum " +
                                                               s->finalChecksum() + ", recorded " + s->replay().checksum + ")"));
  }
}

// Replays from the start, fast and unseen, up to the frame at `seconds`.
void seek(DesktopShell& shell, double seconds) {
  replay::Session* s = replay::Session::current();
  if (!s) return;
  int target = gPlayer->file.frameAt(seconds);
  // A target ahead of the current frame is reached by stepping on; an earlier one needs a fresh
  // load.
  if (target < s->frame()) {
    std::string why;
    if (!load(shell, why)) {
      eng::Log::error("replay: " + why);
      // This frees gPlayer, so code that runs after a seek has to check that a replay still
      // exists.
      stop(shell, !gPlayer->fromCommandLine);
      return;
    }
    // load() began a new session, so the pointer taken above must not be used any more.
    s = replay::Session::current();
  }
  while (s && s->frame() < target && !s->done()) runOne(shell, false);
  // Clears an end message left over when the seek lands before the end.
  if (s && !s->done() && gPlayer->status.size()) gPlayer->status.clear();
}

// The index stays within 0 to 4, so faster at 4x and slower at 0.25x change nothing.
void speedBy(int d) { gPlayer->speed = std::clamp(gPlayer->speed + d, 0, int(std::size(kSpeeds)) - 1); }

UIReplay::PlayerActions actions(DesktopShell& shell) {
  // The callbacks copy this pointer, so they can outlive this call as long as the shell does.
  DesktopShell* sh = &shell;
  UIReplay::PlayerActions a;
  a.playPause = [] {
    // A finished session has no frames left to run, so play does nothing until a seek goes back.
    if (replay::Session::current() && replay::Session::current()->done()) return;
    gPlayer->playing = !gPlayer->playing;
  };
  a.restart = [sh] {
    seek(*sh, 0);
    gPlayer->playing = true;
  };
  a.slower = [] { speedBy(-1); };
  a.faster = [] { speedBy(1); };
  a.camera = [] { gPlayer->freeCamera = !gPlayer->freeCamera; };
  a.exit = [sh] {
    if (gPlayer->fromCommandLine) {
      // The sandbox stays until the window is gone; runDesktop ends the session after.
      gPlayer->playing = false;
      eng::App::quit();
    } else {
      stop(*sh, true);
    }
  };
  a.seek = [sh](double t) { seek(*sh, t); };
  return a;
}

// Takes names from both pointer hits and scripted taps; an unknown name is ignored.
void pressBarButton(const std::string& name, UIReplay::PlayerActions& a) {
  if (name == "btnReplayRestart") a.restart();
  else if (name == "btnReplayPlayPause") a.playPause();
  else if (name == "btnReplaySlower") a.slower();
  else if (name == "btnReplayFaster") a.faster();
  else if (name == "btnReplayCamera") a.camera();
  else if (name == "btnReplayExit") a.exit();
}

// The controls read the real devices before the recorded input replaces them.
void controls(DesktopShell& shell) {
  using eng::Input::keyDown;
  auto a = actions(shell);
  // Script events of this moment act as the player's own keys and presses.
  std::vector<std::string> taps;
  // The loop stops at the first event still ahead, so it relies on the script being in time order.
  // The small tolerance absorbs rounding in the summed display time.
  while (gScriptNext < gScript.size() && gScript[gScriptNext].time <= gDisplayTime + 1e-9) {
    const ScriptEvent& e = gScript[gScriptNext++];
    // Events from before this replay began are used up without acting: with a start at 12 s, one
    // at 10 s is skipped.
    if (e.time < gReplayStart) continue;
    if (e.command == "tap") taps.push_back(e.args[0]);
    else if (e.command == "key" || e.command == "pointer") applyEvent(e);
  }
  for (const std::string& t : taps) {
    pressBarButton(t, a);
    // The tap may have been the exit button, which frees gPlayer.
    if (!gPlayer) return;
  }
  if (keyDown("Space")) a.playPause();
  if (keyDown("Home")) a.restart();
  // At 12 s this asks for 7 s, which means a reload and an undrawn rerun from frame 0.
  if (keyDown("Left")) a.seek(replay::Session::current()->time() - 5);
  if (keyDown("Right")) a.seek(replay::Session::current()->time() + 5);
  if (keyDown("-") || keyDown("[") || keyDown("Keypad -")) a.slower();
  if (keyDown("=") || keyDown("+") || keyDown("]") || keyDown("Keypad +")) a.faster();
  if (keyDown("C")) a.camera();
  if (keyDown("H")) gPlayer->barHidden = !gPlayer->barHidden;
  if (keyDown("Escape")) {
    a.exit();
    return;
  }
  if (!gPlayer) return;

  // The bar's buttons and the time bar take the pointer; elsewhere a drag orbits the free camera.
  eng::Vec2 p = eng::Input::pointerPosition();
  if (eng::Input::pointerDown()) {
    // Only the bar answers: the replayed HUD under it takes no live press.
    eng::Widget* hit = gPlayer->barHidden ? nullptr : eng::UI::hitTest(p);
    bool onBar = false;
    // Walks up from the hit widget to learn whether it belongs to the bar. A press on the bar's
    // bare background therefore neither acts nor starts an orbit.
    for (eng::Widget* w = hit; w; w = w->parent()) onBar |= w->name == "CanvasReplayPlayer";
    std::string name;
    // The hit may be a child of a button, so the nearest ancestor with a known name is used.
    for (eng::Widget* w = onBar ? hit : nullptr; w && name.empty(); w = w->parent())
      if (w->name.rfind("btnReplay", 0) == 0 || w->name == "sldReplayTime") name = w->name;
    gPlayer->lastPointer = p;
    // The actions run here, outside the widgets' own handlers: a restart rebuilds the tree.
    if (name == "sldReplayTime") gPlayer->draggingBar = true;
    else if (!name.empty()) pressBarButton(name, a);
    else if (!onBar) gPlayer->dragging = true;
  }
  if (!gPlayer) return;
  if (eng::Input::pointerHeld() && gPlayer->dragging) {
    // lastPointer is refreshed on each pass, so this is the movement since the previous display
    // frame; 100 units sideways turn the camera by 20 degrees.
    eng::Vec2 d = p - gPlayer->lastPointer;
    gPlayer->yaw += d.x * 0.2f;
    gPlayer->pitch = std::clamp(gPlayer->pitch + d.y * 0.15f, -10.f, 80.f);
  }
  if (eng::Input::pointerUp()) {
    // The seek waits for the release, since seeking at each drag step could rerun the replay from
    // its start many times.
    if (gPlayer->draggingBar) a.seek(UIReplay::TimeAtBar(p.x, gPlayer->file.seconds()));
    gPlayer->dragging = gPlayer->draggingBar = false;
  }
  gPlayer->lastPointer = p;
  gPlayer->dist = std::clamp(gPlayer->dist - eng::Input::scrollDelta() * 0.8f, 2.f, 60.f);
}

void placeFreeCamera() {
  CameraController* cc = CameraController::instance();
  if (!cc || !DB::hasInstance() || DB::instance().Skaters.empty() || !DB::instance().Skaters[0]) return;
  // Aims one unit above the skater's position rather than at the board.
  eng::Vec3 target = DB::instance().Skaters[0]->transform().position() + eng::Vec3(0, 1, 0);
  float y = glm::radians(gPlayer->yaw), x = glm::radians(gPlayer->pitch);
  // A unit vector from yaw and pitch; yaw 0 and pitch 0 point along +z. At the initial 30, 25 and
  // distance 9 the camera sits about 4.1 in x, 3.8 up and 7.1 in z from the target.
  eng::Vec3 off(std::sin(y) * std::cos(x), std::sin(x), std::cos(y) * std::cos(x));
  cc->transform().setPosition(target + off * gPlayer->dist);
  cc->transform().lookAt(target);
}
}  // namespace

bool active() { return gPlayer != nullptr; }

bool start(DesktopShell& shell, const std::string& path, double at, bool fromCommandLine, std::string& why) {
  // The file is read before gPlayer or the World is touched, so a refused file leaves the running
  // game as it was.
  auto r = replay::load(path, why);
  if (!r) return false;
  gPlayer = std::make_unique<Player>();
  gPlayer->file = std::move(*r);
  gPlayer->fromCommandLine = fromCommandLine;
  gReplayStart = gDisplayTime;
  if (!load(shell, why)) {
    // The World has already been replaced here: a command-line start just ends the session, while
    // a start from the list has to bring the park back.
    if (fromCommandLine) {
      gPlayer.reset();
      replay::Session::finish(false);
    } else {
      stop(shell, true);
    }
    return false;
  }
  if (at > 0) seek(shell, at);
  eng::Log::info("replay: " + path);
  return true;
}

void displayFrame(DesktopShell& shell, float realDt) {
  controls(shell);
  if (!gPlayer) {
    // Exit was pressed: the park (or the end of the program) takes over this frame.
    shell.runFrame(realDt);
    return;
  }
  replay::Session* s = replay::Session::current();
  if (gPlayer->playing && s && !s->done()) {
    // At 2x, a display frame of 1/60 s adds 1/30 s, enough for two recorded frames of 1/60 s.
    gPlayer->budget += double(realDt) * kSpeeds[gPlayer->speed];
    // At most a fixed number of frames a picture, so a slow machine falls behind instead of freezing.
    int n = 0;
    double b = gPlayer->budget;
    // Counts the frames that fit before running them, since recorded frames have their own
    // lengths; a frame is due once its whole length is covered.
    for (int k = s->frame(); k < s->replay().frameCount() && n < 16; ++k, ++n) {
      double fs = replay::unitsToSeconds(s->replay().frameUnits[size_t(k)]);
      if (b + 1e-9 < fs) break;
      b -= fs;
    }
    // On reaching the limit of 16 the unpaid time is dropped, otherwise the debt would grow and
    // keep playback at the limit.
    gPlayer->budget = n == 16 ? 0 : b;
    for (int i = 0; i < n; ++i) runOne(shell, false);
  }
  if (!gPlayer) return;
  UIReplay::ShowPlayer(!gPlayer->barHidden, actions(shell));
  s = replay::Session::current();
  if (s) {
    UIReplay::PlayerView v;
    v.playing = gPlayer->playing;
    v.time = s->time();
    v.length = gPlayer->file.seconds();
    v.speed = kSpeeds[gPlayer->speed];
    v.freeCamera = gPlayer->freeCamera;
    v.status = gPlayer->status;
    UIReplay::UpdatePlayer(v);
  }
  // Placed after the recorded frames so that it overrides the camera they left, and before the
  // draw below. It also runs while paused, so orbiting still works then.
  if (gPlayer->freeCamera) placeFreeCamera();
  if (shell.world()->onDraw) shell.world()->onDraw();
}

void stop(DesktopShell& shell, bool backToPark) {
  // With neither a session nor a player there is nothing to end, so a repeated stop does not
  // reload the park.
  if (!replay::Session::current() && !gPlayer) return;
  gPlayer.reset();
  if (!backToPark) {
    // The program ends: the player's store is not opened again.
    replay::Session::finish(false);
    return;
  }
  shell.resetWorld();
  replay::Session::finish(true);
  // Reseeds from the real clock so that riding does not carry on with the random sequence the
  // replay left behind.
  eng::Random::seed(uint64_t(eng::Clock::realNowMs()));
  replay::install(*shell.world());
  eng::Scenes::load("SoloPark");
  eng::Scenes::applyPending();
}

void setScript(const std::string& path) {
  gScript.clear();
  gScriptNext = 0;
  std::string err;
  auto text = eng::Files::readText(path);
  // A file that cannot be read or parsed leaves the script empty, and the controls then come from
  // the devices alone.
  if (auto ev = text ? parseScript(*text, err) : std::nullopt) gScript = std::move(*ev);
}

void afterFrame(DesktopShell& shell, float realDt) {
  // Counts whether or not a replay is playing, because script times are measured from the start of
  // the program.
  gDisplayTime += realDt;
  if (gPending.empty()) return;
  std::string path = std::move(gPending);
  // Cleared before starting, so a file that fails is not tried again on the next frame.
  gPending.clear();
  std::string why;
  if (!start(shell, path, 0, false, why)) {
    eng::Log::error("replay: " + why);
    UIReplay::OpenList();
  }
}

void installListHandler() {
  // Only stores the choice: starting here would drop the World and rebuild the widgets while the
  // list's own handler is still running.
  UIReplay::SetPlayHandler([](const std::string& path) { gPending = path; });
}

}  // namespace app::DesktopReplay
#endif  // JIB_HAVE_RENDER
