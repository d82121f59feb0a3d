// The clothing art, made in code: the bodies, heads, tops, pants, thin shoes and decks
// as model templates under "Prefab/chara/", and their pictures under "Texture/persons/",
// "Texture/heads/", "Texture/tops/", "Texture/pants/", "Texture/shoes/", "Texture/decks/".
//
// A template builds a holder object with one part child ("body", "hair", "tops",
// "pants", "Shoes", "ShoesThin"). A part is made of pieces, one per bone it covers; each
// piece carries a BonePiece naming its bone. Binding a part to a skeleton hangs every
// piece on that bone, so clothing moves with every clip like the body does.
#pragma once

#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/object.h"

namespace content {

// A mesh piece of a part that belongs on the named bone of the skater's skeleton.
class BonePiece : public eng::Component {
 public:
  std::string bone;
  eng::Vec3 offset{0};  // local position on the bone
};

// The part child of a template: its pieces and how many materials it has. The
// materials of every piece are the part's materials (piece sub-mesh i uses material i).
class SkinnedPart : public eng::Component {
 public:
  std::vector<eng::GameObject*> pieces;
  int materialCount = 1;
};

// Hangs every piece of the part on its bone below skeleton (a model with the skater's
// bones); a piece whose bone is missing stays where it is, with a log line.
void bindPieces(SkinnedPart& part, eng::GameObject& skeleton);

// Registers every clothing texture and model template (safe to call again).
void registerClothing();

// The colours behind the picture names: the ten named colours (index of the colour
// suffix list "_white" ... "_yellow"), hair colours "_c0".."_c9", skin colours of the
// human bodies "_c0".."_c9" and of robot, skeleton and bear "_c0".."_c4".
inline constexpr int kNamedColours = 10, kHairColours = 10, kSkinColours = 10, kCreatureColours = 5;
eng::Color namedColour(int i);
eng::Color hairColour(int i);
eng::Color skinColour(int i);
eng::Color creatureColour(int body, int i);  // body 2 robot, 3 skeleton, 4 bear

// Model names that exist (without the "Prefab/chara/" folder), for checks and docs.
std::vector<std::string> clothingModelNames();
std::vector<std::string> clothingTextureNames();

// A texture of the clothing art by its full path, nullptr when none is registered.
std::shared_ptr<eng::Texture> clothingTexture(const std::string& path);

}  // namespace content
