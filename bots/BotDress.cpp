/*
 * Writes each choice into a wear-code record and then passes it to the appearance driver, if there
 * is one. The driver's own table is refilled from the record only in Flush, so a dressing has to
 * end with DesideBody or Flush.
 */
#include "bots/BotDress.h"

#include "skater/SkaterEdit.h"

namespace {
enum Slot { Persons = 0, TexHeads, TexTops, TexTopsInner, TexPants, TexShoes, TexDecks, ColorPerson, ColorBousi,
            ColorHair, ColorOuter, ColorInner, ColorPants };
}  // namespace

BotDress::BotDress(SkaterEdit* edit) : edit_(edit) {}

void BotDress::ChangePersons(int n) {
  record[Persons] = n;
  if (edit_) edit_->ChangePersons(n, "keep");
}
void BotDress::ChangeColorPersons(int n) {
  record[ColorPerson] = n;
  if (edit_) edit_->ChangeColorPersons(n);
}
void BotDress::ChangeHeads(int n) {
  record[TexHeads] = n;
  if (edit_) edit_->ChangeHeads(n);
}
// The slot depends on the head already recorded, so ChangeHeads has to come first.
void BotDress::ChangeColorHeads(int n) {
  // Hair colour for the hair styles 0-5, headwear colour for the caps and hats.
  record[record[TexHeads] < 6 ? ColorHair : ColorBousi] = n;
  if (edit_) edit_->ChangeColorHeads(n);
}
void BotDress::ChangeTops(int n) {
  record[TexTops] = n;
  // A top above 6 leaves the inner slot alone: 3 and then 8 records 8 with 3 still inside.
  if (n <= 6) record[TexTopsInner] = n;
  if (edit_) edit_->ChangeTops(n);
}
void BotDress::ChangeColorTops(int n) {
  record[record[TexTops] <= 6 ? ColorInner : ColorOuter] = n;
  if (edit_) edit_->ChangeColorTops(n);
}
void BotDress::ChangePants(int n) {
  record[TexPants] = n;
  if (edit_) edit_->ChangePants(n);
}
void BotDress::DesideBody() {
  if (edit_) edit_->DesideBody();
  Flush();
}

void BotDress::Flush() {
  if (edit_) edit_->textures = WearCode::ToTable(record);
}
