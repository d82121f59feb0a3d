/*
 * Turns a chain of tricks into one score. The first SetTrick opens the count and records where it
 * began; later tricks, spins and the height range add to it. EndTrick judges the landing, PutScore
 * multiplies the sum by the bonus and books it, and Reset clears the chain for the next one.
 * PutScore relies on EndTrick having run before it.
 */
#include "skater/SkaterScore.h"

#include <cmath>

#include "data/DB.h"
#include "engine/physics.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterLinks.h"
#include "skater/SkaterState.h"

void SkaterScore::Init() { skater = gameObject()->getComponent<Skater>(); }

// A bot outside a battle scores nothing; the scoring methods return early on this.
bool SkaterScore::silent() const { return skater && skater->IsAi && !OnBattle; }

float SkaterScore::height() const { return transform().position().y; }

float SkaterScore::ClassRatio(const std::string& cls) {
  if (cls == "F") return 1;
  if (cls == "E") return 1.4f;
  if (cls == "D") return 2.2f;
  if (cls == "C") return 3;
  if (cls == "B") return 3.8f;
  if (cls == "A") return 4.5f;
  if (cls == "S") return 5;
  return 0.8f;
}

void SkaterScore::SetTrick(TrickInfo* trickInfo) {
  if (!trickInfo || silent()) return;
  // Start point, entry speed and heights are taken once per chain, so the bonus measures the whole
  // chain and not its last trick.
  if (!onCount) {
    onCount = true;
    posCountStart = transform().position();
    entrySpeed = skater ? skater->Speed() : 0.f;
    highAir = lowAir = height();
  }
  float pts;
  if (skater && skater->IsAi) {
    std::string cls = skater->skai ? skater->skai->botInfo.Class : std::string();
    // A bot's trick is scaled by its class: 100 points in class B count 380.
    pts = trickInfo->Score * ClassRatio(cls);
  } else {
    pts = static_cast<float>(DB::instance().dbTrick.GetScore(trickInfo->ID));
  }
  if (trickInfo->Type == TrickInfo::TrickType::GRIND) {
    // Repeated grinds in a chain pay less each time: 120 points give 120, then 60, then 40.
    pts /= static_cast<float>(cntGrind + 1);
    cntGrind += 1;
    Points += 4;
  }
  setAddScore = pts;
  CurrentScore += pts;
}

void SkaterScore::SetSpin(float s, bool vert) {
  if (silent()) return;
  float a = std::fabs(s);
  // The threshold is compared with the weighted sum before this spin is added. From 0, a vertical
  // 400 adds 600; the next 100 is past 540 and adds 300.
  if (vert) spin += spin > 540 ? 3 * a : 1.5f * a;
  else spin += spin > 720 ? 2 * a : a;
}

void SkaterScore::update() {
  if (!onCount) return;
  float h = height();
  highAir = std::max(highAir, h);
  lowAir = std::min(lowAir, h);
}

void SkaterScore::EndTrick() {
  // The limit of -0.15 means moving at least about 9 degrees below the horizontal.
  if (silent() || !onCount || !skater || !skater->Rigi) return;
  // Touched down on a down-slope or a ramp.
  IsSmooth = eng::normalizedOrZero(skater->Rigi->velocity()).y < -0.15f;
}

void SkaterScore::PutScore() {
  if (!skater) return;
  if (skater->grind && skater->grind->grindType != SkaterGrind::NONE) return;
  if (skater->State() == SkaterState::FALLOVER) return;
  if (silent()) return;

  const eng::Vec3 pos = transform().position();
  // Each term is 1 when nothing was gained, and subtracting 3 below keeps the neutral bonus at 1.
  // Entry speed 10, distance 20, height 2 and spin 500 give 1.5 + 1.1 + 1.4 + 1.1 - 3 = 2.1.
  const float speedTerm = entrySpeed / 20 + 1;
  const float distTerm = glm::distance(posCountStart, pos) / 200 + 1;
  const float heightTerm = (highAir - lowAir) / 5 + 1;
  const float spinTerm = spin / 5000 + 1;

  // A smooth landing must still hold now: moving downwards and facing within 20 degrees of the
  // travel direction.
  if (IsSmooth && skater->Rigi) {
    eng::Vec3 vdir = eng::normalizedOrZero(skater->Rigi->velocity());
    float ang = eng::angleBetween(transform().forward(), skater->Rigi->velocity());
    IsSmooth = vdir.y < -0.15f && ang <= 20;
  }
  CurrentBonus = spinTerm + distTerm + speedTerm + heightTerm - 3;
  if (IsSmooth) {
    // Smoothness counts twice: 100 points at bonus 2.1 become 120 × 2.2 = 264 instead of 210.
    CurrentScore *= 1.2f;
    CurrentBonus += 0.1f;
  }
  Points += 1;
  // The score is multiplied in place, so Reset must come before the next chain or the bonus would
  // apply again.
  CurrentScore *= CurrentBonus;
  SumExScore += CurrentScore;
  if (OnBattle) {
    TotalScoreBattle += CurrentScore;
    skaterlinks::battleReList(skater->battleManager ? skater->battleManager : skaterlinks::findBattleManager());
  }
}

void SkaterScore::Reset() {
  onCount = false;
  CurrentScore = 0;
  cntGrind = 0;
  spin = 0;
  posCountStart = transform().position();
  entrySpeed = skater ? skater->Speed() : 0.f;
  highAir = lowAir = height();
}

void SkaterScore::StartAttackBattle() {
  TotalScoreBattle = 0;
  OnBattle = true;
}

void SkaterScore::EndAttack() {
  // The battle total is kept, so it can still be read until the next battle starts.
  OnBattle = false;
  Reset();
}
