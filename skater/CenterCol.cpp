#include "skater/CenterCol.h"

#include "engine/physics.h"
#include "skater/Skater.h"

void CenterCol::onTriggerEnter(eng::Collider& other) {
  if (!skater) return;
  // The skater's own body and triggers are always there; they are not a contact.
  if (other.attachedRigidBody() && other.attachedRigidBody() == skater->Rigi) return;
  skater->TouchBalance();
}
