// The capsule trigger in front of the body: stops the skater at the walls of park objects.
#pragma once

#include "engine/object.h"

class Skater;

class PenetrateGuard : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  void onTriggerEnter(eng::Collider& other) override { guard(other); }
  void onTriggerStay(eng::Collider& other) override { guard(other); }

 private:
  void guard(eng::Collider& other);
};
