/*
 * Records the parts one skater wears and hangs them on the body's bones. The Set methods store a
 * part and bind it through SetParts, which needs skeleton to be set first. RemovePart undoes this
 * and clears the caller's pointer.
 */
#include "appearance/Skins.h"

#include "appearance/SkaterEdit.h"
#include "content/Clothing.h"
#include "content/SkaterModel.h"
#include "data/DB.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "skater/Skater.h"

namespace {
// Borrowed, not owned: the driver that registers its holder also withdraws it.
SKINS* gUi = nullptr;
}

SKINS* SKINS::GetSkinsInstance(int ind) {
  const auto& skaters = DB::instance().Skaters;
  if (ind < 0 || ind >= kTable || ind >= int(skaters.size())) return nullptr;
  Skater* s = skaters[size_t(ind)];
  if (!s || !s->skedi) return nullptr;
  return s->skedi->GetSkins();
}

SKINS* SKINS::instanceUI() { return gUi; }
void SKINS::setInstanceUI(SKINS* s) { gUi = s; }

void SKINS::SetParts(content::SkinnedPart* part) {
  // Without a skeleton the part is still recorded by the caller, but stays unbound.
  if (!part || !skeleton) return;
  content::bindPieces(*part, *skeleton);
}

void SKINS::SetHeads(content::SkinnedPart* part) {
  Heads = part;
  SetParts(part);
}
void SKINS::SetTops(content::SkinnedPart* part) {
  Tops = part;
  SetParts(part);
}
void SKINS::SetPants(content::SkinnedPart* part) {
  Pants = part;
  SetParts(part);
}
void SKINS::SetShoes(content::SkinnedPart* part) {
  Shoes = part;
  SetParts(part);
}

// Takes the first match. The deck is part of the body, so this has to run again for a new one.
void SKINS::SetDecks() {
  Decks = nullptr;
  if (!skeleton) return;
  auto decks = content::skaterParts(*skeleton, "skateboard");
  if (!decks.empty()) Decks = decks.front();
}

void SKINS::RemovePart(content::SkinnedPart*& part) {
  if (!part) return;
  for (eng::GameObject* piece : part->pieces) {
    if (!piece || piece->isDestroyed()) continue;
    piece->setActive(false);  // gone from this frame's picture already
    eng::GameObject::destroy(piece);
  }
  part->pieces.clear();
  // The template's root holds just this part; remove it with the part.
  eng::GameObject* go = part->gameObject();
  eng::Transform* holder = go->transform().parent();
  // The holder goes too if this part is its single child; otherwise its other children must
  // survive.
  eng::GameObject* target = holder && holder->childCount() == 1 ? holder->gameObject() : go;
  target->setActive(false);
  eng::GameObject::destroy(target);
  part = nullptr;
}
