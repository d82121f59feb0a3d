// The skater's motion state machine: refuses changes the situation does not allow and
// maps every state to a body clip, cross-fading between them. The riding code asks for a
// state with ToState and reads `state` back; it never plays a clip itself.
// Sits on the animated body model, beside its eng::AnimationPlayer.
#pragma once

#include <string>

#include "engine/object.h"

namespace eng {
class AnimationPlayer;
}
class Skater;

class SkaterState : public eng::Behaviour {
 public:
  enum State : int {
    DEFAULT = 0, IDLE = 1, PUSH = 2, TURNRIGHT = 3, TURNLEFT = 4, AIR = 5, BRAKE = 6,
    CROUCH = 7, OLLIE = 8, RANDING = 9, GRIND = 10, FALLOVER = 11, RUN = 12, RUNWAIT = 13,
    RUNTURNRIGHT = 14, RUNTURNLEFT = 15, RUNRANDING = 16, RUNJUMP = 17, RUNEND = 18,
    POSE = 19, COFFIN = 20, COFFINJUMP = 21, COFFINRETURN = 22, TIRED = 23
  };

  State state = DEFAULT;
  Skater* Sk = nullptr;
  eng::AnimationPlayer* Anm = nullptr;
  float timeFade = 0;           // seconds left of the last cross-fade; rests just below -0.1
  std::string nextCurrentClip;  // the clip last started
  float rotX = 0;               // scratch: pitch folded into +-180, degrees
  std::string TrickName = "Ollie";
  std::string GrindName = "Grind";
  float VelRandY = 0;           // hardest vertical speed seen at this touchdown, m/s

  void Init();
  void ToState(State s, bool isForced = false);
  void ToDefault();
  float GetClipTime() const;
  void StopForCapture(bool isStop);

  void update() override;

  static const char* Name(State s);

 private:
  bool passesGate(State s) const;
  void toCrossFade(const std::string& name, float t);
  void restart(const std::string& name);
  float foldedPitch() const;
  bool onWall() const;
  float speed() const;
};
