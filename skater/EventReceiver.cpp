/*
 * Connects clip event names to the receiver's methods, which pass an event on only if its callback
 * is set.
 */
#include "skater/EventReceiver.h"

#include "content/SkaterClips.h"
#include "engine/animation.h"

void EventReceiver::impact() {
  if (!actImpact) return;
  // Moved out and cleared before the call, so the callback can set a new actImpact.
  auto fn = std::move(actImpact);
  actImpact = nullptr;
  fn();
}

void EventReceiver::bindTo(eng::AnimationPlayer& anm) {
  anm.bind(content::kEventPushKick, [this] { PushKick(); });
  anm.bind(content::kEventRandingEnd, [this] { RandingEnd(); });
  anm.bind(content::kEventFallOverEnd, [this] { FallOverEnd(); });
  anm.bind(content::kEventRunEnd, [this] { RunEnd(); });
  anm.bind(content::kEventRunRandingEnd, [this] { RunRandingEnd(); });
  anm.bind(content::kEventCoffinEnd, [this] { CoffinEnd(); });
  anm.bind(content::kEventImpact, [this] { impact(); });
}
