// Keeps a grinding skater on the line: snapping onto the part, choosing the grind trick,
// the entry speed change, sparks, stalling and hopping off, dropping over a coping, and
// flying off the end of the part.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace eng {
class ParticleEmitter;
}
class Skater;
class TrickInfo;
class NoseTailCol;

class SkaterGrind : public eng::Behaviour {
 public:
  enum GrindType : int { NONE = 0, EDGE = 1, PIPE = 2, RAIL = 3, BOOST = 4 };

  Skater* skater = nullptr;
  GrindType grindType = NONE;
  TrickInfo* currentTrick = nullptr;
  NoseTailCol* noseCol = nullptr;
  NoseTailCol* tailCol = nullptr;
  eng::Vec3 sideDir{1, 0, 0};   // horizontal unit vector across the line
  float railSlowTime = 0;       // seconds stalled on the line
  float railRot = 0;            // degrees
  float againstSpeed = 0;       // m/s across the line
  float tendGrindZ = 0;         // roll held on a coping, degrees
  float timeNoGrind = 0;        // seconds; no grind while positive
  float timeBufRailExit = 0;    // seconds; 1 when the skater leaves a part
  float timeBufAccelRail = 0;   // seconds; the entry speed change waits for <= 0
  eng::ParticleEmitter* sparks[3] = {nullptr, nullptr, nullptr};  // small, medium, large

  void Init();
  bool IsGrind(float rail_rot, GrindType newtype);
  void SetRailContactPoint(const eng::Vec3& point, GrindType newtype);
  void OnRail(GrindType type);
  void ExitRail(GrindType type);
  void OnGrind();
  void StopSparks();

  void update() override;
};
