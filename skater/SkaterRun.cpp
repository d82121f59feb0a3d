/*
 * Moves the skater on foot. RunStart and RunEnd switch the mode, the skater's state and the plates
 * together, and the grind code reads OnRun to refuse grinds meanwhile. In each step RunUpdate
 * first probes the ground and tilts the body to it, then turns the stick into a state, a yaw
 * change and a velocity. Init has to come first, since it finds the skater and collects the
 * plates.
 */
#include "skater/SkaterRun.h"

#include <cmath>

#include "engine/physics.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"
#include "startup/HostBridge.h"

using eng::Vec3;
using St = SkaterState::State;

namespace {
// Every object with the tag, inactive ones too (hidden plates must be found again).
std::vector<eng::GameObject*> allWithTag(const std::string& tag) {
  std::vector<eng::GameObject*> out;
  if (!eng::World::exists()) return out;
  for (eng::GameObject* go : eng::World::current().allObjects())
    if (go->tag == tag) out.push_back(go);
  return out;
}
}  // namespace

void SkaterRun::Init() {
  skater = gameObject()->getComponent<Skater>();
  InitStepPlate();
}

void SkaterRun::InitStepPlate() {
  // The list is a snapshot, so plates added later are unknown until this runs again. Passing OnRun
  // on hides the plates at once when the skater is not running.
  plates = allWithTag("RunPlate");
  activateRunPlate(OnRun);
}

void SkaterRun::activateRunPlate(bool isa) {
  // The plates belong to the whole park, so a bot must not switch them for the player.
  if (!skater || skater->IsAi) return;
  for (eng::GameObject* p : plates)
    if (p && !p->isDestroyed()) p->setActive(isa);
}

void SkaterRun::RunStart() {
  Host::Call(Host::kShowAD);
  if (skater && skater->skst) skater->skst->ToState(St::RUNWAIT);
  OnRun = true;
  activateRunPlate(true);
}

void SkaterRun::RunEnd() {
  if (skater && skater->skst) skater->skst->ToState(St::IDLE);
  OnRun = false;
  activateRunPlate(false);
  Host::Call(Host::kShowAD);
}

void SkaterRun::RunUpdate() {
  if (!skater || !skater->Rigi || !skater->skst) return;
  eng::Transform& t = skater->transform();
  eng::RigidBody* rb = skater->Rigi;
  SkaterState* st = skater->skst;
  onAir = false;

  if (skater->CenterOfBalance && eng::World::exists()) {
    eng::RaycastHit hit;
    if (eng::Physics::get().raycast(skater->CenterOfBalance->position(), -t.up(), hit, 100)) {
      const std::string& tag = hit.tag();
      if (tag == "Ground" || tag == "Jib" || tag == "GrindCollider" || tag == "JibChild" || tag == "RunPlate") {
        // At 1.3 above the ground a runner only skips the rest of the step; at 1.6 the state also
        // becomes RUNJUMP. Once in RUNJUMP, a hit at whatever distance ends the step here, so this
        // method does not end the jump itself.
        if (hit.distance > 1.2f || st->state == St::RUNJUMP) {
          if (hit.distance > 1.5f && st->state != St::RUNJUMP) st->ToState(St::RUNJUMP);
          onAir = true;
          return;
        }
        // Combines the ground's tilt with the yaw in yy. Covering 0.3 of the remaining turn per
        // step smooths edges: after three steps about a third is left.
        eng::Quat target = eng::fromToRotation(eng::kUp, hit.normal) * eng::angleAxis(skater->yy, eng::kUp);
        t.setRotation(eng::slerp(t.rotation(), target, 0.3f));
      }
    }
  }
  // While landing, the stick is ignored and the velocity is left as it is.
  if (st->state == St::RUNRANDING) return;

  const eng::Vec2 stick = skater->VecPush;
  if (glm::length(stick) > 0.1f) {
    // With x first, 0 degrees is stick forward and positive is right: (1, 0) gives 90.
    float angle = eng::rad2deg(std::atan2(stick.x, stick.y));
    if (std::fabs(angle) < 30) {
      st->ToState(St::RUN);
      // Steers gently while running ahead: 20 degrees of stick adds 0.2 degrees of yaw per step.
      skater->yy += angle / 100;
      if (!onAir) rb->setVelocity(t.forward() * runSpeed);
    } else if (std::fabs(angle) > 150 && eng::magnitude(skater->GetHorizVelocity()) > 0.05f) {
      // (Standing still counts by the horizontal speed: resting on the ground leaves a
      // little vertical jitter in the velocity.)
      st->ToState(St::RUNWAIT);
      if (!onAir) rb->setVelocity(Vec3(0));
    } else if (st->state == St::RUNJUMP) {
      Vec3 side = eng::angleAxis(90, eng::kUp) * eng::normalizedOrZero(rb->velocity());
      rb->addForce(side * (angle > 0 ? 200.f : -200.f));
    } else {
      // Sideways stick turns faster: 90 degrees adds 1.8 per step. A runner keeps running through
      // the turn, while from standing the skater turns on the spot.
      skater->yy += angle / 50;
      if (st->state == St::RUN) {
        rb->setVelocity(t.forward() * runSpeed);
      } else if (st->state == St::RUNTURNRIGHT || st->state == St::RUNTURNLEFT) {
        rb->setVelocity(Vec3(0));
      } else {
        if (st->state == St::RUNWAIT) rb->setVelocity(Vec3(0));
        if (angle > 0) st->ToState(St::RUNTURNRIGHT);
        else if (angle < 0) st->ToState(St::RUNTURNLEFT);
      }
    }
    if (skater->grind && skater->grind->railSlowTime > 0) skater->grind->railSlowTime = 0;
  } else if (!skater->grind || skater->grind->grindType == SkaterGrind::NONE) {
    // Releasing the stick stops the runner, unless a grind is still set.
    st->ToState(St::RUNWAIT);
    rb->setVelocity(Vec3(0));
  }
}
