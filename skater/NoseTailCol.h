// A board end's trigger ("colNose", "colTail"): counts as touching for about a second
// after it last met a grind volume. Used to tell nose and tail grinds apart.
#pragma once

#include "engine/object.h"

class NoseTailCol : public eng::Behaviour {
 public:
  bool IsTouched = false;
  float cnt = 0;  // seconds

  void onTriggerEnter(eng::Collider& other) override;
  void update() override;
};
