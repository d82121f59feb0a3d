// Relays the body clips' animation events to the skater. Sits on the animated model and
// binds itself to the model's eng::AnimationPlayer by event name.
#pragma once

#include <functional>

#include "engine/object.h"

namespace eng {
class AnimationPlayer;
}

class EventReceiver : public eng::Behaviour {
 public:
  std::function<void()> actImpact;  // one-shot
  std::function<void()> actPushKick;
  std::function<void()> actRandingEnd;
  std::function<void()> actFallOverEnd;
  std::function<void()> actRunEnd;
  std::function<void()> actRunRandingEnd;
  std::function<void()> actCoffinEnd;

  void PushKick() { if (actPushKick) actPushKick(); }
  void RandingEnd() { if (actRandingEnd) actRandingEnd(); }
  void FallOverEnd() { if (actFallOverEnd) actFallOverEnd(); }
  void RunEnd() { if (actRunEnd) actRunEnd(); }
  void RunRandingEnd() { if (actRunRandingEnd) actRunRandingEnd(); }
  void CoffinEnd() { if (actCoffinEnd) actCoffinEnd(); }
  void impact();

  // Binds every event name of the clips to the methods above.
  void bindTo(eng::AnimationPlayer& anm);
};
