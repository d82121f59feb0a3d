// The mesh parts one skater wears now: body, head, top, pants, shoes and deck.
//
// The table of ten holders is indexed by the skater's place in DB.Skaters, plus one for
// the preview skater of the screens. Each holder lives inside its skater's appearance
// driver and the table only looks it up: places in DB.Skaters shift when bots leave, and
// a holder that stayed with a place would keep another skater's (maybe destroyed) parts.
#pragma once

#include <string>

namespace content {
class SkinnedPart;
}
namespace eng {
class GameObject;
class MeshRenderer;
}

class SKINS {
 public:
  static constexpr int kTable = 10;

  content::SkinnedPart* PersonBody = nullptr;
  content::SkinnedPart* Heads = nullptr;
  content::SkinnedPart* Tops = nullptr;
  content::SkinnedPart* Pants = nullptr;
  content::SkinnedPart* Shoes = nullptr;
  eng::MeshRenderer* Decks = nullptr;
  // The body model whose bones the parts hang on.
  eng::GameObject* skeleton = nullptr;

  // The holder of the skater at place ind of DB.Skaters; nullptr outside 0..9 or when
  // there is no skater with a driver there.
  static SKINS* GetSkinsInstance(int ind);
  // The holder of the screens' preview skater (nullptr while there is none).
  static SKINS* instanceUI();
  static void setInstanceUI(SKINS* s);

  // Hangs every piece of the part on the body's bones.
  void SetParts(content::SkinnedPart* part);
  void SetHeads(content::SkinnedPart* part);
  void SetTops(content::SkinnedPart* part);
  void SetPants(content::SkinnedPart* part);
  void SetShoes(content::SkinnedPart* part);
  // Finds the deck ("skateboard") on the body model.
  void SetDecks();

  // Removes a worn part (its pieces sit on the bones, apart from its holder object).
  static void RemovePart(content::SkinnedPart*& part);
};
