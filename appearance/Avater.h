// The clothing state of one human body (the man's or the woman's) and the naming rules
// of its models and textures. Sits on the skater's "attachAvaterMan" /
// "attachAvaterWomen" object, where the part models are created (skaterTr).
//
// Every value is checked against what exists before it is used: an item, colour or
// variant outside the lists (a damaged wear code) is taken as the nearest one that
// exists, with one log line.
#pragma once

#include <array>
#include <string>

#include "appearance/WearCode.h"
#include "engine/object.h"

class SkaterEdit;
class SKINS;
namespace content {
class SkinnedPart;
}

class Avater : public eng::Behaviour {
 public:
  using Names = std::array<std::string, 10>;

  int numThisPerson = 0;  // 0 man, 1 woman
  eng::Transform* skaterTr = nullptr;
  SkaterEdit* skedi = nullptr;

  int numCurrentTexHeads = 2;
  int numCurrentTexTops = 1;
  int numCurrentTexPants = 2;
  int numCurrentTexShoes = 0;
  int numCurrentTexDecks = 0;
  int InnerTexture = 1;
  int bousiColor = 2;
  int hairColor = 1;
  int outerColor = 0;
  int innerColor = 0;
  int pantsColor = 4;
  int outerType = 0;
  int innerType = 0;
  int capType = 0;
  int knitType = 0;
  std::string strCurrentPrefabHeads = "hair_m2";
  std::string strCurrentPrefabTops = "tops_m1_tp0";
  std::string strCurrentPrefabPants = "pants_m2";

  Names headsTextureNamesMan, headsTextureNamesWomen, topsTextureNames, decksTextureNames, shoesTextureNames,
      colorNames;

  Avater();

  void ChangeHeads(int n);
  void ChangeColorHeads(int n);
  void ChangeTypeHeads(int n);
  void ChangeTops(int n);
  void ChangeColorTops(int n);
  void ChangeTypeTops(int n);
  void ChangePants(int n);
  void ChangeColorPants(int n);
  void ChangeShoes(int n, content::SkinnedPart* normal, content::SkinnedPart* thin);
  void ChangeDecks(int n);
  void ResetPrefabName();

  int GetMainColorHeads() const;
  int GetMainColorTops() const;
  int GetMainColorPants() const { return pantsColor; }
  int GetCurrentTypeHeads() const;
  int GetCurrentTypeTops() const;

  // Takes the clothing values (not the models worn) of another avatar.
  void CopyClothes(const Avater& o);

  bool IsChangeFace() const;
  void ReserveTextures();
  // The 17 values in wear-code order (what ReserveTextures commits).
  WearCode::Record Record() const;

  // Names the rules give for the current state (models without "Prefab/chara/").
  std::string HeadModelName() const;
  std::string TopModelName() const;
  std::string PantsModelName() const;
  std::string HairTextureName() const;
  std::string HeadwearTextureName() const;
  std::string TopTextureName() const;
  std::string InnerTextureName() const;
  std::string PantsTextureName() const;
  std::string ShoesTextureName() const;
  std::string DeckTextureName() const;
  // Whether the hoodie with its hood up takes its close-fitting "s" form for head item h.
  bool TopsSForm(int head) const;

  void awake() override;

 private:
  std::string g() const { return numThisPerson == 1 ? "w" : "m"; }
  const Names& heads() const { return numThisPerson == 1 ? headsTextureNamesWomen : headsTextureNamesMan; }
  SKINS* skins() const;
  // The named model in place of the part in slot; false when it was already worn.
  bool replacePart(content::SkinnedPart* SKINS::*slot, std::string& remembered, const std::string& name,
                   const char* child);
  void texturesOfTop();
};

namespace appearance {
// A value of a wear code taken into range lo..hi, with a log line when it was outside.
int checked(int v, int lo, int hi, const char* what);
// Sets material k of every piece of the part to the picture at path.
void setTexture(content::SkinnedPart* part, int k, const std::string& path);
}  // namespace appearance
