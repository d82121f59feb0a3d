// One foot-area trigger: sets its area while a collider is inside.
#pragma once

#include "engine/object.h"
#include "skater/SkaterFootColliders.h"

class FootCol : public eng::Behaviour {
 public:
  SkaterFootColliders* sfc = nullptr;
  SkaterFootColliders::FootArea footArea = SkaterFootColliders::CENTER;

  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
};
