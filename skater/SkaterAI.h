// A bot's driver. For now it only holds the bot's identity; choosing targets and
// steering come with the bots.
#pragma once

#include "data/BotInfo.h"
#include "engine/object.h"

class Skater;

class SkaterAI : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  BotInfo botInfo;  // Class sets the bot's score ratio

  void Init(Skater* s) { skater = s; }
  // Runs first in the skater's physics step; writes the stick and presses the button.
  virtual void AiStep() {}
};
