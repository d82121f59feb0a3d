// Turns a run of tricks into points: a count opens with the first trick of a run (a jump
// or a grind), gathers base points, spin, distance, entry speed and height range, and
// closes at the next landing on the ground with the bonus. Grinds keep the count open.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

class Skater;
class TrickInfo;

class SkaterScore : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  float TotalScoreBattle = 0;
  int Points = 0;            // scored landings plus 4 per grind trick
  float SumExScore = 0;      // every closed count of the scene
  float CurrentScore = 0;    // base points of the open count; the final points once closed
  float CurrentBonus = 0;    // multiplier of the last closed count
  bool IsSmooth = false;
  eng::Vec3 posCountStart{0};
  float highAir = 0, lowAir = 0;  // metres
  float entrySpeed = 0;      // m/s
  float spin = 0;            // weighted degrees
  bool onCount = false;
  int cntGrind = 0;
  float setAddScore = 0;
  bool OnBattle = false;

  void Init();
  void SetTrick(TrickInfo* trickInfo);
  void SetSpin(float s, bool vert);
  void EndTrick();
  void PutScore();
  void Reset();
  void StartAttackBattle();
  void EndAttack();

  // Base-point factor of a bot's class letter.
  static float ClassRatio(const std::string& cls);

  void update() override;

 private:
  bool silent() const;  // a bot outside a battle scores nothing
  float height() const;
};
