/*
 * Drives one skater, player or bot: each physics step turns stick input, timers and surface probes
 * into state changes, forces and orientation. Stamina or bot logic comes first, then a running
 * grind or run component takes over the step; otherwise the skater is steered, probed against the
 * ground and aligned. A jump goes from the button through the take-off spin into the air update,
 * and a landing is scored by two short delayed calls. The heading yy is shared: the ground probe
 * rebuilds the rotation from it, so a turn that leaves yy unchanged is pulled back on a surface.
 */
#include "skater/Skater.h"

#include <cmath>

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/clock.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "skater/EventReceiver.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterEdit.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterLinks.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterScore.h"
#include "skater/SkaterState.h"
#include "sound/GameSound.h"
#include "startup/HostBridge.h"

using eng::Quat;
using eng::Vec3;
using St = SkaterState::State;

namespace {

bool in(int s, std::initializer_list<St> set) {
  for (St x : set)
    if (static_cast<int>(x) == s) return true;
  return false;
}

// A grind volume counts as a surface under the board here, but not for the probes that look for a
// landing in the air, which use the narrower list below.
bool isSurfaceTag(const std::string& t) { return t == "Ground" || t == "Jib" || t == "GrindCollider" || t == "JibChild"; }
bool isAirSurfaceTag(const std::string& t) { return t == "Ground" || t == "Jib" || t == "JibChild"; }

// Degrees clockwise from stick up: (0, 1) gives 0, (1, 0) gives 90, (-1, 0) gives -90. A centred
// stick also gives 0, so callers test the length first.
float stickAngle(const eng::Vec2& v) { return eng::rad2deg(std::atan2(v.x, v.y)); }

// One sector of the trick stick: the air rotation kind and the signs of the rates it sets
// (0 = the rate is not set by this sector).
struct Sector {
  Skater::SpinType kind;
  int side;
  int flip;
};

// The four straight sectors are 60 degrees wide and own their borders, the diagonals fill the 30
// degrees between them. 45 gives FRONTRIGHT with both rates positive, 60 already gives RIGHT. The
// last return takes what is left, between -150 and -120.
Sector sectorOf(float angle) {
  if (angle >= -30 && angle <= 30) return {Skater::FRONT, 0, +1};
  if (angle >= 150 || angle <= -150) return {Skater::BACK, 0, -1};
  if (angle >= 60 && angle <= 120) return {Skater::RIGHT, +1, 0};
  if (angle >= -120 && angle <= -60) return {Skater::LEFT, -1, 0};
  if (angle > 30 && angle < 60) return {Skater::FRONTRIGHT, +1, +1};
  if (angle > 120 && angle < 150) return {Skater::BACKRIGHT, +1, -1};
  if (angle > -60 && angle < -30) return {Skater::FRONTLEFT, -1, +1};
  return {Skater::BACKLEFT, -1, -1};
}

// Below this horizontal speed (m/s) the skater counts as standing: the contact with the
// ground leaves a little vertical jitter in the velocity even at rest.
constexpr float kStill = 0.05f;

// Expects Euler degrees from 0 to 360: a roll within one degree of 90 or 270 is a body lying flat
// against a vertical wall.
bool onWallRoll(float z) { return (z > 89 && z < 91) || (z > 269 && z < 271); }

eng::Physics* physics() { return eng::World::exists() ? &eng::Physics::get() : nullptr; }

// Without a world there is no physics, and the probe reports a miss instead of failing.
bool ray(const Vec3& o, const Vec3& d, eng::RaycastHit& hit, float len) {
  eng::Physics* p = physics();
  return p && p->raycast(o, d, hit, len);
}

}  // namespace

// ------------------------------------------------------------------ small helpers

int Skater::cameraMode() const { return cameraController ? static_cast<int>(cameraController->mode) : CamSkate; }

float Skater::Speed() const { return Rigi ? eng::magnitude(Rigi->velocity()) : 0.f; }

int Skater::State() const { return skst ? static_cast<int>(skst->state) : 0; }

Quat Skater::yawRotation() const { return eng::angleAxis(yy, eng::kUp); }

// The heading is applied first and the tilt from world up to the normal second, so the board keeps
// its yaw when the surface under it changes.
Quat Skater::surfaceRotation(const Vec3& normal) const {
  return eng::fromToRotation(eng::kUp, normal) * yawRotation();
}

// The call is filed under this skater and a name, which lets isInvoking() find it and onDestroy()
// cancel it. Without a world the callback is dropped.
void Skater::invoke(const std::string& name, float seconds, std::function<void()> fn) {
  if (eng::World::exists()) eng::World::current().scheduler().invoke(this, name, seconds, std::move(fn));
}

bool Skater::isInvoking(const std::string& name) const {
  return eng::World::exists() && eng::World::current().scheduler().isInvoking(this, name);
}

void Skater::onDestroy() {
  // The delayed callbacks capture this, so a pending one must not outlive the skater.
  if (eng::World::exists()) eng::World::current().scheduler().cancelInvoke(this);
}

Vec3 Skater::GetHorizVelocity() const {
  Vec3 v = Rigi ? Rigi->velocity() : Vec3(0);
  v.y = 0;
  return v;
}

Vec3 Skater::GetCenterOfBodyPosition() const {
  const eng::Transform& t = transform();
  // Two thirds of a unit from the origin along the body's own up axis, so the point tilts with the
  // body. The air rotations turn about it.
  return t.position() + t.up() / 1.5f;
}

void Skater::SoundPut(const std::string& clip, float volume) {
  // Bots make no sound, and the sound object stays null when Init() finds no "Attach". The other
  // sound helpers follow the same rule.
  if (IsAi || !sound) return;
  sound->put(clip, volume);
}
void Skater::SoundStop() {
  if (IsAi || !sound) return;
  sound->stop();
}
void Skater::soundSwitchRide(bool on, float level) {
  if (IsAi || !sound) return;
  sound->switchRide(on, level);
}
void Skater::soundSwitchGrind(float velmag) {
  if (IsAi || !sound) return;
  sound->switchGrind(velmag);
}
void Skater::soundPushAdjust(float velmag) {
  if (IsAi || !sound) return;
  sound->pushAdjust(velmag);
}

// ------------------------------------------------------------------ physics step

void Skater::fixedUpdate() {
  // Nothing moves until Init() has set the body and transform; a skater of another peer is not
  // simulated here at all.
  if (IsOtherPeer || !Rigi || !skst || !Tra) return;
  if (cameraMode() != CamGacha && PutBackIfLost()) return;  // the gacha rides behind the screen, wrapping
  if (IsAi) {
    if (skai) skai->AiStep();
  } else if (!staminaStep()) {
    // PreVel is the velocity at the end of the last step, also of steps that end early
    // (menu, fall, grind, run): a stale one would read as a crash into a wall when the
    // ride goes on and throw the skater backwards.
    PreVel = Rigi->velocity();
    return;
  }
  const float dt = eng::Time::fixedDeltaTime();
  const int st = State();

  // Zero means no charge is running. OllieBtnDown() starts it at 0.6, and at 3 per second it is
  // full after about 0.13 seconds. The last step may go slightly past 1, which Ollie() clamps.
  if (TimeOllieBtn > 0 && TimeOllieBtn < 1) TimeOllieBtn += 3 * dt;
  if (timeBufPush > 0) timeBufPush -= dt;
  if (TimeBufWarp > 0) TimeBufWarp -= dt;

  float speed = Speed();
  // Rolling sound.
  {
    bool on = false;
    float level = 0;
    if (speed > 1) {
      if (in(st, {St::IDLE, St::PUSH, St::CROUCH, St::RANDING})) {
        on = true;
        level = speed;
      } else if (in(st, {St::COFFIN, St::COFFINRETURN}) && DisHigh < 0.4f) {
        // A lying skater counts as rolling only while close to the ground, since DisHigh keeps the
        // last measured height.
        on = true;
        level = speed;
      } else if (in(st, {St::TURNRIGHT, St::TURNLEFT})) {
        on = true;
        level = 1.3f * speed;
      }
    }
    soundSwitchRide(on, level);
  }

  // The orientation belongs to this code, never to the physics.
  if (eng::magnitude(Rigi->angularVelocity()) > 1) {
    eng::Log::debug("REMOVE ANGULAR VELOCITY");
    Rigi->setAngularVelocity(Vec3(0));
  }

  if (st == St::FALLOVER) {
    // The fall ignores input and bleeds off speed; after ten steps about 61 percent is left. The
    // body is laid on the surface below while the fall clip plays, and FallOverEnd() leads back to
    // IDLE.
    Rigi->setVelocity(Rigi->velocity() / 1.05f);
    eng::RaycastHit hit;
    if (CenterOfBalance && ray(CenterOfBalance->position(), -eng::kUp, hit, 1))
      Tra->setRotation(surfaceRotation(hit.normal));
    PreVel = Rigi->velocity();
    return;
  }
  // Unlike the fall above, this does not end the step: steering and the ground probe still run for
  // a tired skater.
  if (st == St::TIRED) tiredStep();

  // On a rail the grind component owns the motion. Going on would let the stick, the ground probe
  // and the sideways damping work against it.
  if (grind && grind->grindType != SkaterGrind::NONE) {
    grind->OnGrind();
    soundSwitchGrind(Speed());
    PreVel = Rigi->velocity();
    return;
  }
  // The same holds on foot: the run component does its own movement for the step.
  if (skrun && skrun->OnRun) {
    skrun->RunUpdate();
    PreVel = Rigi->velocity();
    return;
  }

  // Read again because tiredStep() may have changed the velocity since the first reading.
  speed = Speed();
  // Wall bounce: a sudden stop while level throws the skater back off the wall.
  if (in(State(), {St::IDLE, St::TURNRIGHT, St::TURNLEFT})) {
    Vec3 e = Tra->eulerAngles();
    // The test compares one step with the next: dropping from 7 to 4 is a change of -3, below -2,
    // and gives a push of 5600 against the old direction.
    if (speed - eng::magnitude(PreVel) < -2 && e.x < 1 && e.z < 1) Rigi->addForce(PreVel * -800.f);
  }
  // Stored only after the bounce test, which needs the value of the step before.
  PreVel = Rigi->velocity();

  stickStep(speed);
  // The speed is taken afresh, since braking in stickStep() may just have lowered it.
  slopeSteering(Speed());
  // False means the air update has handled this step, and an airborne skater must keep its
  // sideways motion and stance.
  if (!groundProbe()) return;

  // The board only rolls along its length.
  if (!in(State(), {St::OLLIE, St::AIR})) {
    // Subtracts the part of the velocity along the right axis: 3 sideways and 4 forward leaves 4
    // forward. Without it the board would slide sideways through turns.
    Vec3 v = Rigi->velocity();
    Vec3 r = Tra->right();
    Rigi->setVelocity(v - r * glm::dot(v, r));
  }
  stanceSwitchStep(Speed());
}

void Skater::stickStep(float speed) {
  // Splits the push stick by angle: within 30 degrees of up pushes, beyond 150 brakes, and what
  // lies between turns the rider or nudges a jump sideways. Lengths up to 0.1 count as a centred
  // stick.
  if (glm::length(VecPush) > 0.1f) {
    float angle = stickAngle(VecPush);
    angleStickPush = angle;
    if (std::fabs(angle) < 30) {
      skst->ToState(St::PUSH);
      // A push held slightly off centre steers gently: 20 degrees on the stick adds 0.2 degrees of
      // heading per step.
      yy += angle / 100;
      // The state is read again after ToState(), which can leave it as it was; a run jump or a
      // lying skater therefore gets its own force here.
      if (State() == St::RUNJUMP) Rigi->addForce(Tra->forward() * 10.f);
      if (State() == St::COFFIN && speed < 10) Rigi->addForce(Tra->forward() * 100.f);  // paddling while lying
    } else if (std::fabs(angle) > 150 && eng::magnitude(GetHorizVelocity()) > kStill) {
      // Braking needs real horizontal speed. A standing skater with the stick pulled back falls
      // through to the turn branch and turns on the spot, 3.4 degrees per step at 170.
      skst->ToState(St::BRAKE);
      if (!in(State(), {St::OLLIE, St::RANDING})) Rigi->setVelocity(Rigi->velocity() / 1.1f);
    } else if (in(State(), {St::OLLIE, St::RUNJUMP})) {
      // In a jump the stick cannot turn the heading, so it pushes at a right angle to the flight
      // direction, with the same force for any angle on one side.
      Vec3 side = eng::angleAxis(90, eng::kUp) * eng::normalizedOrZero(Rigi->velocity());
      Rigi->addForce(side * (angle > 0 ? 200.f : -200.f));
    } else {
      // The turn rate grows with the stick angle: 90 degrees gives 1.8 degrees of heading per
      // step.
      yy += angle / 50;
      // A mirrored body has scale x of -1 and shows left as right, so the clips are swapped for
      // it. The heading itself is not mirrored.
      bool plain = Tra->localScale().x == 1;
      if ((plain && angle > 0) || (!plain && angle <= 0)) skst->ToState(St::TURNRIGHT);
      else skst->ToState(St::TURNLEFT);
    }
    // Stick input cuts the slow time after a rail short, as the jump button does.
    if (grind && grind->railSlowTime > 0) grind->railSlowTime = 0;
  } else if (!grind || grind->grindType == SkaterGrind::NONE) {
    // With the stick centred the state goes back to the default, but not during a grind, which
    // would lose its state.
    skst->ToDefault();
  }
}

// Turns a board that stands across a slope towards the fall line by changing yy. The ground probe
// then brings the body round to the new heading.
void Skater::slopeSteering(float speed) {
  if (!in(State(), {St::IDLE, St::PUSH, St::TURNRIGHT, St::TURNLEFT})) return;
  float upY = Tra->up().y;
  // Up between 0.1 and 0.9 is a tilt of about 26 to 84 degrees. Flatter ground does not steer, and
  // steeper up to just past vertical counts as a wall.
  bool slope = upY > 0.1f && upY < 0.9f;
  bool wall = upY >= -0.1f && upY <= 0.1f;
  if (!slope && !wall) return;
  Vec3 e = Tra->eulerAngles();
  // Brings the angles to the range -180 to 180, so that 350 becomes -10 and the sign tells the
  // side.
  transformInclinationX = e.x > 180 ? e.x - 360 : e.x;
  transformInclinationZ = e.z > 180 ? e.z - 360 : e.z;
  // Only a roll larger than the pitch means the board lies more across the slope than along it.
  if (std::fabs(transformInclinationX) < std::fabs(transformInclinationZ)) {
    float z = transformInclinationZ;
    // Speed damps the turn: a roll of 40 at 5 m/s gives 40 / 16 = 2.5 degrees per step on a slope,
    // while a roll of 90 on a wall gives 90 / 101, about 0.9. The added 1 avoids a division by
    // zero at rest.
    yy -= slope ? z / (speed * 3 + 1) : z / (speed * 20 + 1);
  }
}

// Looks along the board's own down axis, so it also finds walls and ramps under the wheels. It
// either runs the air update or settles the board on the surface, and returns false when a surface
// was found but the skater is in the air.
bool Skater::groundProbe() {
  if (!CenterOfBalance) return true;
  eng::RaycastHit hit;
  if (!ray(CenterOfBalance->position(), -Tra->up(), hit, 100)) {
    if (!in(State(), {St::OLLIE, St::AIR})) skst->ToState(St::AIR);
    // With nothing found, 100, the length of the probe, stands in for the height.
    onAirRotation(100);
    return true;
  }
  if (!isSurfaceTag(hit.tag())) {
    // Not a surface. In the air it counts as nothing found: along a flipped board's down
    // axis the probe may meet a guard wall far off, and skipping the air update would stop
    // the flip there and never see the landing.
    if (in(State(), {St::OLLIE, St::AIR, St::RUNJUMP, St::COFFINJUMP})) onAirRotation(100);
    return true;
  }
  const int st = State();
  // A jump state stays in the air update at any distance, because only Randing() may end it. For
  // other states the air begins above 1.2.
  if (hit.distance > 1.2f || in(st, {St::OLLIE, St::AIR, St::RUNJUMP, St::COFFINJUMP})) {
    // The state changes only beyond 1.5. At 1.3 a rolling skater gets the air update but stays in
    // its state, so a small bump does not break the ride.
    if (hit.distance > 1.5f && !in(st, {St::OLLIE, St::RUNJUMP, St::COFFIN, St::COFFINJUMP})) skst->ToState(St::AIR);
    if (hit.distance > 1.5f && st == St::COFFIN) skst->ToState(St::COFFINJUMP);
    onAirRotation(hit.distance);
    return false;
  }
  if (std::isinf(yy)) eng::Log::info("yy is infinity");
  q = surfaceRotation(hit.normal);
  // Closes 30 percent of the remaining gap per step, so a 30 degree kink leaves 21 degrees, then
  // about 15. Setting q directly would make the body jump at ramp edges.
  Tra->setRotation(eng::slerp(Tra->rotation(), q, 0.3f));
  DisHigh = 0;
  return true;
}

// Detects a skater rolling backwards and turns it, so that it faces the way it moves again.
void Skater::stanceSwitchStep(float speed) {
  if (speed <= 0.01f) return;
  if (!in(State(), {St::IDLE, St::RANDING})) return;
  if (!IsAi && cameraMode() == CamGacha) return;
  // The sine and cosine of the yaw are the x and z parts of the facing direction.
  float heading = eng::deg2rad(Tra->eulerAngles().y);
  float s = std::sin(heading), c = std::cos(heading);
  Vec3 v = Rigi->velocity();
  bool sw;
  // Only the axis with the larger speed is compared. Facing +z (c = 1) while moving at -3 along z
  // switches; under 1 m/s nothing happens, which keeps a nearly still board from flipping to and
  // fro.
  if (std::fabs(v.x) > std::fabs(v.z)) sw = (s < -0.5f && v.x > 1) || (s > 0.5f && v.x < -1);
  else sw = (c < -0.5f && v.z > 1) || (c > 0.5f && v.z < -1);
  if (sw) SwitchStance();
}

void Skater::SwitchStance() {
  if (!Tra) return;
  // The sign keeps yy from growing with repeated switches: 90 becomes 270, and 270 becomes 90
  // again.
  float d = yy < 180 ? 180.f : -180.f;
  // About the skater's own up axis: on a slope a turn about the world vertical would
  // tip the board off the surface (by twice the slope) and into the ramp.
  Tra->rotate(Tra->up(), d, eng::Space::World);
  yy += d;
  // The half turn reverses both local x and z and the mirror puts x back, so in the world only
  // front and back change places.
  Vec3 s = Tra->localScale();
  s.x = (s.x != 1) ? 1.f : -1.f;
  Tra->setLocalScale(s);
}

// ------------------------------------------------------------------ push kick

void Skater::PushKick() {
  // A push within half a second of the last one is ignored; fixedUpdate() counts the pause down.
  if (timeBufPush > 0 || !Rigi || !Tra) return;
  timeBufPush = 0.5f;
  float speed = Speed();
  soundPushAdjust(speed);
  // Sets the velocity instead of adding to it: 3 m/s becomes 6, 7 becomes 10, and from 11 up a
  // push changes nothing.
  if (speed < 5) Rigi->setVelocity(Tra->forward() * 6.f);
  else if (speed < 11) Rigi->setVelocity(Tra->forward() * 10.f);
}

// ------------------------------------------------------------------ jump button

void Skater::OllieBtnDown(TrickInfo* trickInfo) {
  // Starts a jump: picks the coming trick to know whether it is a nollie, crouches and starts the
  // charge. The jump itself comes with OllieBtnUp().
  if (!skst) return;
  if (in(State(), {St::AIR, St::OLLIE, St::FALLOVER, St::RUNJUMP, St::COFFINJUMP})) return;
  bool onFoot = skrun && skrun->OnRun;
  if (!onFoot && State() != St::COFFIN) {
    // A trick given by the caller goes before the bot's queue and the player's list.
    TrickInfo* t = trickInfo;
    if (!t) {
      if (IsAi) {
        // The bot's queue is only looked at here. OllieBtnUp() takes the same entry and moves the
        // counter on, so crouch and jump agree while the queue stays unchanged.
        if (cntQueueBot >= static_cast<int>(queueBotAir.size())) cntQueueBot = 0;
        if (!queueBotAir.empty()) t = queueBotAir[cntQueueBot];
      } else {
        t = DB::instance().dbTrick.GetTrickNextA(false);
      }
    }
    IsNollie = t && t->Type == TrickInfo::TrickType::NOLLIE;
    skst->ToState(St::CROUCH);
    // The crouch pump: a slow rider gains a little speed when crouching to jump.
    if (!IsAi && Rigi && Speed() < 10 && cameraMode() == CamSkate) Rigi->setVelocity(Rigi->velocity() * 1.2f);
  }
  if (grind && grind->railSlowTime > 0) grind->railSlowTime = 0;
  TimeOllieBtn = 0.6f;
}

void Skater::OllieBtnUp() {
  // Releases the jump: in the air it adjusts the spin, on foot it makes a plain run jump, and
  // otherwise it chooses the trick and takes off.
  if (!skst) return;
  if (in(State(), {St::RUNJUMP, St::COFFINJUMP, St::FALLOVER})) return;
  if (grind) grind->StopSparks();
  // A release during a jump does not jump again; it only adds to the rotation.
  if (State() == St::OLLIE) {
    inAirSpin();
    return;
  }
  if (skrun && skrun->OnRun) {
    skst->ToState(St::RUNJUMP);
    if (Rigi) Rigi->addForce(eng::kUp * 15000.f);
    return;
  }
  TrickInfo* t = nullptr;
  if (State() == St::COFFIN) {
    // A jump out of COFFIN has a fixed trick entry; scoreEndTrick() looks up the same one for
    // COFFINJUMP.
    t = DB::instance().dbTrick.GetTrickInfo(999);
  } else if (IsAi) {
    if (cntQueueBot >= static_cast<int>(queueBotAir.size())) cntQueueBot = 0;
    if (!queueBotAir.empty()) {
      t = queueBotAir[cntQueueBot];
      // The counter wraps: with three queued tricks it runs 0, 1, 2, 0.
      cntQueueBot = (cntQueueBot + 1) % static_cast<int>(queueBotAir.size());
    }
  } else {
    t = DB::instance().dbTrick.GetTrickNextA(true);
  }
  Ollie(t);
  // With no trick found the jump still happens, but nothing is entered into the score.
  if (t && score) {
    score->SetTrick(t);
    if (!IsAi) skaterlinks::hudSetTrick(skeui, t, score->CurrentScore);
  }
  // Must follow Ollie(), which turns the body for a nollie, because the flip axis is taken from
  // the turned body.
  takeOffSpin();
  if (grind) {
    // Cleared only now, since Ollie() chooses its sound by whether the jump leaves a rail.
    if (grind->grindType != SkaterGrind::NONE) grind->grindType = SkaterGrind::NONE;
    if (grind->railSlowTime > 0) grind->railSlowTime = 0;
  }
}

void Skater::Ollie(TrickInfo* trickInfo) {
  if (!skst || !Rigi || !Tra) return;
  // Without trick info the name of the last trick stays in place.
  if (trickInfo) skst->TrickName = trickInfo->MotionName;
  IsNollie = trickInfo && trickInfo->Type == TrickInfo::TrickType::NOLLIE;
  // There is no lying nollie, so the flag is dropped and the body is not turned.
  if (State() == St::COFFIN) {
    IsNollie = false;
  } else if (IsNollie) {
    // A nollie is the mirrored jump of the turned skater; the landing turns it back.
    yy += 180;
    Tra->rotate(Tra->up(), 180, eng::Space::World);
    Vec3 s = Tra->localScale();
    s.x = (s.x != 1) ? 1.f : -1.f;
    Tra->setLocalScale(s);
  }
  // The current state is read before the change, so a lying skater gets the lying jump.
  skst->ToState(State() == St::COFFIN ? St::COFFINJUMP : St::OLLIE);

  Vec3 force;
  if (onWallRoll(Tra->eulerAngles().z)) {
    // On a vertical wall most of the force goes away from the wall, with half as much upward to
    // keep the skater from dropping along it.
    force = Tra->up() * 8000.f + eng::kUp * 4000.f;
  } else {
    // Even the shortest tap jumps with 0.7 of the full force.
    TimeOllieBtn = std::clamp(TimeOllieBtn, 0.7f, 1.f);
    if (State() == St::COFFIN) TimeOllieBtn = 0.7f;
    float vy = Rigi->velocity().y;
    // The slower the rise, the stronger the jump: from rest a full charge gives 9000 + 9000 =
    // 18000, a tap 12600. At 10 m/s upward the second part is gone, so a ramp launch does not add
    // up without limit.
    force = (eng::kUp * 9000.f + eng::kUp * 900.f * std::max(0.f, 10 - vy)) * TimeOllieBtn;
  }
  Rigi->addForce(force);

  if (grind && grind->grindType != SkaterGrind::NONE) SoundPut("railto", 1);
  else if (State() != St::COFFINJUMP) SoundPut("ollie", 0.5f);
}

// ------------------------------------------------------------------ air rotation

void Skater::takeOffSpin() {
  // With the stick near the centre the spin set beforehand stays, which is how SpinRight() and its
  // siblings pass theirs through OllieBtnUp().
  if (glm::length(VecOllie) > 0.3f) {
    float angle = stickAngle(VecOllie);
    angleStickOllie = angle;
    // The rate grows with the stick length up to 1.5: a length of 0.75 gives half of spin_force.
    float F = spin_force * std::min(glm::length(VecOllie) / 1.5f, 1.f);
    Sector s = sectorOf(angle);
    spinType = s.kind;
    // A sector that does not set a rate leaves the old value standing.
    if (s.side) spinForceSide = s.side * F;
    if (s.flip) spinForceFlip = s.flip * F;
  }
  // Fixed at take-off, so a flip keeps its axis in the world while the body spins around its own
  // up axis.
  if (Tra) axisAirRight = Tra->right();
}

void Skater::inAirSpin() {
  if (glm::length(VecOllie) <= 0.3f) return;
  float angle = stickAngle(VecOllie);
  angleStickOllie = angle;
  float F = spin_force * std::min(glm::length(VecOllie) / 1.5f, 1.f);
  Sector s = sectorOf(angle);
  // Input along the present rotation sets the rate to F; input against it, or from zero, adds only
  // half. With F at 300 a rate of -300 becomes -150, so a spin is slowed before it reverses.
  auto adjust = [F](float& rate, int sign) {
    if (!sign) return;
    bool same = sign > 0 ? rate > 0 : rate < 0;
    if (same) rate = sign * F;
    else rate += sign * F / 2;
  };
  adjust(spinForceSide, s.side);
  adjust(spinForceFlip, s.flip);
  // A jump that started without rotation takes its kind from this input; otherwise the kind from
  // take-off remains.
  if (spinType == NONE) spinType = s.kind;
}

void Skater::SpinRight() {
  // In the air OllieBtnUp() would not start a new jump, so the preset would only disturb the
  // running one.
  if (in(State(), {St::OLLIE, St::AIR, St::RUNJUMP, St::COFFINJUMP})) return;
  spinType = RIGHT;
  spinForceSide = spin_force;
  OllieBtnUp();
}

void Skater::SpinBack() {
  if (in(State(), {St::OLLIE, St::AIR, St::RUNJUMP, St::COFFINJUMP})) return;
  spinType = BACK;
  // A negative flip rate turns backwards, as in the BACK sector of the stick.
  spinForceFlip = -spin_force;
  OllieBtnUp();
}

void Skater::SpinBackRight() {
  if (in(State(), {St::OLLIE, St::AIR, St::RUNJUMP, St::COFFINJUMP})) return;
  spinType = BACKRIGHT;
  spinForceSide = spin_force;
  spinForceFlip = -spin_force;
  OllieBtnUp();
}

// One step in the air: rotates the body by the current rates, reports the turned degrees to the
// score, measures the distance to what lies ahead and starts the landing when it is near. dis is
// the height from the ground probe, used unless a probe here finds a surface.
void Skater::onAirRotation(float dis) {
  if (!skst || !Tra || !Rigi) return;
  if (State() == St::RANDING) return;
  const float dt = eng::Time::fixedDeltaTime();
  const bool lying = State() == St::COFFINJUMP;
  // Taken before the rotations, so that flip and spin of one step share the same centre.
  const Vec3 pivot = GetCenterOfBodyPosition();
  auto flip = [&] {
    // A nollie turned the body half round before the axis was stored, so the axis points the other
    // way; the sign change keeps the flip's direction in the world.
    float a = spinForceFlip * dt * (IsNollie ? -1.f : 1.f);
    Tra->rotateAround(pivot, axisAirRight, a);
  };
  auto spin = [&] {
    float a = spinForceSide * dt;
    Tra->rotateAround(pivot, Tra->up(), a);
    // The heading follows the spin, or the first ground probe after landing would turn the board
    // back.
    yy += a;
  };
  switch (spinType) {
    case FRONTRIGHT: case FRONTLEFT: case BACKRIGHT: case BACKLEFT:
      // A lying skater may spin but not flip.
      if (lying) break;
      flip();
      spin();
      if (score) {
        score->SetSpin(spinForceSide * dt, false);
        score->SetSpin(spinForceFlip * dt, true);
      }
      if (spinForceSide > 0) spinForceSide += -0.5f * spinForceSide * dt;
      if (spinForceFlip < 0) spinForceFlip += -0.5f * spinForceFlip * dt;
      break;
    case RIGHT: case LEFT:
      spin();
      if (score) score->SetSpin(spinForceSide * dt, false);
      // The spin fades in proportion to its rate, whatever its sign: 300 is down to about 182
      // after a second. Below 10 it stays constant.
      if (std::fabs(spinForceSide) > 10) spinForceSide += -0.5f * spinForceSide * dt;
      break;
    case FRONT: case BACK:
      if (lying) break;
      flip();
      if (score) score->SetSpin(spinForceFlip * dt, true);
      if (std::fabs(spinForceFlip) > 10) spinForceFlip += -0.5f * spinForceFlip * dt;
      break;
    case NONE: break;
  }
  DisHigh = dis;

  const Vec3 vel = Rigi->velocity();
  const float speed = eng::magnitude(vel);
  const Vec3 vdir = eng::normalizedOrZero(vel);
  eng::RaycastHit hit;
  // Something that is not a surface (a grind volume, a warp, another skater) in the way
  // of a probe counts neither as ground nor as open air.
  if (spinType > LEFT) {
    // This probe points straight down in the world, whatever way the board faces. A surface within
    // 1.2 runs the fall check, and only if the ray meets nothing does the second one look along
    // the flight path.
    if (CenterOfBalance && ray(CenterOfBalance->position(), -eng::kUp, hit, 1.2f)) {
      if (isAirSurfaceTag(hit.tag())) {
        TouchBalance();
        DisHigh = hit.distance;
      }
    } else if (UnderOfBalance && speed > 0 && ray(UnderOfBalance->position(), vdir, hit, 8) &&
               isAirSurfaceTag(hit.tag())) {
      DisHigh = hit.distance;
    }
  } else if (UnderOfBalance) {
    // A skater without speed has no flight direction to probe, so it is treated as having nothing
    // ahead.
    if (!(speed > 0 && ray(UnderOfBalance->position(), vdir, hit, 8))) {
      // Nothing ahead: straighten up slowly.
      if (speed > 1 && vdir.y < 0.98f && DisHigh > 0.1f) Tra->setRotation(eng::slerp(Tra->rotation(), yawRotation(), 0.02f));
    } else if (isAirSurfaceTag(hit.tag())) {
      // The blend is 0.2 divided by the distance: 0.1 at 2 units, 0.5 at 0.4, and full from 0.2
      // down. A steep face met in a steep dive is left out, so the body does not tip over towards
      // it.
      DisHigh = hit.distance;
      // Line up with the surface the skater flies into, the more the closer it is.
      if ((vdir.y > -0.2f || hit.normal.y > 0.4f) && DisHigh > 0.1f)
        Tra->setRotation(eng::slerp(Tra->rotation(), surfaceRotation(hit.normal), std::min(1.f, 0.2f / DisHigh)));
    }
  }
  // Within about 11 degrees of straight up the small sideways drift is removed, so the skater
  // rises along a wall and comes down where it left.
  if (speed > 1 && vdir.y > 0.98f && vdir.y < 1) Rigi->setVelocity(Vec3(0, vel.y, 0));
  // The landing starts slightly above the surface. This is reached on many steps in a row, so
  // Randing() has to sort out repeats.
  if (DisHigh < 0.4f) Randing();
}

// ------------------------------------------------------------------ landing

void Skater::Randing() {
  if (!skst || !Rigi) return;
  // Already landed or fallen: there is no jump left to end.
  if (in(State(), {St::RANDING, St::RUNRANDING, St::FALLOVER})) return;
  // Just after take-off the ground is still close; a body rising faster than 3 m/s is leaving, not
  // landing.
  if (Rigi->velocity().y > 3) return;
  // The state changes only in putScore(), two delays of 0.03 seconds later. Until then these names
  // mark the landing as under way, or each step would start it again.
  if (isInvoking("scoreEndTrick") || isInvoking("putScore")) return;
  // Keeps the hardest fall: -6 replaces -4, but not the other way round.
  if (Rigi->velocity().y < skst->VelRandY) skst->VelRandY = Rigi->velocity().y;
  DisHigh = 0;
  spinType = NONE;
  // The rates and the stick must not carry over into the next jump.
  spinForceSide = spinForceFlip = 0;
  TimeOllieBtn = 0;
  VecOllie = eng::Vec2(0);
  Rigi->setAngularVelocity(Vec3(0));
  if (grind) grind->StopSparks();
  invoke("scoreEndTrick", 0.03f, [this] { scoreEndTrick(); });
  if (IsNollie) {
    // Undoes the half turn and mirroring that Ollie() gave the nollie.
    SwitchStance();
    IsNollie = false;
  }
  if (ActRanding) ActRanding();
}

void Skater::scoreEndTrick() {
  if (grind && grind->grindType != SkaterGrind::NONE) return;  // the trick goes on into the grind
  // The next trick is shown only after a jump that scored, and only for the player.
  if (!IsAi && score && score->CurrentScore > 0) {
    TrickInfo* next = State() == St::COFFINJUMP ? DB::instance().dbTrick.GetTrickInfo(999)
                                                 : DB::instance().dbTrick.GetTrickNextNext();
    skaterlinks::hudSetTrickNext(skeui, next);
  }
  // The trick is closed before putScore() reads its result.
  if (score) score->EndTrick();
  invoke("putScore", 0.03f, [this] { putScore(); });
}

void Skater::putScore() {
  if (!skst) return;
  bool onFoot = skrun && skrun->OnRun;
  // Only here does the landing become a state. RandingEnd() or RunRandingEnd() leaves it when the
  // clip ends.
  skst->ToState(onFoot ? St::RUNRANDING : St::RANDING);
  bool smooth = false;
  if (score) {
    score->PutScore();
    // Copied before Reset(), because the landing sound is chosen after it.
    smooth = score->IsSmooth;
    if (!IsAi) skaterlinks::hudPutScore(skeui, score->IsSmooth, score->CurrentBonus, score->CurrentScore);
    score->Reset();
  }
  if (smooth) SoundPut("randingForward", 0.2f);
  else if (onFoot) SoundPut("rand", 0.8f);
  else SoundPut("randing", 1);
}

// Called from the centre trigger and from the air update. It acts only if the body is tipped over
// and a surface lies just below.
void Skater::TouchBalance() {
  if (!Tra || !skst || !Rigi || !CenterOfBalance) return;
  Vec3 e = Tra->eulerAngles();
  // With angles from 0 to 360 this means more than 60 degrees from level to either side: 90 and
  // 270 count, 330 does not.
  auto tilted = [](float a) { return (a > 60 && a < 180) || (a > 180 && a < 300); };
  if (!tilted(e.x) && !tilted(e.z)) return;
  eng::RaycastHit hit;
  if (!ray(CenterOfBalance->position(), -eng::kUp, hit, 0.8f)) return;
  if (State() == St::OLLIE) {
    // The jump fails: the board came down on its side.
    Tra->setRotation(surfaceRotation(hit.normal));
    // Ends the jump without scoring: the rotation, charge and stick are cleared as in a landing,
    // and the running score is dropped.
    skst->ToState(St::FALLOVER);
    spinForceSide = spinForceFlip = 0;
    TimeOllieBtn = 0;
    VecOllie = eng::Vec2(0);
    if (grind) grind->StopSparks();
    if (!IsAi) skaterlinks::hudRemoveScore(skeui);
    if (score) score->Reset();
  } else {
    // Frees a body that sank into a surface.
    Tra->setPosition(Tra->position() + (Tra->up() + eng::kUp) / 4.f);
  }
}

// ------------------------------------------------------------------ trick demonstration

void Skater::ShowTrick(const std::string& name, bool isn) {
  // Shows a trick by name without button or score: crouch, wait, jump. A jump or grind that is
  // running is not interrupted.
  if (!skst || in(State(), {St::OLLIE, St::GRIND})) return;
  skst->TrickName = name;
  IsNollie = isn;
  skst->ToState(St::CROUCH);
  invoke("ShowTrickOllie", isn ? 0.4f : 0.3f, [this] { ShowTrickOllie(); });
}

void Skater::ShowTrickOllie() {
  if (!skst || !Rigi || !Tra) return;
  // The same turn and mirroring as in Ollie(); the landing reverses it through IsNollie.
  if (IsNollie) {
    yy += 180;
    Tra->rotate(eng::kUp, 180, eng::Space::World);
    Vec3 s = Tra->localScale();
    s.x = (s.x != 1) ? 1.f : -1.f;
    Tra->setLocalScale(s);
  }
  skst->ToState(St::OLLIE);
  SoundPut("ollie", 0.5f);
  // A fixed force, so a shown jump does not depend on charge or speed.
  Rigi->addForce(eng::kUp * 17000.f);
}

void Skater::ShowTrickGrind(const std::string& name) {
  if (!skst || in(State(), {St::OLLIE, St::GRIND})) return;
  skst->TrickName = "Ollie";
  skst->GrindName = name;
  skst->ToState(St::CROUCH);
  invoke("ShowTrickGrindOllie", 0.3f, [this] { ShowTrickGrindOllie(); });
}

void Skater::ShowTrickGrindOllie() {
  if (!skst || !Rigi) return;
  skst->ToState(St::OLLIE);
  Rigi->addForce(eng::kUp * 15000.f);
  invoke("ShowGrind", 0.15f, [this] { ShowGrind(); });
}

void Skater::ShowGrind() {
  if (!skst || !Rigi) return;
  skst->ToState(St::GRIND);
  Rigi->setVelocity(Vec3(0));
  // There is no rail under a shown grind, so the body hangs in place with gravity off. EndGrind()
  // has to turn it on again.
  Rigi->setUseGravity(false);
  invoke("EndGrind", 1, [this] { EndGrind(); });
}

void Skater::EndGrind() {
  if (!skst || !Rigi) return;
  Rigi->setUseGravity(true);
  skst->ToState(State() == St::COFFIN ? St::COFFINJUMP : St::OLLIE);
  Rigi->addForce(eng::kUp * 10000.f);
}

// ------------------------------------------------------------------ lifecycle

void Skater::StartSkater() {
  DB& db = DB::instance();
  bool listed = std::find(db.Skaters.begin(), db.Skaters.end(), this) != db.Skaters.end();
  // Runs once for a skater in the list; a set skedi marks it as started.
  if (!listed || skedi) return;

  eng::Transform& t = transform();
  Vec3 p = t.position();
  Vec3 toOrigin(-p.x, 0, -p.z);
  // At the park's centre there is no direction to face, and normalizing a zero vector would give
  // no usable rotation.
  if (eng::magnitude(toOrigin) > 1e-4f) {
    t.setRotation(eng::lookRotation(glm::normalize(toOrigin), eng::kUp));
    // Without this the first ground probe would turn the skater back to its old heading.
    yy = t.eulerAngles().y;
  }

  skedi = gameObject()->getComponent<SkaterEdit>();
  if (!skedi) skedi = gameObject()->addComponent<SkaterEdit>();
  skedi->SetSkater(this);

  skst = gameObject()->getComponentInChildren<SkaterState>(true);
  if (skst) skst->Init();

  if (IsAi) {
    // SetMySkater() calls StartSkater() only while skedi is unset, so with it set above the two do
    // not call each other endlessly. The AI starts afterwards, when Init() has filled the
    // pointers.
    SetMySkater();
    skai = gameObject()->getComponent<SkaterAI>();
    if (skai) skai->Init(this);
  }
  if (db.gameMode == DB::GameMode::BATTLE) battleManager = skaterlinks::findBattleManager();
}

void Skater::SetMySkater() {
  // Makes this skater one that is simulated here: starts it if needed, fetches its parts, and
  // switches on its colliders, body and components.
  IsOtherPeer = false;
  if (!skedi) StartSkater();
  // Has to come before the lines below, which use the pointers it sets.
  Init();

  auto enableAll = [](eng::GameObject* go) {
    if (!go) return;
    go->setActive(true);
    for (auto* c : go->getComponents<eng::Collider>()) c->setEnabled(true);
  };
  if (eng::Transform* g = transform().find("penetrateGuard")) enableAll(g->gameObject());
  if (UnderOfBalance) enableAll(UnderOfBalance->gameObject());
  if (CenterOfBalance) enableAll(CenterOfBalance->gameObject());
  for (auto* c : gameObject()->getComponents<eng::Collider>()) c->setEnabled(true);
  if (Rigi) {
    Rigi->setKinematic(false);
    Rigi->setUseGravity(true);
  }
  if (grind) grind->setEnabled(true);
  if (score) score->setEnabled(true);
  setEnabled(true);

  DB& db = DB::instance();
  // Begins with the number of listed skaters as the rank text.
  SetTxmRank(static_cast<int>(db.Skaters.size()));
  // What follows is the player's own account data, which a bot does not have.
  if (IsAi) return;

  UserName = db.UserID;
  UserClass = DB::GetClass(db.CurrentRankHistory);
  if (txmName) {
    txmName->text = db.UserDisplayName;
    txmName->gameObject()->setActive(false);
  }
  if (txmRank) txmRank->gameObject()->setActive(false);
  if (skedi) skedi->SetAllTex(db.Textures);
  UserWear = db.StrWear;
  if (db.gameMode != DB::GameMode::BATTLE) skaterlinks::setSelector(uiController);
}

namespace {
// Searches depth first, testing a child before its own subtree; the starting transform is not
// tested. Gives null if the name is not found.
eng::Transform* findDeep(eng::Transform& t, const std::string& name) {
  for (eng::Transform* c : t.children()) {
    if (c->gameObject()->name == name) return c;
    if (eng::Transform* r = findDeep(*c, name)) return r;
  }
  return nullptr;
}
}  // namespace

// Collects the components and named parts the other methods rely on. It may run more than once;
// the labels and the state object are looked up only while unset.
void Skater::Init() {
  Tra = &transform();
  Rigi = gameObject()->getComponent<eng::RigidBody>();
  grind = gameObject()->getComponent<SkaterGrind>();
  if (grind) grind->Init();
  score = gameObject()->getComponent<SkaterScore>();
  if (score) score->Init();
  skrun = gameObject()->getComponent<SkaterRun>();
  if (skrun) skrun->Init();
  eventReceiver = gameObject()->getComponentInChildren<EventReceiver>(true);
  if (eng::GameObject* attach = eng::GameObject::find("Attach")) sound = attach->getComponent<GameSound>();
  CenterOfBalance = findDeep(*Tra, "CenterOfBalance");
  UnderOfBalance = findDeep(*Tra, "UnderOfBalance");
  if (!txmRank)
    if (eng::Transform* r = findDeep(*Tra, "txmRank")) txmRank = r->gameObject()->getComponent<eng::TextMesh>();
  if (!txmName)
    if (eng::Transform* n = findDeep(*Tra, "txmName")) txmName = n->gameObject()->getComponent<eng::TextMesh>();
  if (!skst) {
    skst = gameObject()->getComponentInChildren<SkaterState>(true);
    if (skst) skst->Init();
  }
  // Last, because it needs the event receiver found above.
  SetReceiver();
}

void Skater::SetData(CameraController* cc, UIController* uic, UISkate* uis) {
  cameraController = cc;
  uiController = uic;
  skeui = uis;
  skaterlinks::hudInit(uis, this);
}

void Skater::SetUic(UIController* uic) { uiController = uic; }

void Skater::SetTxmRank(int rank) {
  if (txmRank) txmRank->text = std::to_string(rank);
}

void Skater::SetReceiver() {
  // Routes the clip events to this skater. Setting them again just replaces the callbacks, so the
  // menu hooks can repeat the call.
  if (!eventReceiver) return;
  eventReceiver->actPushKick = [this] { PushKick(); };
  eventReceiver->actRandingEnd = [this] { RandingEnd(); };
  eventReceiver->actRunRandingEnd = [this] { RunRandingEnd(); };
  eventReceiver->actFallOverEnd = [this] { FallOverEnd(); };
  eventReceiver->actCoffinEnd = [this] { CoffinEnd(); };
}

void Skater::RandingEnd() {
  // If the skater has already crouched again or left the ground, the late end of the landing clip
  // must not pull it back to IDLE.
  if (!skst || in(State(), {St::AIR, St::CROUCH})) return;
  if (IsAi || cameraMode() != CamSkate || DB::instance().CurrentSta != 0) {
    skst->ToState(St::IDLE, true);
  } else {
    // The player rides on with no stamina left.
    cntTired = 0;
    skst->ToState(St::TIRED, true);
    skaterlinks::showSkateUI(uiController, false);
  }
}

void Skater::RunRandingEnd() {
  if (skst) skst->ToState(St::RUNWAIT);
}

void Skater::FallOverEnd() {
  if (Rigi) Rigi->setVelocity(Vec3(0));
  DisHigh = 0;
  if (skst) skst->ToState(St::IDLE);
}

void Skater::CoffinEnd() {
  if (skst) skst->ToState(St::IDLE);
}

// ------------------------------------------------------------------ stamina

namespace {
// Components of a time span as the usual date libraries report them: each part is
// truncated toward zero, so an overdue span has negative parts.
int spanMinutes(int64_t ms) { return static_cast<int>((ms / 60000) % 60); }
// 65000 ms is 1 minute and 5 seconds; -1500 ms gives -1 second.
int spanSeconds(int64_t ms) { return static_cast<int>((ms / 1000) % 60); }
}  // namespace

// Handles recovery in the menu and use while riding. False tells fixedUpdate() to end the step,
// which keeps the skater out of the simulation in the menu.
bool Skater::staminaStep() {
  DB& db = DB::instance();
  // Without a UI, or in battle, stamina neither recovers nor runs down.
  if (!uiController || db.gameMode == DB::GameMode::BATTLE) return true;
  const int mode = cameraMode();
  if (skaterlinks::isMenu(uiController)) {
    // The clock is looked at only on every 51st call: 50 calls count up, the next one checks.
    if (cntCheckSpan >= 50) {
      cntCheckSpan = 0;
      staTime = db.StartRecover;
      int64_t left = staTime + DB::MinuteMs - eng::Clock::nowMs();
      // Due with less than one second left, because the parts are truncated: 900 ms reads as 0
      // seconds. An overdue span has parts of zero or less and passes too.
      if (spanMinutes(left) < 1 && spanSeconds(left) < 1) {
        db.FluctStamina(1);
        skaterlinks::resetHeaderInfo();
      }
    } else {
      ++cntCheckSpan;
    }
    return false;
  }
  if (mode != CamGacha) {
    if (cntCheckSpan >= 50) {
      cntCheckSpan = 0;
      staTime = db.StartRecover;
      // The span is 6 seconds and the test passes with less than one left, so it is met once more
      // than 5 seconds have gone by since StartRecover.
      int64_t left = staTime + 6000 - eng::Clock::nowMs();
      if (spanSeconds(left) < 1) {
        db.consumStamina();
        consumptionStaminaOnePark += 1;
        // Each tenth use of stamina in a park turns the points and extra score into a reward; the
        // count then starts over.
        if (consumptionStaminaOnePark >= 10) {
          if (score) {
            // Only up to 10000 counts; a huge total must not overflow the conversion.
            int sum = static_cast<int>(std::clamp(score->SumExScore, -1e9f, 1e9f));
            int ex = db.AddEx(score->Points, sum);
            skaterlinks::hudPutAddEx(skeui, ex, score->Points, sum);
          }
          consumptionStaminaOnePark = 0;
        }
      }
    } else {
      ++cntCheckSpan;
    }
  } else if (Tra) {
    // Riding behind the gacha screen wraps around.
    Vec3 p = Tra->position();
    bool moved = false;
    if (std::fabs(p.x) > 400) { p.x = -p.x; moved = true; }
    if (std::fabs(p.z) > 400) { p.z = -p.z; moved = true; }
    if (moved) Tra->setPosition(p);
  }
  return true;
}

void Skater::tiredStep() {
  if (!Rigi) return;
  // Lets the skater roll out before stopping: 5 m/s needs about 82 steps to fall below 1. The
  // limit of 100 steps ends the roll of a faster one.
  if (Speed() > 1 && cntTired < 100) {
    Rigi->setVelocity(Rigi->velocity() / 1.02f);
    ++cntTired;
    return;
  }
  Rigi->setVelocity(Vec3(0));
  // This runs on each step while the state is TIRED, so an open dialog or menu must hold back
  // another one.
  if (skaterlinks::isDialogActive() || skaterlinks::isMenu(uiController)) return;
  DB& db = DB::instance();
  const bool ja = db.Lang == "ja";
  // Recovery costs 5, so it is offered only to a player who has at least that much.
  if (db.GetTotalX() > 4) {
    // Runs when the payment has gone through, possibly well after this step. Leaving TIRED is what
    // stops the dialog from coming back.
    auto onPaid = [this] {
      DB& d = DB::instance();
      if (skst) skst->ToState(St::IDLE);
      d.FluctStamina(100);
      skaterlinks::showHeader(false);
      skaterlinks::showSkateUI(uiController, true);
      skaterlinks::putDialogOk(d.Lang == "ja" ? "スタミナを回復しました" : "Stamina recovered.", nullptr);
    };
    auto onFailed = [this] {
      DB& d = DB::instance();
      skaterlinks::putDialogOk(d.Lang == "ja" ? "通信に失敗しました\nメニューに戻ります" : "Failed to data connection.",
                               [this] { ToMenu(); });
    };
    // Yes starts the payment with the two callbacks above; No goes to the menu, as a failed
    // payment does after its message.
    skaterlinks::putDialogYesNo(
        ja ? "スタミナが切れました。\nX5消費して回復しますか？" : "Out of stamina.\nRecover it for X 5?",
        [onPaid, onFailed] { DB::instance().PayX(5, true, onPaid, onFailed); }, [this] { ToMenu(); });
    skaterlinks::showHeader(true);
  } else {
    skaterlinks::putDialogOk(ja ? "スタミナが切れました\nメニューに戻ります" : "Out of stamina.\nBack to the menu.", [this] { ToMenu(); });
  }
}

// ------------------------------------------------------------------ menu hooks

void Skater::ToMenu() {
  if (Rigi) Rigi->setVelocity(Vec3(0));
  skaterlinks::openMenu(uiController);
  if (skst) skst->ToState(St::POSE);
}

void Skater::MenuToSkate() {
  // The very first state of a new skater is not held back by the fade gate (its fade
  // timer starts at 0), or the player would stand without a clip until the first input.
  if (skst) skst->ToState(St::IDLE, skst->state == St::DEFAULT);
  SetReceiver();
}

void Skater::IdleOnMenu() {
  if (skst) skst->ToState(St::IDLE);
  // Turns the skater for this menu view without touching yy; PoseOnMenu(true) takes the same 40
  // degrees back.
  transform().rotate(eng::kUp, 40, eng::Space::World);
  SetReceiver();
}

void Skater::PoseOnMenu(bool returnRot) {
  if (returnRot) transform().rotate(eng::kUp, -40, eng::Space::World);
  if (skst) skst->ToState(St::POSE);
  SetReceiver();
}

void Skater::Coffin(bool isStart) {
  // Lies down or gets up again. Started in the air it becomes the lying jump, so the air update
  // goes on until the landing.
  if (!skst) return;
  if (!isStart) skst->ToState(St::COFFINRETURN);
  else skst->ToState(in(State(), {St::OLLIE, St::AIR}) ? St::COFFINJUMP : St::COFFIN);
}

void Skater::ToEntry() {
  Host::Call(Host::kShowAD);
  if (Rigi) {
    // The old motion must not carry on from the new place.
    Rigi->setVelocity(Vec3(0));
    Rigi->setAngularVelocity(Vec3(0));
  }
  eng::Transform& t = transform();
  t.setPosition(DB::instance().GetRandomPosition());
  Vec3 p = t.position();
  Vec3 toOrigin(-p.x, 0, -p.z);
  if (eng::magnitude(toOrigin) > 1e-4f) t.setRotation(eng::lookRotation(glm::normalize(toOrigin), eng::kUp));
}

void Skater::ChangePark() {
  // Points and stamina use are counted per park, so both start from zero.
  if (score) score->Points = 0;
  consumptionStaminaOnePark = 0;
  if (skrun) skrun->InitStepPlate();
  transform().setPosition(DB::instance().GetRandomPosition());
  // The skater appears above the ground, so it starts in the air and lands by the normal way.
  if (skst) skst->ToState(St::AIR);
}

bool Skater::PutBackIfLost() {
  Vec3 p = transform().position();
  // Comparisons with NaN are false, so the limits alone would miss a broken position; the finite
  // test has to be there as well.
  bool lost = !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.y < LostBelowY ||
              std::abs(p.x) > ParkHalfSize || std::abs(p.z) > ParkHalfSize;
  if (!lost) return false;
  eng::Log::debug("Skater: " + gameObject()->name + " left the park; putting it back");
  if (Rigi) {
    Rigi->setVelocity(Vec3(0));
    Rigi->setAngularVelocity(Vec3(0));
  }
  // A runner goes back to riding, since the drop is handled as a board in the air.
  if (skrun && skrun->OnRun) skrun->InitStepPlate();
  // Dropped from the height a park change drops from, above the nearest spot inside the
  // park; no random draw, so a put-back leaves the rest of a seeded run as it was.
  const float lim = ParkHalfSize - 10;
  // Keeps 10 units from the edge: with a half size of 100, 130 becomes 90. A coordinate that is
  // not finite becomes 0.
  auto inside = [lim](float v) { return std::isfinite(v) ? std::clamp(v, -lim, lim) : 0.f; };
  transform().setPosition(Vec3(inside(p.x), 8, inside(p.z)));
  if (skst) skst->ToState(St::AIR);
  // Otherwise the sudden stop would look like a crash into a wall on the next step.
  PreVel = Vec3(0);
  return true;
}

void Skater::prepareBattle() {
  eng::Log::debug("prepareBattle()");
  // Only the player's own skater reports to the battle manager, or it would be told once per
  // skater.
  if (!IsAi && !IsOtherPeer) skaterlinks::battlePrepare(battleManager);
}

void Skater::startBattle() {
  eng::Log::debug("startBattle()");
  if (!IsAi && !IsOtherPeer) skaterlinks::battleStart(battleManager);
}

// ------------------------------------------------------------------ warps

void Skater::Warp(const Vec3& position) { transform().setPosition(position); }

void Skater::SeekAndWarp(const Vec3& from) {
  const std::vector<Vec3>& list = DB::instance().WarpPositions;
  // With fewer than two warps there is nowhere to go, so the skater is thrown up instead.
  if (list.size() < 2) {
    if (Rigi) Rigi->addForce(Vec3(0, 30000, 0));
    return;
  }
  // The entry is found by exact comparison, so from has to be the very value in the list. An
  // unknown position leads to the first warp.
  int idx = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == from) {
      idx = static_cast<int>(i);
      break;
    }
  int target = idx < 0 ? 0 : DB::GetWarpPartner(idx);
  if (target >= static_cast<int>(list.size())) {
    // The last of an odd number of warps has no partner: it throws the skater up.
    if (Rigi) Rigi->addForce(Vec3(0, 30000, 0));
    return;
  }
  Warp(list[target]);
}
