/*
 * Turns a requested state into a checked transition, a body clip and, for some states, a sound.
 * ToState drops a request for the current state, asks passesGate unless forced, picks the clip
 * from speed, pitch, height and roll, and stores the new state last. toCrossFade records the clip
 * and its fade time; passesGate holds certain states back until update has counted that time down,
 * so the gate depends on update running. update also changes the idle posture and moves a run from
 * its start clip to Running. Init has to come first: without Sk no state change is made.
 */
#include "skater/SkaterState.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterRun.h"

using S = SkaterState::State;

namespace {
bool in(S s, std::initializer_list<S> set) {
  for (S x : set)
    if (x == s) return true;
  return false;
}
}  // namespace

const char* SkaterState::Name(State s) {
  static const char* names[] = {"DEFAULT", "IDLE", "PUSH", "TURNRIGHT", "TURNLEFT", "AIR", "BRAKE", "CROUCH",
                                "OLLIE", "RANDING", "GRIND", "FALLOVER", "RUN", "RUNWAIT", "RUNTURNRIGHT",
                                "RUNTURNLEFT", "RUNRANDING", "RUNJUMP", "RUNEND", "POSE", "COFFIN",
                                "COFFINJUMP", "COFFINRETURN", "TIRED"};
  // The table follows the enum's order, so a new state needs its name at the same index and a
  // higher bound here.
  int i = static_cast<int>(s);
  return (i >= 0 && i <= 23) ? names[i] : "?";
}

void SkaterState::Init() {
  Sk = gameObject()->getComponentInParent<Skater>();
  Anm = gameObject()->getComponent<eng::AnimationPlayer>();
  if (!Anm) Anm = gameObject()->getComponentInChildren<eng::AnimationPlayer>(true);
}

float SkaterState::speed() const {
  return (Sk && Sk->Rigi) ? eng::magnitude(Sk->Rigi->velocity()) : 0.f;
}

// Folds a pitch above 180 to its distance from level: 350 gives 10, the same as a true 10, so both
// slope directions count alike. A small negative angle passes unchanged, which is why the callers
// take the absolute value.
float SkaterState::foldedPitch() const {
  if (!Sk) return 0;
  float x = Sk->transform().localEulerAngles().x;
  if (x > 180) x = 360 - x;
  if (x < -180) x = x + 360;
  return x;
}

// True when the roll is within one degree of 90 or 270, on either side.
bool SkaterState::onWall() const {
  if (!Sk) return false;
  float z = Sk->transform().eulerAngles().z;
  return (z > 89 && z < 91) || (z > 269 && z < 271);
}

bool SkaterState::passesGate(State s) const {
  const S cur = state;
  // Turns, and a landing out of an ollie, skip the rules by current state but still face the
  // height and fade rules.
  bool toHeightRules = false;
  if (s == PUSH || s == BRAKE) {
    if (in(cur, {CROUCH, OLLIE, RANDING, RUNEND})) return false;
  } else if (s == TURNRIGHT) {
    if (!in(cur, {IDLE, PUSH, TURNLEFT, BRAKE})) return false;
    toHeightRules = true;
  } else if (s == TURNLEFT) {
    if (!in(cur, {IDLE, PUSH, TURNRIGHT, BRAKE})) return false;
    toHeightRules = true;
  } else if (s == RANDING) {
    if (!in(cur, {AIR, OLLIE, RUNJUMP, COFFINJUMP})) return false;
    if (cur == OLLIE) toHeightRules = true;
  }

  if (!toHeightRules) {
    if (cur == COFFINJUMP) {
      if (!in(s, {RANDING, GRIND, COFFIN, COFFINRETURN})) return false;
    } else if (cur == COFFIN) {
      if (!in(s, {RANDING, GRIND, COFFINJUMP, COFFINRETURN})) return false;
    } else if (cur == GRIND) {
      // A grind lets only these three through, so a fall off a rail has to be requested with
      // isForced.
      if (!in(s, {IDLE, AIR, OLLIE})) return false;
    } else if (s == RUN) {
      bool onFoot = Sk && Sk->skrun && Sk->skrun->OnRun;
      if (!in(cur, {IDLE, PUSH, TURNRIGHT, TURNLEFT}) && !onFoot) return false;
    }
  }

  float dis = Sk ? Sk->DisHigh : 0.f;
  // More than 0.1 up, states that need the ground, such as IDLE, PUSH or the turns, are refused.
  if (dis > 0.1f &&
      !in(s, {AIR, OLLIE, RANDING, GRIND, FALLOVER, RUNRANDING, RUNJUMP, COFFINJUMP, COFFINRETURN}))
    return false;
  // The wait outlasts the fade by 0.1 s: after a 0.2 s fade into PUSH, an unforced AIR is refused
  // for about 0.3 s.
  if (timeFade > -0.1f && !in(s, {CROUCH, OLLIE, RANDING, GRIND, FALLOVER, RUN, RUNRANDING, RUNJUMP, RUNEND,
                                  POSE, COFFIN, COFFINRETURN}))
    return false;
  return true;
}

void SkaterState::restart(const std::string& name) {
  if (Anm) Anm->setNormalizedTime(name, 0);
}

void SkaterState::toCrossFade(const std::string& name, float t) {
  // A hard cut leaves timeFade alone, so it neither starts a wait nor ends one already running.
  if (t == 0) {
    if (Anm) {
      Anm->setNormalizedTime(name, 0);
      Anm->play(name);
    }
    nextCurrentClip = name;
    return;
  }
  timeFade = t;
  if (Anm) Anm->crossFade(name, t);
  if (Sk && !Sk->IsOtherPeer && Sk->Rigi) {
    // prev refers to the member itself, so it must be compared before nextCurrentClip is
    // overwritten below.
    const std::string& prev = nextCurrentClip;
    bool rises = ((prev == "IdleLow" || prev == "IdleMiddle") && name == "IdleHigh") ||
                 (prev == "IdleLow" && name == "IdleMiddle");
    // Standing up out of a low posture pumps a little speed into a slow ride.
    if (rises && speed() < 12) Sk->Rigi->setVelocity(Sk->Rigi->velocity() * 1.3f);
  }
  nextCurrentClip = name;
}

void SkaterState::ToState(State s, bool isForced) {
  // Holds for forced calls too: asking for the current state neither restarts its clip nor repeats
  // its sound.
  if (s == state) return;
  if (!Sk || !Sk->Rigi) return;
  if (!isForced && !passesGate(s)) return;

  const float spd = speed();
  // The speed plus additions for posture; a higher sum gives a lower stance. 4 m/s at 15 degrees
  // of pitch makes 9, hence IdleMiddle; 0.5 above the ground adds 12, hence IdleLow at any speed.
  float a = spd;
  rotX = foldedPitch();
  if (std::fabs(rotX) > 10) a += 5;
  if (Sk->DisHigh > 0.4f || state == RUNEND) a += 12;
  if (onWall()) a += 12;

  if (state == GRIND && s != OLLIE) Sk->SoundPut("railto", 0.01f);

  State next = s;
  switch (s) {
    case DEFAULT: break;
    case IDLE: toCrossFade(a < 5 ? "IdleHigh" : (a < 12 ? "IdleMiddle" : "IdleLow"), 0.2f); break;
    case PUSH: restart("Push"); toCrossFade("Push", 0.2f); break;
    case TURNRIGHT: toCrossFade(a >= 12 ? "TurnLowRight" : "TurnRight", 0.2f); break;
    case TURNLEFT: toCrossFade(a >= 12 ? "TurnLowLeft" : "TurnLeft", 0.2f); break;
    case AIR: toCrossFade("Air", 0.1f); break;
    case BRAKE:
      if (spd < 5) {
        toCrossFade("BrakeTail", 0.2f);
        if (spd > 1) Sk->SoundPut("brake", 0.3f);
      } else {
        toCrossFade("BrakeSlide", 0.2f);
        Sk->SoundPut("brake", 0.7f);
      }
      break;
    case CROUCH: toCrossFade(Sk->IsNollie ? "CrouchNollie" : "Crouch", 0.2f); break;
    case OLLIE: toCrossFade(TrickName, 0); break;
    case RANDING:
      // A skater in a coffin state stays in COFFIN on touchdown, and no new clip is started.
      if (state == COFFIN || state == COFFINJUMP) {
        next = COFFIN;
      } else {
        // A touchdown at -9 m/s plays Rand, one at -5 RandShort. The value is cleared afterwards
        // so that it cannot colour the next landing.
        toCrossFade(VelRandY < -8 ? "Rand" : "RandShort", 0);
      }
      VelRandY = 0;
      break;
    case GRIND: {
      if (state == COFFIN || state == COFFINJUMP) {
        next = COFFIN;
      } else {
        bool localPlayer = !Sk->IsAi && !Sk->IsOtherPeer;
        // Only the local player under the trick camera gets a blend into the grind; the others cut
        // to it.
        float fade = (localPlayer && Sk->cameraMode() == Skater::CamTabTrick) ? 0.2f : 0.f;
        toCrossFade(GrindName, fade);
      }
      int gt = Sk->grind ? static_cast<int>(Sk->grind->grindType) : 0;
      if (gt == SkaterGrind::PIPE) {
        if (spd > 4.5f) Sk->SoundPut("slide", 0.5f);
        else Sk->SoundPut("noslide", 1);
      } else if (gt == SkaterGrind::EDGE) {
        Sk->SoundPut("edge", 1);
      } else {
        Sk->SoundPut("rail", 1);
      }
      break;
    }
    case FALLOVER: toCrossFade("FallOver", 0); Sk->SoundPut("fallover", 1); break;
    case RUN:
      // OnRun is read as it stands now: a run that is not yet under way begins with RunStart, and
      // update takes it on to Running.
      if (!(Sk->skrun && Sk->skrun->OnRun)) toCrossFade("RunStart", 0);
      else toCrossFade("Running2", 0.2f);
      Sk->SoundPut("run", 0.05f);
      break;
    case RUNWAIT: toCrossFade("RunWait", 0.2f); Sk->SoundStop(); break;
    case RUNTURNRIGHT: toCrossFade("RunTurnRight", 0.1f); Sk->SoundStop(); break;
    case RUNTURNLEFT: toCrossFade("RunTurnLeft", 0.1f); Sk->SoundStop(); break;
    case RUNRANDING: restart("RunRand"); toCrossFade("RunRand", 0.2f); break;
    case RUNJUMP: toCrossFade("RunJump", 0); Sk->SoundStop(); break;
    case RUNEND: toCrossFade("RunEnd", 0); Sk->SoundStop(); break;
    case POSE: toCrossFade("Pose", 0); break;
    case COFFIN: restart("Coffin"); toCrossFade("Coffin", 0.1f); break;
    case COFFINJUMP: toCrossFade("Coffin", 0.1f); break;
    case COFFINRETURN: restart("CoffinReturn"); toCrossFade("CoffinReturn", 0.1f); break;
    case TIRED: toCrossFade("PoseTired", 0.1f); break;
  }
  // Stored last because the cases above still compare with the state being left.
  state = next;
}

void SkaterState::ToDefault() {
  // Other states, such as AIR or CROUCH, are left alone. The request is unforced, so height or a
  // running fade can still refuse it.
  if (!in(state, {PUSH, TURNRIGHT, TURNLEFT, BRAKE, GRIND, RUNWAIT, RUNEND})) return;
  if (Sk && (Sk->IsAi || Sk->cameraMode() != Skater::CamGacha)) ToState(IDLE, false);
}

float SkaterState::GetClipTime() const {
  if (!Anm || nextCurrentClip.empty()) return 0;
  return Anm->normalizedTime(nextCurrentClip);
}

void SkaterState::StopForCapture(bool isStop) {
  if (!Anm) return;
  Anm->setNormalizedTime("Pose", 0);
  Anm->setSpeed("Pose", isStop ? 0.f : 1.f);
}

void SkaterState::update() {
  if (timeFade > -0.1f) timeFade -= eng::Time::deltaTime();
  if (!Sk) return;

  // Re-picks the idle clip as speed and slope change, but only after the last fade has run out, so
  // blends do not interrupt each other. From 12 m/s on, away from walls, the clip stays as it is.
  // A change to a higher posture goes through the speed gain in toCrossFade: slowing to 4 m/s on
  // the flat moves IdleMiddle to IdleHigh and raises the speed to 5.2.
  if (state == IDLE && timeFade <= -0.1f) {
    const float spd = speed();
    const std::string& c = nextCurrentClip;
    if (onWall()) {
      if (c != "IdleLow") toCrossFade("IdleLow", 0.1f);
    } else if (std::fabs(foldedPitch()) > 10 || Sk->DisHigh > 0.4f) {
      if (spd < 5 && (c == "IdleHigh" || c == "IdleLow")) toCrossFade("IdleMiddle", 0.2f);
      else if (spd >= 5 && spd < 12 && (c == "IdleHigh" || c == "IdleMiddle")) toCrossFade("IdleLow", 0.2f);
    } else {
      if (spd < 5 && (c == "IdleMiddle" || c == "IdleLow")) toCrossFade("IdleHigh", 0.2f);
      else if (spd >= 5 && spd < 12 && (c == "IdleHigh" || c == "IdleLow")) toCrossFade("IdleMiddle", 0.2f);
    }
  }

  if (state == RUN && Anm && Anm->isPlaying("RunStart") && Anm->normalizedTime("RunStart") > 0.9f)
    toCrossFade("Running", 0);
}
