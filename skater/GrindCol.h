// The contact volume of a grindable part (rail, box edge, coping). Its line runs along
// the part's local forward axis. Sits on the part's trigger collider.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "skater/SkaterGrind.h"

class Skater;

class GrindCol : public eng::Behaviour {
 public:
  SkaterGrind::GrindType type = SkaterGrind::RAIL;
  eng::GameObject* currentSkaterGo = nullptr;
  Skater* currentSkater = nullptr;
  eng::Vec3 dir{0};     // Euler degrees of the line
  bool grindable = false;
  bool isSlope = false;

  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerStay(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;

 private:
  Skater* lookUp(eng::Collider& other);
  void tryEntry(eng::Collider& other);
};
