// Dresses a bot through its appearance driver, one change at a time, and keeps the
// choice in wear-code order so the driver can tell what the bot wears (its `textures`).
#pragma once

#include <string>

#include "appearance/WearCode.h"

class SkaterEdit;

class BotDress {
 public:
  explicit BotDress(SkaterEdit* edit);
  // The choice so far, in wear-code order.
  WearCode::Record record = WearCode::DefaultRecord();

  void ChangePersons(int n);  // with the "keep" variant
  void ChangeColorPersons(int n);
  void ChangeHeads(int n);
  void ChangeColorHeads(int n);
  void ChangeTops(int n);
  void ChangeColorTops(int n);
  void ChangePants(int n);
  // Ends the dressing: the body variant that fits the clothes.
  void DesideBody();
  // Ends a dressing without the variant choice.
  void Flush();

 private:
  SkaterEdit* edit_;
};
