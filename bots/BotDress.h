// Dresses a bot through its appearance driver. The driver's one-change operations
// (body, skin colour, head, top, pants, body variant) are used where it has them; a
// driver without them gets the same choice as a wear table at the end, so the choice
// is never lost and the bot's draws stay the same either way.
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
  bool applied_ = false;  // the driver took the changes one by one
};
