/*
 * Owns the objects, behaviours and systems of a running game and drives them through each frame. A
 * frame runs pending starts, the fixed steps, updates, the scheduler, late updates and drawing,
 * and frees destroyed objects last. Destroying an object only flags and queues it, so pointers to
 * it hold until that flush. Behaviours are walked by index, and an unregistered one leaves a null
 * slot, which lets hooks add or remove behaviours during a pass. The Time functions read whichever
 * World is current.
 */
#include "engine/world.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scheduler.h"

namespace eng {

namespace {
World* gCurrent = nullptr;
constexpr int kMaxStepsPerFrame = 10;  // keeps a slow frame from snowballing
}  // namespace

namespace Time {
float deltaTime() { return World::current().dt_; }
float unscaledDeltaTime() { return World::current().unscaledDt_; }
float fixedDeltaTime() { return World::current().fixedDt_; }
float timeScale() { return World::current().timeScale_; }
void setTimeScale(float s) { World::current().timeScale_ = std::max(0.f, s); }
double time() { return World::current().time_; }
double unscaledTime() { return World::current().unscaledTime_; }
uint64_t frameCount() { return World::current().frameCount_; }
bool inFixedStep() { return World::current().inFixed_; }
}  // namespace Time

// Worlds nest: the newest becomes current and remembers the one before it, which the destructor
// puts back.
World::World() : scheduler_(std::make_unique<Scheduler>()) {
  previous_ = gCurrent;
  gCurrent = this;
}

World::~World() {
  // Tear down objects while this World is still current, so components can unregister.
  World* keep = gCurrent;
  gCurrent = this;
  // Flagging everything first makes destroy() ignore these objects and hides them from roots() and
  // allObjects() while the hooks below run.
  for (auto& o : objects_) o->destroyed_ = true;
  // Reverse order of registration, so later behaviours are shut down before the earlier ones they
  // may rely on. Slots emptied by unregisterBehaviour are null.
  for (auto it = behaviours_.rbegin(); it != behaviours_.rend(); ++it) {
    Behaviour* b = *it;
    if (!b) continue;
    if (b->wasActive_) b->onDisable();
    b->onDestroy();
  }
  behaviours_.clear();
  scheduler_->clear();
  // Children before parents so no object outlives a component it points at.
  std::vector<std::unique_ptr<GameObject>> objs = std::move(objects_);
  while (!objs.empty()) objs.pop_back();
  systems_.clear();
  physics_ = nullptr;
  // If another World was current when this one was destroyed, that one stays current.
  gCurrent = keep == this ? previous_ : keep;
}

// The World constructor sets gCurrent, so building the fallback is enough to make the return below
// valid.
World& World::current() {
  if (!gCurrent) {
    Log::error("no World exists; making one");
    static World fallback;
  }
  return *gCurrent;
}
bool World::exists() { return gCurrent != nullptr; }

Scheduler& World::scheduler() { return *scheduler_; }

void World::addSystem(std::unique_ptr<WorldSystem> s) { systems_.push_back(std::move(s)); }

GameObject* World::createObject(const std::string& name, Transform* parent) {
  auto go = std::make_unique<GameObject>(name);
  go->id_ = nextId_++;
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  if (parent) raw->transform().setParent(parent, false);
  return raw;
}

void World::registerBehaviour(Behaviour* b) {
  b->order_ = nextOrder_++;
  behaviours_.push_back(b);
}
void World::unregisterBehaviour(Behaviour* b) {
  // The slot is nulled, not erased, so the indices of a loop running over the list don't shift.
  // flushDestroyed compacts the list later.
  std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
  scheduler_->stopAll(b);
}

namespace {
// Collects the subtree, children before their parent; the flag itself is set by destroy().
void markDestroyed(GameObject* g, std::vector<GameObject*>& out) {
  for (Transform* c : g->transform().children()) markDestroyed(c->gameObject(), out);
  out.push_back(g);
}
}  // namespace

void World::destroy(GameObject* go) {
  if (!go || go->destroyed_) return;
  pendingDestroy_.push_back(go);
  std::vector<GameObject*> all;
  markDestroyed(go, all);
  // The whole subtree is flagged at once, so its objects drop out of roots(), allObjects() and
  // forEachObject() in the same frame, though they are freed later.
  for (GameObject* g : all) g->destroyed_ = true;
  GameObject::noteActivationChange();
}

void World::flushDestroyed() {
  // A hook may destroy further objects. They land in the emptied queue and are handled by another
  // pass.
  while (!pendingDestroy_.empty()) {
    std::vector<GameObject*> roots = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    std::vector<GameObject*> all;
    for (GameObject* r : roots) markDestroyed(r, all);  // children first
    // Hooks first (objects still intact), then free.
    for (GameObject* g : all) {
      for (auto& c : g->components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
          if (b->wasActive_) {
            // Cleared before the call, so the behaviour already counts as inactive inside its own
            // onDisable.
            b->wasActive_ = false;
            b->onDisable();
          }
          b->onDestroy();
          unregisterBehaviour(b);
        }
      }
    }
    // Then the colliders and bodies leave the physics while every object of the batch
    // still exists, so survivors hear their trigger exits against intact objects.
    if (physics_)
      for (GameObject* g : all)
        for (auto& c : g->components_) {
          if (auto* col = dynamic_cast<Collider*>(c.get())) physics_->remove(col);
          if (auto* rb = dynamic_cast<RigidBody*>(c.get())) physics_->remove(rb);
        }
    for (GameObject* r : roots)
      if (r->transform().parent()) {
        // A parent that lives on must not keep a pointer to a freed child. Objects deeper in the
        // batch need no unlinking, as their parents go with them.
        auto& ch = r->transform().parent()->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), &r->transform()), ch.end());
        r->transform().parent_ = nullptr;
        Transform::noteTreeChange();
      }
    for (GameObject* g : all) {
      auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == g; });
      if (it != objects_.end()) {
        // Taken out of the list before its components are destroyed, so code they trigger no
        // longer finds the object there.
        std::unique_ptr<GameObject> hold = std::move(*it);
        objects_.erase(it);
        hold->components_.clear();  // components go while the World is current
      }
    }
  }
  behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
}

// keepOnLoad_ is read on roots alone, so a kept root keeps its children too. The flush runs here
// and doesn't wait for the end of the frame.
void World::clearScene() {
  for (GameObject* r : roots())
    if (!r->keepOnLoad_) destroy(r);
  flushDestroyed();
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform().parent()) out.push_back(o.get());
  return out;
}
std::vector<GameObject*> World::allObjects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}
void World::forEachObject(const std::function<void(GameObject*)>& fn) const {
  // Index loop: fn may create objects.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (!objects_[i]->destroyed_) fn(objects_[i].get());
}

void World::runStarts() {
  // The size is read again each time round, so a behaviour added by a start() is started in the
  // same pass.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && !b->started_ && b->isActiveAndEnabled()) {
      b->started_ = true;
      b->start();
    }
  }
}

void World::frame(float dt) {
  World* keep = gCurrent;
  gCurrent = this;
  unscaledDt_ = dt;
  // Gameplay time follows the time scale: at scale 0, dt_ is 0 and adds nothing to the
  // accumulator, while unscaled time goes on.
  dt_ = dt * timeScale_;
  unscaledTime_ += dt;
  time_ += dt_;
  ++frameCount_;

  for (auto& s : systems_) s->beginFrame();
  runStarts();

  accumulator_ += dt_;
  int steps = 0;
  const float frameDt = dt_;
  // Runs as many fixed steps as the saved time covers: with a step of 0.02 and 0.05 saved, two run
  // and 0.01 waits for the next frame. The small tolerance keeps float rounding from putting off a
  // step that is due.
  while (accumulator_ + 1e-7 >= fixedDt_ && steps < kMaxStepsPerFrame) {
    accumulator_ -= fixedDt_;
    ++steps;
    inFixed_ = true;
    // During a fixed step Time::deltaTime() returns the step length; the frame's own value is put
    // back afterwards.
    dt_ = fixedDt_;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      Behaviour* b = behaviours_[i];
      if (!b || !b->isActiveAndEnabled()) continue;
      // An earlier fixedUpdate may have created or enabled this behaviour since runStarts, and
      // start() has to come before its first fixedUpdate.
      if (!b->started_) {
        b->started_ = true;
        b->start();
      }
      b->fixedUpdate();
    }
    for (auto& s : systems_) s->fixedStep(fixedDt_);
    inFixed_ = false;
    dt_ = frameDt;
  }
  // After a capped frame the backlog is dropped, not carried over. With a step of 0.02 and 0.5
  // saved, ten steps use 0.2 and the other 0.3 is discarded.
  if (steps == kMaxStepsPerFrame && accumulator_ > fixedDt_) accumulator_ = 0;

  runStarts();
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    // A behaviour created during this pass is not started yet, so its first update waits for the
    // next frame.
    if (b && b->started_ && b->isActiveAndEnabled()) b->update();
  }
  for (auto& s : systems_) s->afterUpdate(dt_);
  scheduler_->tick(dt_);
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->isActiveAndEnabled()) b->lateUpdate();
  }
  if (onDraw) onDraw();
  scheduler_->endOfFrame();
  for (auto& s : systems_) s->endOfFrame();
  flushDestroyed();
  gCurrent = keep;
}

}  // namespace eng
