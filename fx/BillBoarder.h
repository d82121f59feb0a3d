// A label over a skater (name or rank plate) that faces the main camera and grows with
// the distance, vanishing beyond 60 units.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

class BillBoarder : public eng::Behaviour {
 public:
  bool IsScale = true;        // grow with the distance to the camera
  bool IsRankNumber = false;  // the rank plate sits higher than the name
  eng::Vec3 basePos{0};
  float scaleByDis = 1;
  eng::Transform* tra = nullptr;

  // The scale for a distance to the camera: 0 beyond 60 units.
  static float ScaleForDistance(float d);

  void start() override;
  void lateUpdate() override;
  // One frame of the behaviour (lateUpdate runs it, after the camera has moved).
  void Face();
};
