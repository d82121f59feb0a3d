// The capsule trigger in front of the body: stops the skater at the walls of park objects.
#pragma once

#include <string>

#include "engine/object.h"

class Skater;

class PenetrateGuard : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  // How often the guard stopped the skater, and the name of the object it stopped at
  // last (riding tests tell a stop at a wall from a skater held by a ramp with them).
  int stops = 0;
  std::string stoppedAt;

  void onTriggerEnter(eng::Collider& other) override { guard(other); }
  void onTriggerStay(eng::Collider& other) override { guard(other); }

 private:
  void guard(eng::Collider& other);
};
