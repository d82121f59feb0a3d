// The skater's appearance driver. Thin for now: it knows its skater, the two avatar
// attach points and the wear table it was last given; dressing comes with the avatars.
#pragma once

#include "appearance/WearCode.h"
#include "engine/object.h"

class Skater;

class SkaterEdit : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  eng::GameObject* avMan = nullptr;    // "attachAvaterMan"
  eng::GameObject* avWomen = nullptr;  // "attachAvaterWomen"
  WearCode::Table textures;            // the wear table last applied

  void SetSkater(Skater* s);
  void SetAllTex(const WearCode::Table& texs) { textures = texs; }
};
