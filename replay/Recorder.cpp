#include "replay/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/DB.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "replay/PlayerStateIO.h"
#include "replay/Session.h"
#include "scene/ProgressManager.h"
#include "engine/files.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterScore.h"
#include "skater/SkaterState.h"
#include "ui/UIController.h"
#include "ui/UIReplay.h"

namespace replay {
static_assert(kBattleGameMode == int(DB::GameMode::BATTLE));
namespace {
Recorder* gRecorder = nullptr;

// A HUD handler wrapped so the recorder sees it run. The marker type lets the recorder
// tell a wrapped handler from one a screen has just set again.
struct Tap {
  std::string widget;
  Op::Kind kind;
  std::function<void()> inner;
  void operator()() const {
    if (gRecorder) gRecorder->noteHandler(kind, widget);
    if (inner) inner();
  }
};
struct TapRelease {
  std::string widget;
  std::function<void(float)> inner;
  void operator()(float d) const {
    if (gRecorder) gRecorder->noteHandler(Op::Kind::Release, widget);
    if (inner) inner(d);
  }
};

// Sits on the park scene's bootstrap object and tells the recorder when that scene goes.
class SceneMarker : public eng::Behaviour {
 public:
  void onDestroy() override {
    if (gRecorder) gRecorder->sceneGone();
  }
};

HeldInput readHeld() {
  HeldInput h;
  h.stick[0] = eng::Input::axis("Horizontal");
  h.stick[1] = eng::Input::axis("Vertical");
  h.trick[0] = eng::Input::axis("HorizontalOllie");
  h.trick[1] = eng::Input::axis("VerticalOllie");
  h.jump = eng::Input::button("Jump");
  for (const std::string& k : recordedKeys()) h.keys[k] = eng::Input::key(k);
  return h;
}

// The edges of one button as changes in the order they happened.
void edges(bool before, bool down, bool up, bool after, std::vector<bool>& out) {
  out.clear();
  if (before) {
    if (up) out.push_back(false);
    if (down) out.push_back(true);
  } else {
    if (down) out.push_back(true);
    if (up) out.push_back(false);
  }
  bool now = out.empty() ? before : out.back();
  if (now != after) out.push_back(after);
}

// The skaters of the scene. Only read while the ride's scene stands: a scene load frees
// the old skaters before the new scene's bootstrap empties the list.
std::vector<Skater*> liveSkaters() {
  std::vector<Skater*> out;
  if (!DB::hasInstance()) return out;
  for (Skater* s : DB::instance().Skaters)
    if (s && !s->gameObject()->isDestroyed()) out.push_back(s);
  return out;
}

Skater* player() {
  for (Skater* s : liveSkaters())
    if (s->IsPlayer()) return s;
  return nullptr;
}
}  // namespace

InputState HeldInput::toState() const {
  InputState s;
  std::memcpy(s.stick, stick, sizeof stick);
  std::memcpy(s.trick, trick, sizeof trick);
  s.jump = jump;
  for (auto& [k, on] : keys)
    if (on) s.keys.push_back(k);
  return s;
}

HeldInput HeldInput::from(const InputState& s) {
  HeldInput h;
  std::memcpy(h.stick, s.stick, sizeof h.stick);
  std::memcpy(h.trick, s.trick, sizeof h.trick);
  h.jump = s.jump;
  for (const std::string& k : recordedKeys()) h.keys[k] = false;
  for (const std::string& k : s.keys) h.keys[k] = true;
  return h;
}

std::string sceneChecksum() {
  Hash h;
  if (!DB::hasInstance()) return h.hex();
  DB& db = DB::instance();
  for (Skater* s : liveSkaters()) {
    eng::Vec3 p = s->transform().position();
    eng::Vec3 v = s->Rigi ? s->Rigi->velocity() : eng::Vec3{0};
    for (float f : {p.x, p.y, p.z, v.x, v.y, v.z, s->yy, s->DisHigh}) h.add(f);
    h.add(int64_t(s->skst ? int(s->skst->state) : -1));
    if (s->score) {
      h.add(s->score->CurrentScore);
      h.add(s->score->SumExScore);
      h.add(int64_t(s->score->Points));
    }
  }
  for (int64_t v : {int64_t(db.CurrentSta), db.StartRecover, int64_t(db.CurrentEx), int64_t(db.CurrentCoin)}) h.add(v);
  return h.hex();
}

double playerScore() {
  if (!DB::hasInstance()) return 0;
  Skater* p = player();
  if (!p || !p->score) return 0;
  // A battle counts what the ranking shows: the score of its 100 seconds.
  if (DB::instance().gameMode == DB::GameMode::BATTLE) return double(p->score->TotalScoreBattle);
  return double(p->score->SumExScore);
}

void parkDeployed() {
  if (Session* s = Session::current()) {
    s->parkDeployed();
    return;
  }
  // Rides in the own park and battles are recorded: a battle from here, before its room
  // draws the bots and their entry waits, to two seconds after the result and on.
  const DB::GameMode mode = DB::instance().gameMode;
  if (gRecorder && (mode == DB::GameMode::MYPARK || mode == DB::GameMode::BATTLE)) gRecorder->startRide();
}

void install(eng::World& w) {
  if (w.system<Recorder>()) return;
  w.addSystem(std::make_unique<Recorder>());
}

Recorder* Recorder::instance() { return gRecorder; }
Recorder::Recorder() { gRecorder = this; }
Recorder::~Recorder() {
  if (gRecorder == this) gRecorder = nullptr;
}

void Recorder::sceneGone() {
  sceneSeen_ = false;
  if (recording_) sceneLeft_ = true;
}

void Recorder::noteHandler(Op::Kind kind, const std::string& widget) {
  // Handlers the game calls itself during a frame run again by themselves in a replay.
  if (!recording_ || inFrame_) return;
  Op op;
  op.kind = kind;
  op.name = widget;
  pending_.push_back(op);
}

void Recorder::wrapWidgets() {
  for (const std::string& name : recordedWidgets()) {
    eng::Widget* w = eng::UI::find(name);
    if (!w) continue;
    if (w->onClick && !w->onClick.target<Tap>()) w->onClick = Tap{name, Op::Kind::Click, w->onClick};
    if (w->onPress && !w->onPress.target<Tap>()) w->onPress = Tap{name, Op::Kind::Press, w->onPress};
    if (w->onRelease && !w->onRelease.target<TapRelease>()) w->onRelease = TapRelease{name, w->onRelease};
  }
}

void Recorder::beginFrame() {
  // The replay screen opens from riding with its key (a script can press it too).
  if (eng::Input::keyDown(UIReplay::kKey) && !Session::current()) UIReplay::ToggleList();

  // A park scene that has just been loaded and will generate its park (no park file yet):
  // the generator's draws come from a seed of their own, so a replay can generate it again.
  ProgressManager* pm = ProgressManager::instance();
  if (pm && !sceneSeen_) {
    sceneSeen_ = true;
    pm->gameObject()->addComponent<SceneMarker>();
    parkGenerated_ = false;
    if (!Session::current() && DB::instance().gameMode == DB::GameMode::MYPARK &&
        !eng::Files::exists(DB::instance().GetParkJsonPath())) {
      parkGenerated_ = true;
      parkSeed_ = eng::Random::next();
      eng::Random::seed(parkSeed_);
    }
  }

  // This frame's changes against the held input after the last frame.
  beforeFrame_ = held_;
  HeldInput now = readHeld();
  frameOps_.clear();
  auto pair = [&](Op::Kind k, const float* a, const float* b) {
    if (a[0] == b[0] && a[1] == b[1]) return;
    Op op;
    op.kind = k;
    op.x = b[0];
    op.y = b[1];
    frameOps_.push_back(op);
  };
  pair(Op::Kind::Stick, held_.stick, now.stick);
  pair(Op::Kind::Trick, held_.trick, now.trick);
  std::vector<bool> ch;
  edges(held_.jump, eng::Input::buttonDown("Jump"), eng::Input::buttonUp("Jump"), now.jump, ch);
  for (bool d : ch) {
    Op op;
    op.kind = Op::Kind::Jump;
    op.down = d;
    frameOps_.push_back(op);
  }
  for (const std::string& k : recordedKeys()) {
    edges(held_.keys[k], eng::Input::keyDown(k), eng::Input::keyUp(k), now.keys[k], ch);
    for (bool d : ch) {
      Op op;
      op.kind = Op::Kind::Key;
      op.name = k;
      op.down = d;
      frameOps_.push_back(op);
    }
  }
  held_ = now;
  frameUnits_ = secondsToUnits(eng::Time::unscaledDeltaTime());

  if (recording_) {
    for (Op& op : pending_) frameOps_.push_back(op);
    pending_.clear();
    if (frameUnits_ < 0) {
      if (!inexactLogged_) eng::Log::warning("replay: a frame length is no whole number of replay units; the replay will differ");
      inexactLogged_ = true;
      frameUnits_ = std::clamp(int(std::lround(eng::Time::unscaledDeltaTime() * kUnitsPerSecond)), 1, kMaxUnits);
    }
    int index = ride_.frameCount();
    ride_.frameUnits.push_back(frameUnits_);
    if (!frameOps_.empty()) ride_.frames.push_back({index, frameOps_});
  }
  pending_.clear();
  inFrame_ = true;
}

void Recorder::startRide() {
  // This frame's input was read before the bootstrap ran; it becomes the first frame.
  ride_ = Replay{};
  framesDone_ = 0;
  unitsDone_ = 0;
  inexactLogged_ = false;
  ride_.gameMode = int(DB::instance().gameMode);
  ride_.mode = DB::instance().gameMode == DB::GameMode::BATTLE ? "battle" : "ride";
  ride_.seed = eng::Random::next();
  eng::Random::seed(ride_.seed);
  ride_.worldTime = eng::World::current().time_;
  ride_.clockStartMs = eng::Clock::nowMs();
  eng::Clock::useGameTime(ride_.clockStartMs);
  ride_.created = eng::Clock::formatDate(ride_.clockStartMs);
  ride_.accumulator = eng::World::current().accumulator_;
  ride_.player = captureState();
  DB& db = DB::instance();
  ride_.parkGenerated = parkGenerated_;
  ride_.parkSeed = parkSeed_;
  ride_.park = db.GetParkJsonBytes();
  if (ride_.park.empty()) ride_.park = db.dbJib.JsonParkMy;
  if (ride_.park.empty()) ride_.park = "{\"idmg\":0,\"parkInfo\":[]}";
  for (const auto& b : db.BotStock)
    if (b) ride_.botNames.push_back(b->UserDisplayName);
  ride_.input0 = beforeFrame_.toState();
  int units = frameUnits_ < 0 ? std::clamp(int(std::lround(eng::Time::unscaledDeltaTime() * kUnitsPerSecond)), 1, kMaxUnits)
                              : frameUnits_;
  ride_.frameUnits.push_back(units);
  if (!frameOps_.empty()) ride_.frames.push_back({0, frameOps_});
  recording_ = true;
  sceneLeft_ = false;
  eng::Log::info("replay: recording the " + std::string(ride_.mode == "battle" ? "battle" : "ride") + " (seed " + std::to_string(ride_.seed) + ")");
}

void Recorder::stop() {
  if (!recording_) return;
  recording_ = false;
  // Frames after the last finished one are not part of the ride.
  ride_.frameUnits.resize(size_t(framesDone_));
  while (!ride_.frames.empty() && ride_.frames.back().index >= framesDone_) ride_.frames.pop_back();
  eng::Log::info("replay: the ride ended after " + std::to_string(framesDone_) + " frames");
}

void Recorder::endOfFrame() {
  inFrame_ = false;
  if (!recording_) return;
  if (sceneLeft_) {
    // The scene was left at the end of this frame: the ride ends with the frame before.
    sceneLeft_ = false;
    stop();
    return;
  }
  framesDone_ = ride_.frameCount();
  unitsDone_ += ride_.frameUnits.back();
  // Kept every frame: a ride may end with its scene, and then its last state is gone.
  ride_.checksum = sceneChecksum();
  ride_.score = playerScore();
  // A battle has no menu: it runs from the room to its result and ends with its scene.
  UIController* uic = UIController::instance();
  bool menu = ride_.mode != "battle" && uic && uic->IsMenu();
  if (menu || double(unitsDone_) >= kMaxSeconds * kUnitsPerSecond) stop();
  else wrapWidgets();
}

std::optional<Replay> Recorder::snapshot() const {
  if (framesDone_ <= 0) return std::nullopt;
  Replay r = ride_;
  r.frameUnits.resize(size_t(framesDone_));
  while (!r.frames.empty() && r.frames.back().index >= framesDone_) r.frames.pop_back();
  return r;
}

double Recorder::seconds() const { return double(unitsDone_) / kUnitsPerSecond; }

size_t Recorder::memoryBytes() const {
  size_t n = sizeof(*this) + ride_.park.size() + ride_.player.botStock.size() + ride_.frameUnits.capacity() * sizeof(int);
  for (const Frame& f : ride_.frames) {
    n += sizeof(Frame) + f.ops.capacity() * sizeof(Op);
    for (const Op& o : f.ops) n += o.name.capacity();
  }
  return n;
}

}  // namespace replay
