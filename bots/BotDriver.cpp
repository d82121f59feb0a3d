// The bot's control every physics step: it plays the skater through the same stick
// values and jump button as the player's HUD, steering for the target chosen in
// SkaterAI.cpp, dodging park objects, hopping steps and recovering when stuck.
#include <cmath>

#include "engine/physics.h"
#include "engine/random.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"

using eng::Vec3;
using St = SkaterState::State;

namespace {

float dist(const Vec3& a, const Vec3& b) { return eng::magnitude(a - b); }

// The direction is normalised, so len is a true distance; without a world or a direction it
// reports no hit.
bool ray(const Vec3& o, const Vec3& d, float len, eng::RaycastHit& hit) {
  if (!eng::World::exists()) return false;
  Vec3 n = eng::normalizedOrZero(d);
  if (eng::magnitude(n) == 0) return false;
  return eng::Physics::get().raycast(o, n, hit, len);
}

// Two probes meeting one vertical face report one distance (up to the query's rounding).
bool same(float a, float b) { return std::fabs(a - b) < 1e-3f; }

}  // namespace

// Runs the stages in order of priority. Most of them return once they have set the stick, so a
// later stage cannot overwrite it; the stuck watch and the crouch limit fall through.
void SkaterAI::AiStep() {
  if (!skater || !skater->Rigi || !skater->Tra || !skater->skst) return;
  // A park without candidates still runs the driver: the bot rides round the origin.
  syncQueue();
  eng::RigidBody& rb = *skater->Rigi;
  eng::Transform& t = *skater->Tra;

  if (onPause) {
    Vec3 v = rb.velocity();
    // Only the horizontal speed is cleared, so a bot paused in the air keeps falling.
    if (onVelStop && (v.x != 0 || v.z != 0)) rb.setVelocity(Vec3(0, v.y, 0));
    return;
  }

  traPos = t.position();
  traFor = t.forward();
  traFor.y = 0;

  if (skater->State() == St::OLLIE) {
    if (randPosHoriz != noPos) {
      Vec3 g = randPosHoriz - Vec3(traPos.x, 0, traPos.z);
      g.y = 0;
      Vec3 a = glm::cross(eng::normalizedOrZero(skater->GetHorizVelocity()), eng::normalizedOrZero(g));
      // A positive y means the target lies to the right: travelling along +z with the target
      // towards +x gives 1. Within 0.1 the stick keeps its last value.
      if (a.y > 0.1f) setStick(1, 0);
      else if (a.y < -0.1f) setStick(-1, 0);
    } else {
      setStick(0, 0);
    }
    return;
  }

  // Stuck watch.
  if (cntStopping >= 120) {
    toInitPos();
    cntStopping = 0;
    if (crouching()) skater->OllieBtnUp();
    flgResetApproach = false;
    Vec3 toOrigin(-traPos.x, 0, -traPos.z);
    // On the origin itself there is no direction to normalise, so the heading is left alone.
    if (eng::magnitude(toOrigin) > 1e-4f) t.setRotation(eng::lookRotation(glm::normalize(toOrigin), eng::kUp));
    skater->yy = t.eulerAngles().y;
    traFor = t.forward();
    traFor.y = 0;
    GetTarget();
  }
  float sp = speed();
  // A slow bot within 1 of initPos does not count as stuck.
  if (sp < 2 && dist(traPos, initPos) > 1) {
    if (cntStopping < 120) ++cntStopping;
    if (sp < 0.5f) {
      if (crouching()) {
        // A backwards hop out of whatever holds the bot.
        cntStopping = 0;
        t.setPosition(t.position() - t.forward() * 0.5f);
        rb.setVelocity(t.forward() * -4.f);
        skater->TimeOllieBtn = 0.8f;
        skater->OllieBtnUp();
      } else if (skater->State() == St::PUSH || skater->State() == St::RANDING) {
        // Pressing now lets a later step find the bot crouching and take the backwards hop above.
        skater->OllieBtnDown();
      }
    }
  } else {
    cntStopping = 0;
  }

  if (skater->grind && skater->grind->grindType != SkaterGrind::NONE) {
    setStick(0, 0);
    if (skater->TimeOllieBtn <= 0.6f) skater->OllieBtnDown();  // crouch for the jump off
    if (dist(traPos, grindEndPos) < 1) {
      skater->OllieBtnUp();
      GetTargetAir();
    }
    return;
  }
  if (skater->State() == St::GRIND) {
    setStick(0, 0);
    return;
  }

  if (crouching()) {
    // Counts the crouched steps that get this far and forces the release at 300, so a take-off
    // that never comes cannot hold the bot down.
    if (++cntCrouch >= 300) skater->OllieBtnUp();
  } else {
    cntCrouch = 0;
  }

  const Vec3 up(0, 1, 0);
  if (targetType == "DANSA") {
    eng::RaycastHit h;
    if (sweep(traPos + up, 0.9f, traFor, 4, h)) {
      skater->TimeOllieBtn = 1;
      skater->OllieBtnUp();
      // Back to the target type that obstacleSearch put aside, so the interrupted approach
      // resumes.
      targetType = preType;
    }
    pressIfNotCrouching();
    return;
  }
  if (targetType == "WALL") {
    // True means a new target was just chosen, and the step goes on with it; false means the stick
    // is already set for the turn.
    if (!wallStep()) return;
  } else {
    obstacleSearch();
  }

  // Take-off.
  sp = speed();
  float toLip = dist(traPos, targetLipPos);
  // The window grows with speed: at 6 it opens 4 before the lip. Inside it the approaches below no
  // longer run, so the bot rides straight and a rail's targetLipPos stays where railApproach last
  // put it.
  if (toLip < sp / 1.5f) {
    if (!stickIs(0, 0)) {
      setStick(0, 0);
      pressIfNotCrouching();
    }
    if (toLip < 1 && crouching()) {
      skater->TimeOllieBtn = 1;
      if (eng::Random::value() < 0.5f) skater->VecOllie = eng::Vec2(1.8f, 0);  // a full right spin
      skater->OllieBtnUp();
      if (targetType == "AIR") GetTargetAir();
    }
    return;
  }

  // A WALL or DANSA set by obstacleSearch in this step matches none of these; its own branch takes
  // over on the next step.
  if (targetType == "GRIND") railApproach();
  else if (targetType == "AIR") rampApproach();
  else if (targetType == "NOJIB") originApproach();
}

// Feels ahead to the left and right of the heading and turns to the side that is clear. No hit,
// the target itself and anything that is not a park object all count as clear.
bool SkaterAI::wallStep() {
  const Vec3 o = traPos + Vec3(0, 1, 0);
  const Vec3 right = skater->Tra->right();
  eng::RaycastHit hr, hl;
  bool hitR = sweep(o, 0.9f, traFor + right * 0.5f, 20, hr);
  bool hitL = sweep(o, 0.9f, traFor - right * 0.5f, 20, hl);
  auto clear = [this](bool hit, const eng::RaycastHit& h) {
    return !hit || isTargetHit(h.transform()) || !isJibObject(h.transform());
  };
  bool clearR = clear(hitR, hr), clearL = clear(hitL, hl);
  if (!clearR && clearL) {
    setStick(-1, -0.3f);
  } else if (clearR && clearL) {
    eng::RaycastHit h;
    if (!sweep(o, 0.9f, traFor, 10, h)) {
      GetTarget();  // the way is free
      return true;
    }
    setStick(1, -0.3f);
  } else if (clearR) {
    setStick(1, -0.3f);
  } else {
    // Both sides are blocked, so turn to the one with more room: 8 on the right against 5 on the
    // left goes right.
    setStick(hr.distance > hl.distance ? 1.f : -1.f, -0.3f);
  }
  return false;
}

void SkaterAI::obstacleSearch() {
  isHitSearch = false;
  if (!(speed() > 0.1f)) return;
  const Vec3 right = skater->Tra->right();
  dirRay = traFor;
  // In a full turn the search bends about 18 degrees into it (one part sideways to three ahead),
  // towards where the bot is going.
  if (stickIs(1, -0.3f)) dirRay = (traFor * 3.f + right) / 4.f;
  else if (stickIs(-1, -0.3f)) dirRay = (traFor * 3.f - right) / 4.f;
  eng::RaycastHit h;
  isHitSearch = sweep(traPos + Vec3(0, 1, 0), 0.9f, dirRay, 7, h);
  if (!isHitSearch) return;
  const eng::Transform* ht = h.transform();
  // The target, its parent and whatever is hit within 3 of it are what the bot is riding to, not
  // obstacles.
  if (dist(h.point, targetJibPosition) < 3 || (targetJib && (ht == targetJib || ht == targetJib->parent()))) return;
  if (!isJibObject(ht)) return;
  preType = targetType;
  // A face: the middle probe meets what the one over it or the one under it meets. Each
  // probe is cast only while the answer still needs it.
  eng::RaycastHit under, middle, over;
  auto probe = [&](float h, eng::RaycastHit& hit) { return ray(traPos + Vec3(0, h, 0), dirRay, 15, hit); };
  // A vertical face gives equal distances at neighbouring heights, while a 45 degree slope is met
  // 0.1 nearer for each 0.1 lower. Slopes are left to be ridden.
  if (probe(0.5f, over)) {
    bool face = probe(0.4f, middle) && (same(middle.distance, over.distance) ||
                                        (probe(0.3f, under) && same(under.distance, middle.distance)));
    if (!face) return;
    eng::RaycastHit w;
    // Something still in the way at height 2 is too tall to hop, so go round it; otherwise crouch
    // for a hop.
    if (sweep(traPos + Vec3(0, 2, 0), 1, dirRay, 15, w)) {
      targetType = "WALL";
    } else {
      targetType = "DANSA";
      setStick(0, 0);
      pressIfNotCrouching();
    }
  } else if (std::fabs(skater->Tra->forward().y) < 0.1f) {
    targetType = "WALL";
  }
}

void SkaterAI::railApproach() {
  eng::Transform& t = *skater->Tra;
  if (t.forward().y < -0.1f && crouching()) {
    skater->OllieBtnUp();
    return;
  }
  const float sp = speed();
  const float dt = eng::Time::fixedDeltaTime();
  Vec3 to = randPosHoriz - Vec3(traPos.x, 0, traPos.z);
  angle = SignedAngle(traFor, to);
  float c = SignedAngle(jibFor, to);
  // Close to the lip but over 30 degrees off the rail's direction, the aim point slides along the
  // rail by two steps of travel.
  if (dist(traPos, targetLipPos) < 5 && std::fabs(c) > 30) randPosHoriz += jibFor * sp * dt * 2.f;

  auto lip = [&] {
    float h = traPos.y;
    // Level with targetRh the lip lies 65 steps of travel before the aim point; with targetRh
    // higher by oh, half that. At speed 6 and a step of 0.02 this is 7.8 and 3.9. oh must not be
    // zero.
    targetLipPos = randPosHoriz - traFor * sp * dt * 65.f * ((oh - (targetRh - h)) * 0.5f / oh + 0.5f);
    // Taking the bot's height makes the comparison below depend on ground distance alone.
    targetLipPos.y = h;
  };
  lip();
  const int st = skater->State();
  if (dist(targetLipPos, randPosHoriz) > dist(traPos, randPosHoriz) && st != St::RANDING && st != St::AIR) {
    setStick(0, -1);  // past the take-off point: brake
    lip();
    return;
  }
  // Swings away from the side the aim point lies on, gaining speed first, until the bot is within
  // 5 degrees of the rail's direction or more than 12 away.
  if (flgResetApproach) {
    if (sp < 3) setStick(0, 1);
    else if (sp < 7) setStick(c > 0 ? -0.2f : 0.2f, 0.8f);
    else setStick(c > 0 ? -1.f : 1.f, -0.3f);
    if (std::fabs(c) < 5 || dist(traPos, randPosHoriz) > 12) flgResetApproach = false;
    return;
  }
  // Steers harder the larger the error: -8 turns fully left, -3 only leans left while still
  // pushing, and 1 goes straight.
  if (angle < -5) setStick(-1, -0.3f);
  else if (angle < -2) setStick(-0.2f, 0.8f);
  else if (angle <= 2) setStick(0, 1);
  else if (angle <= 5) setStick(0.2f, 0.8f);
  else setStick(1, -0.3f);
}

void SkaterAI::rampApproach() {
  if (!targetJib) return;
  const Vec3 F = jibFor, P = targetJibPosition, s = targetJib->lossyScale();
  const Vec3 front = P + F * jfo * s.z, back = P - F * jfo * s.z;
  const bool toBack = eng::angleBetween(traFor, F) > 10 && speed() > 1;
  const Vec3 R = toBack ? back : front;
  Vec3 q(traPos.x, P.y, traPos.z);
  radJibfToAi = SignedAngle(F, q - R);
  cosJibfToAi = std::cos(eng::deg2rad(radJibfToAi));
  const Vec3 right = targetJib->right();
  Vec3 B;
  // A positive cosine puts the bot on the F side of R, so it aims for a point beside the back end,
  // on the side it is already on, and goes round the ramp.
  if (cosJibfToAi > 0) B = radJibfToAi > 0 ? back + right * radius * 2.f : back - right * radius * 2.f;
  else B = toBack ? Vec3(back.x, 0, back.z) : Vec3(targetLipPos.x, 0, targetLipPos.z);
  targetPos = B;
  const float yaw = targetJib->eulerAngles().y;
  // Turned into the ramp's own axes, so that beta is the bot's bearing from B against the ramp's
  // forward.
  Vec3 local = eng::angleAxis(-yaw, eng::kUp) * (traPos - B);
  float beta = eng::rad2deg(std::atan2(local.x, local.z));
  float gamma = 180 - std::fabs(beta);
  float tg = std::tan(eng::deg2rad(gamma));
  tan = -tg;
  // Leads the bot onto the line through B along the ramp before it turns in. Straight behind B,
  // gamma is 0 and the waypoint is B; at a beta of 135 it lies one radius behind B.
  Vec3 waypoint = B + eng::angleAxis(yaw, eng::kUp) * Vec3(0, traPos.y - B.y, -radius * tg);
  tempToPos = waypoint;
  steerByAngle(SignedAngle(traFor, waypoint - traPos));
}

void SkaterAI::originApproach() { steerByAngle(SignedAngle(traFor, Vec3(0) - traPos)); }

// Last step of the ramp and origin approaches, with a dead band of one degree: 4 turns fully
// right, 0.5 rides straight on.
void SkaterAI::steerByAngle(float a) {
  angle = a;
  if (a < -1) setStick(-1, -0.3f);
  else if (a > 1) setStick(1, -0.3f);
  else setStick(0, 1);
}
