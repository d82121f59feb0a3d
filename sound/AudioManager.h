// Keeps the object that carries it alive across scene loads.
#pragma once

#include "engine/object.h"

class AudioManager : public eng::Behaviour {
 public:
  void start() override;
};
