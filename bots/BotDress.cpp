#include "bots/BotDress.h"

#include <string>

#include "skater/SkaterEdit.h"

namespace {

enum Slot { Persons = 0, TexHeads, TexTops, TexTopsInner, TexPants, TexShoes, TexDecks, ColorPerson, ColorBousi,
            ColorHair, ColorOuter, ColorInner, ColorPants };

// Each helper calls the driver's operation when it has one; false when it has none.
template <class E>
bool persons(E* e, int n) {
  if constexpr (requires(E& x) { x.ChangePersons(n, std::string("keep")); }) {
    e->ChangePersons(n, "keep");
    return true;
  }
  return false;
}
#define BOT_DRESS_ONE(fn)                                  \
  template <class E>                                       \
  bool fn(E* e, int n) {                                   \
    if constexpr (requires(E& x) { x.Change##fn(n); }) {   \
      e->Change##fn(n);                                    \
      return true;                                         \
    }                                                      \
    return false;                                          \
  }
BOT_DRESS_ONE(ColorPersons)
BOT_DRESS_ONE(Heads)
BOT_DRESS_ONE(ColorHeads)
BOT_DRESS_ONE(Tops)
BOT_DRESS_ONE(ColorTops)
BOT_DRESS_ONE(Pants)
#undef BOT_DRESS_ONE
template <class E>
bool deside(E* e) {
  if constexpr (requires(E& x) { x.DesideBody(); }) {
    e->DesideBody();
    return true;
  }
  return false;
}

}  // namespace

BotDress::BotDress(SkaterEdit* edit) : edit_(edit) {}

void BotDress::ChangePersons(int n) {
  record[Persons] = n;
  if (edit_) applied_ |= persons(edit_, n);
}
void BotDress::ChangeColorPersons(int n) {
  record[ColorPerson] = n;
  if (edit_) applied_ |= ColorPersons(edit_, n);
}
void BotDress::ChangeHeads(int n) {
  record[TexHeads] = n;
  if (edit_) applied_ |= Heads(edit_, n);
}
void BotDress::ChangeColorHeads(int n) {
  // Hair colour for the hair styles 0-5, headwear colour for the caps and hats.
  record[record[TexHeads] < 6 ? ColorHair : ColorBousi] = n;
  if (edit_) applied_ |= ColorHeads(edit_, n);
}
void BotDress::ChangeTops(int n) {
  record[TexTops] = n;
  if (n <= 6) record[TexTopsInner] = n;
  if (edit_) applied_ |= Tops(edit_, n);
}
void BotDress::ChangeColorTops(int n) {
  record[record[TexTops] <= 6 ? ColorInner : ColorOuter] = n;
  if (edit_) applied_ |= ColorTops(edit_, n);
}
void BotDress::ChangePants(int n) {
  record[TexPants] = n;
  if (edit_) applied_ |= Pants(edit_, n);
}
void BotDress::DesideBody() {
  if (!edit_) return;
  deside(edit_);
  Flush();
}

void BotDress::Flush() {
  if (edit_ && !applied_) edit_->SetAllTex(WearCode::ToTable(record));
}
