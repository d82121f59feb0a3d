// A cursor that fades between alpha 0.01 and 0.8, 0.01 per frame.
#pragma once

#include "engine/object.h"

namespace eng { struct Material; }

class BlinkCursor : public eng::Behaviour {
 public:
  eng::Material* myMat = nullptr;  // the first material of the object's mesh
  float alp = 0;
  bool isup = false;

  void start() override;
  void update() override;
};

// Spins its object at 100 degrees per second about the vertical axis.
class Rotate : public eng::Behaviour {
 public:
  eng::Vec3 angle{0};  // Euler angles, degrees

  void start() override;
  void update() override;
};
