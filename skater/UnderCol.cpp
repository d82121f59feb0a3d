/*
 * Reports a touchdown to the skater when the trigger meets ground or a jib while the skater is in
 * one of four airborne states.
 */
#include "skater/UnderCol.h"

#include "engine/physics.h"
#include "skater/Skater.h"
#include "skater/SkaterState.h"

void UnderCol::onTriggerEnter(eng::Collider& other) { check(other); }

void UnderCol::onTriggerStay(eng::Collider& other) {
  // The count is shared by all colliders being touched, not kept per collider.
  if (++frameSpan > 10) {
    frameSpan = 0;
    check(other);
  }
}

void UnderCol::check(eng::Collider& other) {
  if (!skater || !other.gameObject()) return;
  int s = skater->State();
  if (s != SkaterState::OLLIE && s != SkaterState::AIR && s != SkaterState::RUNJUMP && s != SkaterState::COFFINJUMP)
    return;
  const std::string& tag = other.gameObject()->tag;
  if (tag == "Ground" || tag == "Jib" || tag == "JibChild") skater->Randing();
}
