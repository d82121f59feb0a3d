// Running on foot: while on, the skater's physics step hands over to RunUpdate. Run mode
// also shows the park's step plates (objects tagged "RunPlate").
#pragma once

#include <vector>

#include "engine/object.h"

class Skater;

class SkaterRun : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  bool OnRun = false;
  std::vector<eng::GameObject*> plates;
  float runSpeed = 10;  // m/s
  bool onAir = false;

  void Init();
  void InitStepPlate();
  void activateRunPlate(bool isa);
  void RunStart();
  void RunEnd();
  void RunUpdate();
};
