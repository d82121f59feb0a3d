// The trigger under the board: a touchdown check on entry and every eleventh stay report.
#pragma once

#include "engine/object.h"

class Skater;

class UnderCol : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  int frameSpan = 0;

  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerStay(eng::Collider& other) override;

 private:
  void check(eng::Collider& other);
};
