// The World: owner of every object of the running game, the clocks and the loop.
//
// One frame (World::frame(dt)):
//   input edges are already set by the caller (desktop shell or headless runner)
//   -> start() of behaviours not yet started
//   -> while the accumulator holds a fixed step of 0.02 s of scaled time:
//        fixedUpdate() of all enabled behaviours in creation order,
//        then one physics step, then the trigger reports of that step
//   -> update() -> animation players advance (clip events fire)
//   -> due timers and routines -> lateUpdate() (camera)
//   -> draw hook -> end-of-frame routines -> deferred destruction -> pending scene load.
// During a fixed update Time::deltaTime() is the fixed step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/object.h"

namespace eng {

class Physics;
class World;
class Scheduler;

namespace Time {
float deltaTime();            // scaled frame time, or the fixed step inside fixedUpdate
float unscaledDeltaTime();
float fixedDeltaTime();       // 0.02
float timeScale();
void setTimeScale(float s);
double time();                // scaled game time since the World was made
double unscaledTime();
uint64_t frameCount();
bool inFixedStep();
}  // namespace Time

// A subsystem the World drives (physics, animation, audio, UI). Hooks run at the
// stages named in the frame order above.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void beginFrame() {}               // before starts and fixed steps (UI pointer routing)
  virtual void fixedStep(float /*dt*/) {}    // after the fixed updates of one step
  virtual void afterUpdate(float /*dt*/) {}  // after update(): animation, audio
  virtual void endOfFrame() {}               // after end-of-frame routines (captures)
};

// Installs physics, animation, audio, UI pointer routing and headless screen captures
// into a World. The game and the scenario tests call it once after making the World.
void installStandardSystems(World& w);

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current world. Tests make their own; the game makes one for the run.
  static World& current();
  static bool exists();

  // Runs one frame of dt real seconds.
  void frame(float dt);
  // Hooks the shell sets: called after lateUpdate (draw) each frame.
  std::function<void()> onDraw;

  // Created on first use (engine/world_physics.cpp) and stepped every fixed step.
  Physics& physics();
  bool hasPhysics() const { return physics_ != nullptr; }
  Scheduler& scheduler();
  void addSystem(std::unique_ptr<WorldSystem> s);
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  GameObject* createObject(const std::string& name, Transform* parent);
  void destroy(GameObject* go);
  // Destroys every root object not marked to survive scene loads, at once.
  void clearScene();
  // Roots in creation order (destroyed ones excluded).
  std::vector<GameObject*> roots() const;
  // Every live object (roots and children) in creation order.
  std::vector<GameObject*> allObjects() const;
  void forEachObject(const std::function<void(GameObject*)>& fn) const;

  // Internal bookkeeping used by GameObject / Behaviour.
  void registerBehaviour(Behaviour* b);
  void unregisterBehaviour(Behaviour* b);
  void flushDestroyed();

  // Time state (read through Time::).
  float dt_ = 0, unscaledDt_ = 0, fixedDt_ = 0.02f, timeScale_ = 1;
  double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
  uint64_t frameCount_ = 0;
  bool inFixed_ = false;

 private:
  void runStarts();
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order
  std::vector<GameObject*> pendingDestroy_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  Physics* physics_ = nullptr;  // owned by its system in systems_
  std::unique_ptr<Scheduler> scheduler_;
  uint64_t nextId_ = 1;
  uint64_t nextOrder_ = 1;
  World* previous_ = nullptr;
};

}  // namespace eng
