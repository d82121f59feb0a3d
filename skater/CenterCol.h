// The trigger at the centre of balance: any contact runs the fall check.
#pragma once

#include "engine/object.h"

class Skater;

class CenterCol : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  void onTriggerEnter(eng::Collider& other) override;
};
