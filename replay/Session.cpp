/*
 * Plays a recorded ride or battle back through the live engine. The session in gSession owns a
 * copy of the replay, the scratch folder and the playback cursor: begin() swaps in the sandbox and
 * finish() swaps the player's data back. For each frame, feed() rebuilds the input from the state
 * held so far plus that frame's changes, the world runs for the recorded length, and afterFrame()
 * moves the cursor on. parkDeployed() has to set seed, clock and fixed-step phase once the park
 * stands, or the run drifts from the recording.
 */
#include "replay/Session.h"

#include <cstdlib>
#include <filesystem>

#include "data/DB.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "replay/PlayerStateIO.h"

namespace fs = std::filesystem;

namespace replay {
namespace {
// Null outside a replay. finish() destroys the session, so a pointer from begin() or current()
// must not be kept past it.
std::unique_ptr<Session> gSession;

void setHeld(const HeldInput& h) {
  eng::Input::setAxis("Horizontal", h.stick[0]);
  eng::Input::setAxis("Vertical", h.stick[1]);
  eng::Input::setAxis("HorizontalOllie", h.trick[0]);
  eng::Input::setAxis("VerticalOllie", h.trick[1]);
  eng::Input::setButton("Jump", h.jump);
  for (auto& [k, on] : h.keys) eng::Input::setKey(k, on);
}

// Calls the widget's callback directly, without any pointer event. A missing widget is only
// logged, and playback goes on; the log takes the command's first word, "click" from "click
// btnReturn".
void callHandler(const Op& op) {
  eng::Widget* w = eng::UI::find(op.name);
  if (!w) {
    eng::Log::warning("replay: no button \"" + op.name + "\" to " + op.text().substr(0, op.text().find(' ')));
    return;
  }
  if (op.kind == Op::Kind::Press && w->onPress) w->onPress();
  if (op.kind == Op::Kind::Release && w->onRelease) w->onRelease(0);
  if (op.kind == Op::Kind::Click && w->onClick) w->onClick();
}
}  // namespace

Session* Session::current() { return gSession.get(); }

std::string Session::playerDataDir() { return gSession ? gSession->playerDir_ : eng::Files::dataDir(); }

Session* Session::begin(const Replay& r, std::string& why) {
  // A restart leaves the last sandbox without opening the player's store in between.
  if (gSession) finish(false);
  // Read after finish(false), which has put the player's folder back; read earlier, it would name
  // the old sandbox that is about to be deleted.
  std::string player = eng::Files::dataDir();
  // The live ride's state reaches the player's store before the sandbox takes over.
  if (DB::hasInstance()) {
    DB::instance().SaveState();
    eng::Prefs::flush();
  }

  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string tmpl = (base / "jibreplay-XXXXXX").string();
  // mkdtemp() writes the real name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    why = "cannot make a scratch folder for the replay";
    return nullptr;
  }
  std::unique_ptr<Session> s(new Session(r));
  s->sandbox_ = buf.data();
  s->playerDir_ = player;
  if (!r.parkGenerated && !eng::Files::writeText(s->sandbox_ + "/pj_" + r.player.userId + ".json", r.park)) {
    why = "cannot write the replay's park into " + s->sandbox_;
    fs::remove_all(s->sandbox_, ec);
    return nullptr;
  }
  // The folder changes before the store opens and the DB is renewed, so applyState() already works
  // inside the sandbox.
  eng::Files::setDataDir(s->sandbox_);
  eng::Prefs::open();
  DB::resetInstance();
  applyState(r.player);
  // A battle replay loads the park scene in battle mode, as the battle did.
  DB::instance().gameMode = r.mode == "battle" ? DB::GameMode::BATTLE : DB::GameMode::MYPARK;
  s->held_ = HeldInput::from(r.input0);
  // Published last: a begin() that failed above leaves current() null.
  gSession = std::move(s);
  eng::Log::info("replay: playing " + std::to_string(r.frameCount()) + " frames in " + gSession->sandbox_);
  return gSession.get();
}

void Session::finish(bool reopenPlayerStore) {
  if (!gSession) return;
  std::unique_ptr<Session> s = std::move(gSession);
  // Whatever the replayed ride wrote stays in the sandbox, which goes away.
  DB::resetInstance();
  eng::Prefs::close();
  eng::Files::setDataDir(s->playerDir_);
  if (reopenPlayerStore) eng::Prefs::open();
  eng::Clock::useRealTime();
  eng::Input::reset();
  std::error_code ec;
  fs::remove_all(s->sandbox_, ec);
}

Session::~Session() = default;

// In seconds: 400 units give 1/60 s. After the end it repeats the last frame's length, so the
// replay needs at least one frame.
float Session::frameSeconds() const {
  return unitsToSeconds(done() ? replay_.frameUnits.back() : replay_.frameUnits[size_t(next_)]);
}

void Session::feed() {
  if (done()) return;
  // The first frame starts the park scene; a generated park draws from its own seed.
  if (next_ == 0 && replay_.parkGenerated) eng::Random::seed(replay_.parkSeed);
  // Only the recorded input reaches the game: the devices' are dropped.
  eng::Input::reset();
  setHeld(held_);
  eng::Input::beginFrame();
  // Presses, releases and clicks wait until all axes and keys of the frame are set, so a handler
  // sees the frame's complete input. Among themselves they keep file order.
  std::vector<Op> handlers;
  // Frames are stored by increasing index and only when something changed, so one cursor is
  // enough; it stays put on frames without changes.
  if (nextOps_ < replay_.frames.size() && replay_.frames[nextOps_].index == next_) {
    for (const Op& op : replay_.frames[nextOps_].ops) {
      switch (op.kind) {
        case Op::Kind::Stick:
          // Kept in held_ as well, because the next feed() clears the input and restores it from
          // there.
          held_.stick[0] = op.x, held_.stick[1] = op.y;
          eng::Input::setAxis("Horizontal", op.x);
          eng::Input::setAxis("Vertical", op.y);
          break;
        case Op::Kind::Trick:
          held_.trick[0] = op.x, held_.trick[1] = op.y;
          eng::Input::setAxis("HorizontalOllie", op.x);
          eng::Input::setAxis("VerticalOllie", op.y);
          break;
        case Op::Kind::Jump:
          held_.jump = op.down;
          eng::Input::setButton("Jump", op.down);
          break;
        case Op::Kind::Key:
          held_.keys[op.name] = op.down;
          eng::Input::setKey(op.name, op.down);
          break;
        default:
          handlers.push_back(op);
      }
    }
    ++nextOps_;
  }
  for (const Op& op : handlers) callHandler(op);
}

void Session::step(eng::World& w) {
  if (done()) return;
  float dt = frameSeconds();
  feed();
  w.frame(dt);
  afterFrame();
}

void Session::afterFrame() {
  if (done()) return;
  ++next_;
  // Taken once, right after the last frame; later calls return at the check above, so the checksum
  // stays that of the recorded length.
  if (done()) final_ = sceneChecksum();
}

void Session::parkDeployed() {
  started_ = true;
  // The clock reads "now" from the game time; the same numbers give the same milliseconds.
  eng::World::current().time_ = replay_.worldTime;
  eng::World::current().accumulator_ = replay_.accumulator;
  // Seeding here makes the ride's random numbers independent of how many were drawn while the park
  // was loading.
  eng::Random::seed(replay_.seed);
  eng::Clock::useGameTime(replay_.clockStartMs);
  applyQueues(replay_.player);
}

}  // namespace replay
