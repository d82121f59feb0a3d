// The World's physics, made on first use and stepped after the fixed updates.
#include "engine/physics.h"
#include "engine/world.h"

namespace eng {

namespace {
class PhysicsSystem : public WorldSystem {
 public:
  Physics physics;
  void fixedStep(float dt) override {
    physics.step(dt);
    physics.reportTriggers();
  }
};
}  // namespace

Physics& World::physics() {
  if (!physics_) {
    auto s = std::make_unique<PhysicsSystem>();
    physics_ = &s->physics;
    // Physics goes first so its step follows the fixed updates before other systems.
    systems_.insert(systems_.begin(), std::move(s));
  }
  return *physics_;
}

}  // namespace eng
