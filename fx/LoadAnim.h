// Copies the animation clips of a template's player into this object's player.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"

class LoadAnim : public eng::Behaviour {
 public:
  bool isGenerate = false;
  eng::GameObject* exampleObj = nullptr;
  std::vector<std::string> m_States;  // the clip names of this object's player

  void update() override;
};
