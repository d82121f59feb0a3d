#include "skater/FootCol.h"

#include "engine/physics.h"

namespace {
// The skater's own colliders sit inside its foot areas all the time.
bool ownCollider(eng::Behaviour& self, eng::Collider& other) {
  eng::RigidBody* mine = nullptr;
  for (eng::Transform* t = &self.transform(); t && !mine; t = t->parent())
    mine = t->gameObject()->getComponent<eng::RigidBody>();
  return mine && other.attachedRigidBody() == mine;
}
}  // namespace

void FootCol::onTriggerEnter(eng::Collider& other) {
  if (sfc && !ownCollider(*this, other)) sfc->areas[footArea] = true;
}

void FootCol::onTriggerExit(eng::Collider& other) {
  if (sfc && !ownCollider(*this, other)) sfc->areas[footArea] = false;
}
