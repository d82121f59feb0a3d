// A park warp's trigger: sends a skater to its paired warp, or through the park's list of
// unpaired warps, with a cool-down so the arrival does not send it back.
#pragma once

#include "engine/object.h"

class Skater;

class WarpCol : public eng::Behaviour {
 public:
  eng::Transform* ToWarp = nullptr;  // the paired warp, or none
  eng::GameObject* currentSkaterGo = nullptr;
  Skater* currentSkater = nullptr;

  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

 private:
  Skater* lookUp(eng::Collider& other);
};
