// The appearance driver of one skater: builds the visible skater from a wear record. It
// swaps the body model, has the active avatar load the head, top and pants models,
// binds every part to the body's bones and sets the textures of items and colours.
// Dressing happens on the main thread; a model is loaded only when its name changes and
// a colour only swaps a texture.
#pragma once

#include <array>
#include <string>

#include "appearance/Skins.h"
#include "appearance/WearCode.h"
#include "engine/object.h"

class Skater;
class Avater;
namespace content {
class SkinnedPart;
}

class SkaterEdit : public eng::Behaviour {
 public:
  Skater* skater = nullptr;
  Avater* avMan = nullptr;    // on "attachAvaterMan"
  Avater* avWomen = nullptr;  // on "attachAvaterWomen"
  Avater* avater = nullptr;   // the active one
  eng::GameObject* goPerson = nullptr;
  content::SkinnedPart* defHeads = nullptr;
  content::SkinnedPart* defTops = nullptr;
  content::SkinnedPart* defPants = nullptr;
  content::SkinnedPart* defShoes = nullptr;
  eng::MeshRenderer* defDecks = nullptr;
  content::SkinnedPart* goShoes = nullptr;   // the body's normal shoes
  content::SkinnedPart* ShoesThin = nullptr;
  bool IsUI = false;
  int numCurrentPerson = 0;
  std::string numCurrentPersonTP = "t0p0";
  std::array<int, 5> skinColors{2, 2, 0, 0, 2};
  std::array<int, 5> eachDecks{0, 0, 0, 0, 0};
  // The wear table last given to SetAllTex, or the bot's recorded choice.
  WearCode::Table textures;

  void SetSkater(Skater* s = nullptr);
  void SetAllTex(const WearCode::Table& texs);
  void ChangePersons(int n, const std::string& tp);
  void ChangeColorPersons(int n);
  void ChangeHeads(int n);
  void ChangeColorHeads(int n);
  void ChangeTypeHeads(int n);
  void ChangeTops(int n);
  void ChangeColorTops(int n);
  void ChangeTypeTops(int n);
  void ChangePants(int n);
  void ChangeColorPants(int n);
  void ChangeShoes(int n);
  void ChangeDecks(int n);
  void DesideBody();
  SKINS* GetSkins();
  int GetMainColorPersons() const;
  int GetMainColorHeads() const;
  int GetMainColorTops() const;
  int GetMainColorPants() const;
  int GetCurrentTypeHeads() const;
  int GetCurrentTypeTops() const;
  void SetPose();
  // A behaviour of the given kind on the current body model.
  template <class T>
  T* GetComponentByModel() {
    return goPerson ? goPerson->getComponentInChildren<T>(true) : nullptr;
  }
  // The variant DesideBody would choose for the active avatar's clothes.
  std::string BodyVariant() const;

  void onDestroy() override;

 private:
  friend class Avater;
  SKINS ownSkins_;
  bool setUp_ = false;
  void loadBody(int n);
  void wireSkater();
};
