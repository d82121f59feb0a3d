#include "skater/SkaterGrind.h"

#include <cmath>

#include "data/DB.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "skater/NoseTailCol.h"
#include "skater/Skater.h"
#include "skater/SkaterLinks.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterScore.h"
#include "skater/SkaterState.h"

using eng::Vec3;
using St = SkaterState::State;

namespace {
eng::Transform* findDeep(eng::Transform& t, const std::string& name) {
  for (eng::Transform* c : t.children()) {
    if (c->gameObject()->name == name) return c;
    if (eng::Transform* r = findDeep(*c, name)) return r;
  }
  return nullptr;
}
float wrapOnce360(float a) {
  if (a < 0) return a + 360;
  if (a > 360) return a - 360;
  return a;
}
bool between(float v, float lo, float hi) { return v > lo && v < hi; }
// Fastest fall (m/s, rounded) an air may come down onto a coping with and still catch it.
constexpr float kCopingDropSpeed = -10;
// Speed along a coping (m/s) from which riding up into it is a grind on the lip.
constexpr float kCopingAlongSpeed = 1;
}  // namespace

void SkaterGrind::Init() {
  skater = gameObject()->getComponent<Skater>();
  if (eng::Transform* n = findDeep(transform(), "colNose")) noseCol = n->gameObject()->getComponent<NoseTailCol>();
  if (eng::Transform* t = findDeep(transform(), "colTail")) tailCol = t->gameObject()->getComponent<NoseTailCol>();
  const char* names[3] = {"sparksSmall", "sparksMedium", "sparksLarge"};
  for (int i = 0; i < 3; ++i)
    if (!sparks[i])
      if (eng::Transform* s = findDeep(transform(), names[i])) sparks[i] = s->gameObject()->getComponent<eng::ParticleEmitter>();
  StopSparks();
}

void SkaterGrind::StopSparks() {
  for (auto* s : sparks)
    if (s) s->stop();
}

void SkaterGrind::update() {
  const float dt = eng::Time::deltaTime();
  if (timeNoGrind > 0) timeNoGrind -= dt;
  if (timeBufRailExit > 0) timeBufRailExit -= dt;
  if (timeBufAccelRail > 0) timeBufAccelRail -= dt;
}

bool SkaterGrind::IsGrind(float rail_rot, GrindType newtype) {
  if (!skater || !skater->Rigi) return false;
  const Vec3 v = skater->Rigi->velocity();
  const float speed = eng::magnitude(v);
  if (speed < 1 || (skater->skrun && skater->skrun->OnRun) || timeNoGrind > 0) return false;
  const float r = eng::deg2rad(rail_rot);
  const Vec3 c(std::sin(r), 0, std::cos(r));
  againstSpeed = glm::dot(v, c);
  tendGrindZ = 0;
  if (speed < 2 * std::fabs(againstSpeed)) return false;  // more than 30 degrees off the line
  if (newtype == PIPE) {
    // The line itself runs along the heading rail_rot - 90 (c turned back by a quarter).
    const Vec3 along(-std::cos(r), 0, std::sin(r));
    const float a = glm::dot(v, along);
    if (std::fabs(a) < std::fabs(againstSpeed)) return false;
    const int st = skater->State();
    // Coming down from an air onto the coping may be fast; rolling onto it may not.
    const bool airborne = st == St::AIR || st == St::OLLIE;
    // Still rising from a jump: the grind would not start (OnRail), so neither may the snap
    // onto the line and the grind trick; the volume asks again on the way down.
    if (st == St::OLLIE && v.y > 0) return false;
    const float vy = std::round(v.y);
    if (vy < (airborne ? kCopingDropSpeed : -1) || vy > 5) return false;
    if (std::fabs(againstSpeed) > 5) return false;
    // An air straight up and down comes back into the ramp; one moving along the coping
    // comes down onto it.
    if (airborne && std::fabs(a) < kCopingAlongSpeed) return false;
    if (st != St::GRIND && !airborne && std::fabs(a) < kCopingAlongSpeed && skater->CenterOfBalance &&
        eng::World::exists()) {
      // Ramp surface ahead and below, and hardly moving along the coping: riding straight
      // up the ramp airs out over the coping instead of catching it. Riding up at an angle
      // grinds (or stalls on) the lip.
      const eng::Transform& t = skater->transform();
      Vec3 dir = eng::normalizedOrZero(t.forward() - t.up());
      if (eng::Physics::get().raycast(skater->CenterOfBalance->position(), dir, 2)) return false;
    }
    tendGrindZ = skater->transform().eulerAngles().z;
  }
  railRot = rail_rot;
  sideDir = c;
  return true;
}

void SkaterGrind::SetRailContactPoint(const Vec3& point, GrindType newtype) {
  if (!skater || !skater->Rigi || !skater->skst) return;
  const int st = skater->State();
  if (grindType != NONE || (skater->skrun && skater->skrun->OnRun) || railSlowTime > 0 || timeNoGrind > 0) return;
  if (timeBufRailExit > 0 && (st == St::AIR || st == St::IDLE)) return;

  eng::Transform& t = skater->transform();
  if (timeBufRailExit <= 0) {
    DBTrick& tricks = DB::instance().dbTrick;
    if (st == St::COFFIN || st == St::COFFINJUMP) {
      currentTrick = tricks.GetTrickInfo(998);
      skater->SoundPut("edge", 1);
    } else {
      Vec3 hv = skater->GetHorizVelocity();
      float theta = eng::angleBetween(hv, t.forward());
      bool sideways = theta > 25 && theta < 155;
      float r = glm::distance(t.position(), point);
      bool nose = noseCol && noseCol->IsTouched;
      bool tail = tailCol && tailCol->IsTouched;
      int ori;
      if (r > 0.2f) {
        if (!sideways) ori = 0;
        else if (tail && !nose) ori = 2;
        else if (nose && !tail) ori = 1;
        else ori = 3;
      } else {
        ori = sideways ? 3 : 0;
      }
      currentTrick = tricks.GetTrickNextG(ori);
    }
  }

  t.setPosition(point);

  if (newtype == PIPE) {
    const float old = skater->yy;
    float y = wrapOnce360(skater->yy);
    y = between(y, railRot, railRot + 180) ? railRot + 90 : railRot - 90;
    // Face across the coping the way the skater came from.
    if (y == 270 && between(old, 0, 180)) y = 90;
    else if (y == 0 && between(old, 90, 270)) y = 180;
    else if (y == 90 && between(old, 180, 360)) y = 270;
    else if (y == 180 && (between(old, 0, 90) || between(old, 270, 360))) y = 0;
    skater->yy = y;
  }

  if (timeBufAccelRail <= 0) {
    Vec3 v = skater->Rigi->velocity();
    switch (newtype) {
      case PIPE: v /= 1.01f; break;
      case BOOST:
        if (eng::magnitude(v) < 15) v = eng::normalizedOrZero(v) * 15.f;
        break;
      case RAIL: v *= 1.4f; break;
      case EDGE: v *= 1.2f; break;
      default: break;
    }
    skater->Rigi->setVelocity(v);
    timeBufAccelRail = 3;
  }

  if (currentTrick) {
    skater->skst->GrindName = currentTrick->MotionName;
    if (skater->score) {
      skater->score->SetTrick(currentTrick);
      if (!skater->IsAi) skaterlinks::hudSetTrick(skater->skeui, currentTrick, skater->score->CurrentScore);
    }
  }
}

void SkaterGrind::OnRail(GrindType type) {
  if (!skater || !skater->skst || !skater->Rigi) return;
  const int st = skater->State();
  // Jumping off the line is not pulled back; an air coming down onto a coping catches it.
  const bool rising = skater->Rigi->velocity().y > 0;
  if (st == St::OLLIE && ((type == PIPE && rising) || skater->skst->GetClipTime() < 0.3f)) return;
  if ((skater->skrun && skater->skrun->OnRun) || timeNoGrind > 0) return;
  grindType = type;
  const float speed = skater->Speed();
  int want = speed > 18 ? 2 : speed > 10 ? 1 : speed > 3 ? 0 : -1;
  for (int i = 0; i < 3; ++i) {
    if (!sparks[i]) continue;
    if (i == want) {
      if (!sparks[i]->emitting) sparks[i]->play();
    } else {
      sparks[i]->stop();
    }
  }
  skater->skst->ToState(St::GRIND);
}

void SkaterGrind::ExitRail(GrindType type) {
  if (timeNoGrind > 0) return;
  StopSparks();
  if (!skater) return;
  const int st = skater->State();
  if (st == St::GRIND || st == St::COFFIN) {
    grindType = type;  // the grind goes on for a moment past the end
    timeBufRailExit = 1;
  }
}

void SkaterGrind::OnGrind() {
  if (!skater || !skater->Rigi || !skater->skst) return;
  const int st = skater->State();
  if (skater->skrun && skater->skrun->OnRun) return;
  if (st == St::OLLIE) {
    // Jumped or hopped off the line: the air takes over from the next step.
    grindType = NONE;
    StopSparks();
    return;
  }
  const float dt = eng::Time::fixedDeltaTime();
  eng::Transform& t = skater->transform();
  eng::RigidBody* rb = skater->Rigi;

  Vec3 v = rb->velocity();
  againstSpeed = glm::dot(v, sideDir);
  v -= sideDir * againstSpeed;
  rb->setVelocity(v);

  t.setLocalRotation(eng::fromEuler(0, skater->yy, tendGrindZ));

  if (grindType == BOOST) rb->setVelocity(rb->velocity() * 1.04f);
  if (tendGrindZ != 0) {
    Vec3 w = rb->velocity();
    w.y = std::clamp(w.y, -0.1f, 0.1f);
    rb->setVelocity(w);
  }

  // Stalled on the line: hop off after a second.
  if (skater->Speed() < 0.5f && t.up().y > 0.9f) {
    railSlowTime += dt;
    if (railSlowTime > 1) {
      skater->yy = wrapOnce360(skater->yy);
      bool facing = between(skater->yy, railRot, railRot + 180);
      if (grindType == PIPE) {
        t.rotate(t.up(), facing ? 60.f : -60.f, eng::Space::World);
        skater->yy = t.localEulerAngles().y;
      } else {
        skater->yy = facing ? railRot + 30 : railRot - 30;
        rb->addForce(Vec3(sideDir.x * 5000, 8000, sideDir.z * 5000));
        skater->skst->ToState(St::OLLIE);
      }
      timeNoGrind = 1;
      timeBufRailExit = 0;
    }
  }

  if (grindType == PIPE && glm::length(skater->VecPush) > 0.1f) {
    float angle = eng::rad2deg(std::atan2(skater->VecPush.x, skater->VecPush.y));
    bool right = angle > 30 && angle < 150;
    bool left = angle > -150 && angle < -30;
    if (right || left) {
      skater->yy += angle / 50;
      Vec3 r = t.right();
      r.y = 0;
      rb->addForce(r * (right ? 5000.f : -5000.f));
      skater->skst->ToState(St::OLLIE);
    }
  }
  if (glm::length(skater->VecPush) > 0.1f && railSlowTime > 0) railSlowTime = 0;

  if (skater->CenterOfBalance && eng::World::exists()) {
    eng::RaycastHit hit;
    if (eng::Physics::get().raycast(skater->CenterOfBalance->position(), -t.up(), hit, 100)) {
      const std::string& tag = hit.tag();
      if ((tag == "Jib" || tag == "GrindCollider" || tag == "JibChild") && hit.distance <= 1.2f) {
        Vec3 n = hit.normal;
        eng::Quat target = eng::fromToRotation(eng::kUp, n) * eng::angleAxis(skater->yy, eng::kUp);
        t.setRotation(eng::slerp(t.rotation(), target, 0.3f));
        skater->DisHigh = 0;
      }
    }
  }

  if (timeBufRailExit <= 0.9f) {
    grindType = NONE;  // the volume's next report re-arms the grind while the skater is inside
    StopSparks();
  } else if (skater->State() == St::COFFIN) {
    skater->skst->ToState(St::COFFINJUMP);
    skater->SoundPut("railto", 1);
  } else {
    skater->skst->ToState(St::AIR);
  }
}
