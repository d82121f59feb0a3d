/*
 * Moves the skater 0.2 back against its facing on trigger enter and stay; a player on foot keeps
 * its velocity, a rider loses it.
 */
#include "skater/PenetrateGuard.h"

#include "engine/physics.h"
#include "skater/Skater.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterState.h"

void PenetrateGuard::guard(eng::Collider& other) {
  if (!skater || !other.gameObject()) return;
  const std::string& tag = other.gameObject()->tag;
  if (tag != "Jib" && tag != "JibChild") return;
  eng::Transform& t = skater->transform();
  if (!skater->IsAi && skater->skrun && skater->skrun->OnRun) {
    t.setPosition(t.position() - t.forward() * 0.2f);
  } else if (skater->State() != SkaterState::COFFIN) {
    // Bots on foot come here too; a COFFIN skater is left alone.
    t.setPosition(t.position() - t.forward() / 5.f);
    if (skater->Rigi) skater->Rigi->setVelocity(eng::Vec3(0));
    ++stops;
    stoppedAt = other.gameObject()->name;
  }
}
