/*
 * Warps a skater on entry unless its own TimeBufWarp is still running, which holds across all
 * warps.
 */
#include "skater/WarpCol.h"

#include "data/DB.h"
#include "engine/physics.h"
#include "skater/Skater.h"

Skater* WarpCol::lookUp(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  if (!go || go->tag != "Skater") return nullptr;
  // Repeats by the same object skip the DB lookup.
  if (go != currentSkaterGo) {
    currentSkaterGo = go;
    currentSkater = DB::instance().GetSkater(go);
  }
  return currentSkater;
}

void WarpCol::onTriggerEnter(eng::Collider& other) {
  Skater* sk = lookUp(other);
  if (!sk || sk->TimeBufWarp > 0) return;
  // Set before the move; each exit then takes off 2.
  sk->TimeBufWarp = 4;
  if (ToWarp) sk->Warp(ToWarp->position());
  else sk->SeekAndWarp(transform().position());
}

void WarpCol::onTriggerExit(eng::Collider& other) {
  if (Skater* sk = lookUp(other)) sk->TimeBufWarp -= 2;
}
