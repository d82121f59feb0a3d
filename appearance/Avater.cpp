/*
 * Turns the clothing values of one body into model and picture names and swaps the worn parts to
 * match. A Change method first brings its value into range, then replacePart compares the model
 * name with the remembered one, and a swap is followed by painting the new model. The worn parts
 * live in SKINS, reached through the SkaterEdit; without it the values still change but no model
 * is replaced. Record lays the values out in wear-code order, IsChangeFace compares them with the
 * table in DB, and ReserveTextures commits them there.
 */
#include "appearance/Avater.h"

#include <algorithm>

#include "appearance/SkaterEdit.h"
#include "appearance/Skins.h"
#include "content/Clothing.h"
#include "content/ClothingParts.h"
#include "data/DB.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace appearance {

// With the range 0..9, a 12 comes back as 9 and a -1 as 0, each with a warning; a value inside the
// range passes without one.
int checked(int v, int lo, int hi, const char* what) {
  if (v >= lo && v <= hi) return v;
  int c = std::clamp(v, lo, hi);
  eng::Log::warning(std::string("Avater: ") + what + " " + std::to_string(v) + " does not exist; using " +
                    std::to_string(c));
  return c;
}

// The picture is fetched once and shared by all pieces. Pieces that are gone, have no renderer or
// have no material k are skipped, so callers need not know how a model is built.
void setTexture(content::SkinnedPart* part, int k, const std::string& path) {
  if (!part) return;
  std::shared_ptr<eng::Texture> tex = content::clothingTexture(path);
  // A missing picture is only logged. The loop still runs, so the materials then hold the path and
  // a null texture.
  if (!tex) eng::Log::warning("Avater: no picture \"" + path + "\"");
  for (eng::GameObject* piece : part->pieces) {
    if (!piece || piece->isDestroyed()) continue;
    auto* r = piece->getComponent<eng::MeshRenderer>();
    if (!r || k < 0 || size_t(k) >= r->materials.size()) continue;
    r->materials[size_t(k)].texturePath = path;
    r->materials[size_t(k)].texture = tex;
    // White, so that a tint the material had before does not colour the picture.
    r->materials[size_t(k)].color = {1, 1, 1, 1};
  }
}

}  // namespace appearance

using appearance::checked;
using appearance::setTexture;

namespace {
constexpr int kItems = 9;    // items and colours 0..9
constexpr int kColours = 9;
}  // namespace

// These lists have ten entries each, which is why items and colours are held to 0..9 before they
// are used as an index.
Avater::Avater()
    : headsTextureNamesMan(content::parts::headsTextureNamesMan()),
      headsTextureNamesWomen(content::parts::headsTextureNamesWomen()),
      topsTextureNames(content::parts::topsTextureNames()),
      decksTextureNames(content::parts::decksTextureNames()),
      shoesTextureNames(content::parts::shoesTextureNames()),
      colorNames(content::parts::colorNames()) {}

// Values set beforehand are kept. Otherwise parts are created under this object, and the
// SkaterEdit is looked for on the parent, which may not have one.
void Avater::awake() {
  if (!skaterTr) skaterTr = &transform();
  if (!skedi)
    if (eng::Transform* p = transform().parent()) skedi = p->gameObject()->getComponent<SkaterEdit>();
}

// Null as long as no SkaterEdit is known, so callers have to test the result.
SKINS* Avater::skins() const { return skedi ? skedi->GetSkins() : nullptr; }

// ------------------------------------------------------------------ names

bool Avater::TopsSForm(int head) const {
  // The two bodies have different lists: head item 2 gives the "s" form for the woman but not for
  // the man. Headwear, items 6 and up, gives false for both.
  if (numThisPerson == 1) return head == 2 || head == 3 || head == 4 || head == 5;
  return head == 0 || head == 1 || head == 4 || head == 5;
}

// Only cap and knit items carry a variant: the man's item 7 with capType 1 is "head_m7_tp1", his
// item 2 is "head_m2", and item 9 has no suffix either.
std::string Avater::HeadModelName() const {
  std::string n = "head_" + g() + std::to_string(numCurrentTexHeads);
  if (numCurrentTexHeads == 6 || numCurrentTexHeads == 7) n += "_tp" + std::to_string(capType);
  if (numCurrentTexHeads == 8) n += "_tp" + std::to_string(knitType);
  return n;
}

std::string Avater::TopModelName() const {
  const int item = numCurrentTexTops;
  // Items 1 to 6 share model 1 and differ by picture. The man's item 4 with innerType 2 gives
  // "tops_m1_tp2"; his item 9 with outerType 2 and head 4 gives "tops_m9_tp2s"; item 0 is
  // "tops_m0" without a variant.
  const int m = (item >= 1 && item <= 6) ? 1 : item;
  std::string n = "tops_" + g() + std::to_string(m);
  if (m != 0) {
    const int variant = item <= 6 ? innerType : outerType;
    n += "_tp" + std::to_string(variant);
    if (item == 9 && variant == 2 && TopsSForm(numCurrentTexHeads)) n += "s";
  }
  return n;
}

std::string Avater::PantsModelName() const { return "pants_" + g() + std::to_string(numCurrentTexPants); }

std::string Avater::HairTextureName() const {
  // Under headwear the medium hair shows.
  const std::string& entry = numCurrentTexHeads < 6 ? heads()[size_t(numCurrentTexHeads)] : heads()[3];
  // Hair pictures end in the colour's number, as in "_c1", while headwear, tops and pants end in
  // an entry of colorNames.
  return "Texture/heads/" + entry + "_c" + std::to_string(hairColor);
}

std::string Avater::HeadwearTextureName() const {
  // Variant 2 of the knit cap has a picture name of its own, which is not in the lists.
  const std::string entry = (numCurrentTexHeads == 8 && knitType == 2) ? std::string("knitC") : heads()[size_t(numCurrentTexHeads)];
  return "Texture/heads/" + entry + colorNames[size_t(bousiColor)];
}

std::string Avater::TopTextureName() const {
  const int colour = numCurrentTexTops <= 6 ? innerColor : outerColor;
  return "Texture/tops/" + topsTextureNames[size_t(numCurrentTexTops)] + colorNames[size_t(colour)];
}

// InnerTexture is the last top picked from items 0 to 6, so it still names the layer underneath
// while an outer top, 7 to 9, is worn.
std::string Avater::InnerTextureName() const {
  return "Texture/tops/" + topsTextureNames[size_t(InnerTexture)] + colorNames[size_t(innerColor)];
}

std::string Avater::PantsTextureName() const { return "Texture/pants/pants" + colorNames[size_t(pantsColor)]; }
std::string Avater::ShoesTextureName() const { return "Texture/shoes/shoes" + shoesTextureNames[size_t(numCurrentTexShoes)]; }
std::string Avater::DeckTextureName() const { return "Texture/decks/deck_" + decksTextureNames[size_t(numCurrentTexDecks)]; }

// ------------------------------------------------------------------ parts

bool Avater::replacePart(content::SkinnedPart* SKINS::*slot, std::string& remembered, const std::string& wanted,
                         const char* child) {
  // The same name means the same model: going from top 2 to top 5 with innerType 0 gives
  // "tops_m1_tp0" both times, and nothing is rebuilt.
  if (wanted == remembered) return false;
  SKINS* sk = skins();
  if (!sk) return false;
  std::string name = wanted;
  if (!eng::Resources::hasTemplate("Prefab/chara/" + name)) {
    // Every value is checked before names are made, so this is art that went missing:
    // keep what is worn rather than show nothing.
    eng::Log::warning("Avater: no model \"Prefab/chara/" + name + "\"; keeping \"" + remembered + "\"");
    return false;
  }
  // The old part goes only now that a template for the new one is known to exist; removing it
  // earlier would leave the body bare when the art is missing.
  SKINS::RemovePart(sk->*slot);
  eng::GameObject* holder = eng::Resources::instantiate("Prefab/chara/" + name, skaterTr ? skaterTr : &transform());
  content::SkinnedPart* part = nullptr;
  // part stays null when the prefab has no child of that name or no SkinnedPart on it. The slot is
  // then empty, which setTexture accepts.
  if (holder)
    if (eng::Transform* c = holder->transform().find(child)) part = c->gameObject()->getComponent<content::SkinnedPart>();
  sk->*slot = part;
  sk->SetParts(part);
  // Clothing shows on the human bodies only.
  const bool shown = skedi && skedi->numCurrentPerson <= 1;
  if (part)
    for (eng::GameObject* piece : part->pieces)
      if (auto* r = piece->getComponent<eng::MeshRenderer>()) r->visible = shown;
  // Set only after a swap, so a name that failed above is tried again on the next call. The true
  // result tells the caller to paint, because the new model does not yet wear the chosen pictures.
  remembered = name;
  return true;
}

void Avater::texturesOfTop() {
  SKINS* sk = skins();
  if (!sk || !sk->Tops) return;
  setTexture(sk->Tops, 0, TopTextureName());
  // Only models with a second material show the layer underneath.
  if (sk->Tops->materialCount > 1) setTexture(sk->Tops, 1, InnerTextureName());
}

void Avater::ChangeHeads(int n) {
  n = checked(n, 0, kItems, "head item");
  // The hoodie with its hood up fits itself to the hair.
  if (numCurrentTexTops == 9 && outerType == 2 && TopsSForm(n) != TopsSForm(numCurrentTexHeads)) {
    // Stored before the swap because TopModelName reads it, but after the test above, which needs
    // the old item. When the man goes from head 2 to head 4, "tops_m9_tp2" becomes "tops_m9_tp2s".
    numCurrentTexHeads = n;
    if (replacePart(&SKINS::Tops, strCurrentPrefabTops, TopModelName(), "tops")) texturesOfTop();
  }
  numCurrentTexHeads = n;
  // Passing the colour already held changes no value and only paints the new model. It has to be
  // bousiColor from item 6 on, since ChangeColorHeads stores its argument there for those items.
  if (replacePart(&SKINS::Heads, strCurrentPrefabHeads, HeadModelName(), "hair"))
    ChangeColorHeads(numCurrentTexHeads >= 6 ? bousiColor : hairColor);
}

void Avater::ChangeColorHeads(int n) {
  n = checked(n, 0, kColours, "head colour");
  SKINS* sk = skins();
  if (numCurrentTexHeads < 6) {
    hairColor = n;
    if (sk) setTexture(sk->Heads, 0, HairTextureName());
    return;
  }
  bousiColor = n;
  if (!sk) return;
  // Hair first and headwear second, except the man's knit cap and hat.
  const bool hairFirst = numCurrentTexHeads <= 7 || numThisPerson == 1;
  // The hair is painted along with the headwear although its colour did not change, because this
  // method also dresses freshly swapped models.
  setTexture(sk->Heads, hairFirst ? 0 : 1, HairTextureName());
  setTexture(sk->Heads, hairFirst ? 1 : 0, HeadwearTextureName());
}

// Every item but 6 and 7 stores into knitType. Only item 8 has that value in its model name, so
// for the others it is just kept for later.
void Avater::ChangeTypeHeads(int n) {
  if (numCurrentTexHeads == 6 || numCurrentTexHeads == 7)
    capType = checked(n, 0, content::parts::kCapTypes - 1, "cap variant");
  else
    knitType = checked(n, 0, content::parts::kKnitTypes - 1, "knit cap variant");
  if (replacePart(&SKINS::Heads, strCurrentPrefabHeads, HeadModelName(), "hair"))
    ChangeColorHeads(numCurrentTexHeads >= 6 ? bousiColor : hairColor);
}

void Avater::ChangeTops(int n) {
  n = checked(n, 0, kItems, "top");
  numCurrentTexTops = n;
  // Not touched by items 7 to 9, so the top worn before stays as the layer underneath.
  if (n <= 6) InnerTexture = n;
  if (replacePart(&SKINS::Tops, strCurrentPrefabTops, TopModelName(), "tops")) {
    texturesOfTop();
  } else if (SKINS* sk = skins()) {
    // The plain tops share one model per variant: only the picture changes.
    setTexture(sk->Tops, 0, "Texture/tops/" + topsTextureNames[size_t(n)] + colorNames[size_t(innerColor)]);
  }
}

// A colour picked while an outer top is worn goes to outerColor. innerColor keeps its value, so
// the inner layer and a later return to a plain top keep their colour.
void Avater::ChangeColorTops(int n) {
  n = checked(n, 0, kColours, "top colour");
  if (numCurrentTexTops <= 6)
    innerColor = n;
  else
    outerColor = n;
  if (SKINS* sk = skins()) setTexture(sk->Tops, 0, TopTextureName());
}

// Both groups of tops share one variant range. Item 0 has no variant in its model name, so there
// only the value changes.
void Avater::ChangeTypeTops(int n) {
  n = checked(n, 0, content::parts::kTopTypes - 1, "top variant");
  if (numCurrentTexTops >= 7)
    outerType = n;
  else
    innerType = n;
  if (replacePart(&SKINS::Tops, strCurrentPrefabTops, TopModelName(), "tops")) texturesOfTop();
}

void Avater::ChangePants(int n) {
  numCurrentTexPants = checked(n, 0, content::parts::kPantsItems - 1, "pants");
  if (replacePart(&SKINS::Pants, strCurrentPrefabPants, PantsModelName(), "pants")) ChangeColorPants(pantsColor);
}

void Avater::ChangeColorPants(int n) {
  pantsColor = checked(n, 0, kColours, "pants colour");
  if (SKINS* sk = skins()) setTexture(sk->Pants, 0, PantsTextureName());
}

// Both pairs already exist and are handed in, so nothing is created here: items 0 to 4 use normal,
// 5 to 9 use thin, and the other pair is hidden. Either pointer may be null.
void Avater::ChangeShoes(int n, content::SkinnedPart* normal, content::SkinnedPart* thin) {
  numCurrentTexShoes = checked(n, 0, kItems, "shoes");
  const bool isThin = numCurrentTexShoes >= 5;
  SKINS* sk = skins();
  if (sk) sk->Shoes = isThin ? thin : normal;
  if (sk && sk->Shoes) setTexture(sk->Shoes, 0, ShoesTextureName());
  // Without a SkaterEdit the body counts as human.
  const bool human = !skedi || skedi->numCurrentPerson <= 1;
  auto show = [](content::SkinnedPart* p, bool on) {
    if (!p) return;
    for (eng::GameObject* piece : p->pieces)
      if (auto* r = piece->getComponent<eng::MeshRenderer>()) r->visible = on;
  };
  show(normal, !isThin);
  show(thin, isThin && human);
}

void Avater::ChangeDecks(int n) {
  numCurrentTexDecks = checked(n, 0, kItems, "deck");
  SKINS* sk = skins();
  if (!sk) return;
  sk->SetDecks();
  if (!sk->Decks) return;
  const std::string path = DeckTextureName();
  auto tex = content::clothingTexture(path);
  if (!tex) eng::Log::warning("Avater: no picture \"" + path + "\"");
  // Decks holds its materials itself instead of in pieces, so setTexture does not fit. Unlike that
  // function, this leaves the material's colour as it is.
  if (!sk->Decks->materials.empty()) {
    sk->Decks->materials[0].texturePath = path;
    sk->Decks->materials[0].texture = tex;
  }
}

// An empty name equals no model name, so the next ChangeHeads, ChangeTops and ChangePants build
// their models anew even when the item is the same.
void Avater::ResetPrefabName() {
  strCurrentPrefabHeads.clear();
  strCurrentPrefabTops.clear();
  strCurrentPrefabPants.clear();
}

// ------------------------------------------------------------------ reading

int Avater::GetMainColorHeads() const { return numCurrentTexHeads <= 5 ? hairColor : bousiColor; }
int Avater::GetMainColorTops() const { return numCurrentTexTops <= 6 ? innerColor : outerColor; }
// The 0 also covers items without variants: the hair items and item 9.
int Avater::GetCurrentTypeHeads() const {
  if (numCurrentTexHeads == 6 || numCurrentTexHeads == 7) return capType;
  if (numCurrentTexHeads == 8) return knitType;
  return 0;
}
int Avater::GetCurrentTypeTops() const { return numCurrentTexTops <= 6 ? innerType : outerType; }

// Positions carry the meaning: IsChangeFace and DB's SetTextures get the values by index, so
// entries must not be reordered.
WearCode::Record Avater::Record() const {
  WearCode::Record r{};
  // The SkaterEdit's person can go beyond the two human bodies; numThisPerson only knows man and
  // woman and is the fallback.
  r[0] = skedi ? skedi->numCurrentPerson : numThisPerson;
  r[1] = numCurrentTexHeads;
  r[2] = numCurrentTexTops;
  r[3] = InnerTexture;
  r[4] = numCurrentTexPants;
  r[5] = numCurrentTexShoes;
  r[6] = numCurrentTexDecks;
  r[7] = skedi ? skedi->GetMainColorPersons() : 2;
  r[8] = bousiColor;
  r[9] = hairColor;
  r[10] = outerColor;
  r[11] = innerColor;
  r[12] = pantsColor;
  r[13] = outerType;
  r[14] = innerType;
  r[15] = capType;
  r[16] = knitType;
  return r;
}

// numThisPerson comes along, so names made afterwards use the other avatar's body letter and hair
// list. The remembered model names stay, so the Change methods can still tell that the worn models
// differ.
void Avater::CopyClothes(const Avater& o) {
  numThisPerson = o.numThisPerson;
  numCurrentTexHeads = o.numCurrentTexHeads;
  numCurrentTexTops = o.numCurrentTexTops;
  numCurrentTexPants = o.numCurrentTexPants;
  numCurrentTexShoes = o.numCurrentTexShoes;
  numCurrentTexDecks = o.numCurrentTexDecks;
  InnerTexture = o.InnerTexture;
  bousiColor = o.bousiColor;
  hairColor = o.hairColor;
  outerColor = o.outerColor;
  innerColor = o.innerColor;
  pantsColor = o.pantsColor;
  outerType = o.outerType;
  innerType = o.innerType;
  capType = o.capType;
  knitType = o.knitType;
}

bool Avater::IsChangeFace() const {
  const WearCode::Table& t = DB::instance().Textures;
  auto v = [&](const char* key) {
    auto it = t.find(key);
    // A missing key reads as -1, which no item or colour in range equals, so an incomplete table
    // counts as a change.
    return it == t.end() ? -1 : it->second;
  };
  // Pants, shoes, deck, pants colour and innerType are not compared, so a change in those alone
  // gives false.
  const WearCode::Record r = Record();
  if (r[0] != v("Persons") || r[1] != v("TexHeads") || r[2] != v("TexTops") || r[3] != v("TexTopsInner") ||
      r[7] != v("ColorPerson"))
    return true;
  // The headwear colour counts only while headwear is worn: with hair item 3, a different
  // bousiColor is no change. The variants below follow the same rule.
  if (numCurrentTexHeads >= 6 && r[8] != v("ColorBousi")) return true;
  if (r[9] != v("ColorHair") || r[10] != v("ColorOuter") || r[11] != v("ColorInner")) return true;
  if (numCurrentTexTops >= 7 && r[13] != v("TypeOuter")) return true;
  if ((numCurrentTexHeads == 6 || numCurrentTexHeads == 7) && r[15] != v("TypeCap")) return true;
  if (numCurrentTexHeads == 8 && r[16] != v("TypeKnit")) return true;
  return false;
}

void Avater::ReserveTextures() { DB::instance().SetTextures(Record()); }
