/*
 * Restarts a one-second hold on entering a grind volume; update() counts it down and then clears
 * the flag.
 */
#include "skater/NoseTailCol.h"

#include "engine/physics.h"
#include "engine/world.h"

void NoseTailCol::onTriggerEnter(eng::Collider& other) {
  if (other.gameObject() && other.gameObject()->tag == "GrindCollider") {
    IsTouched = true;
    cnt = 1;
  }
}

void NoseTailCol::update() {
  if (!IsTouched) return;
  if (cnt > 0) cnt -= eng::Time::deltaTime();
  else IsTouched = false;
}
