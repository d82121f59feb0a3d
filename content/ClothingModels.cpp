// The model templates of the clothing art: bodies, heads, tops, pants, thin shoes.
//
// Geometry is written in bone-local terms (as the skater model's own parts): a limb
// hangs down -y from its joint, body frames have +z where the rider faces. Picture
// regions: R0 main surface, R1 second surface, R2 front print (see ClothingTextures.cpp).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content/Clothing.h"
#include "content/ClothingParts.h"
#include "content/PartMesh.h"
#include "content/SkaterModel.h"
#include "content/SkaterRig.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace content {

namespace {

using eng::Vec2;
using eng::Vec3;
using Mat4 = eng::Mat4;

// The strips cut the picture's width into equal thirds at full height: a face mapped to R1 reads u
// from 1/3 to 2/3. The painted pictures must use the same thirds, so moving a border here means
// moving it there too.
const UvRect R0{0.f, 0.f, 1.f / 3.f, 1.f};
const UvRect R1{1.f / 3.f, 0.f, 2.f / 3.f, 1.f};
const UvRect R2{2.f / 3.f, 0.f, 1.f, 1.f};
// A little dark corner of a region (skeleton eye holes).
const UvRect kDarkCorner{0.001f, 0.95f, 0.02f, 0.999f};

// Puts the print strip R2 on the front and `main` on the other two regions. With the default a
// closed tee gets its print on the chest and plain cloth elsewhere.
BoxUv printFront(UvRect main = R0) { return BoxUv{R2, main, main}; }

// Sizes of one body kind.
struct Shape {
  // Goes into the mesh keys and model names, so the two body kinds never share a cached mesh by
  // accident.
  std::string g;   // "m" or "w"
  // Multiplies widths along x only; depths along z stay the same for both body kinds.
  float sh = 1;    // shoulder and waist width
  // Scales width and depth of an arm together. The low-detail body does not apply it.
  float arm = 1;   // arm thickness
  // Scales width and depth of a leg together, except on the low-detail body, where it scales the
  // width alone.
  float leg = 1;   // leg thickness
  bool woman = false;
};
Shape shapeOf(bool woman) {
  Shape s;
  s.woman = woman;
  s.g = woman ? "w" : "m";
  s.sh = woman ? 0.86f : 1.f;
  s.arm = woman ? 0.88f : 1.f;
  s.leg = woman ? 0.9f : 1.f;
  return s;
}

// Builds a mesh on the first request for a key and hands the same shared mesh to later ones. On a
// hit neither `make` nor `subs` is looked at, so whatever changes the geometry or the sub-mesh
// count must show in the key. Changing a returned mesh changes it for all its users, and the
// static map keeps it alive until the program ends.
std::shared_ptr<eng::Mesh> cachedMesh(const std::string& key, int subs, const std::function<void(PartMesh&)>& make) {
  static std::map<std::string, std::shared_ptr<eng::Mesh>> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PartMesh b(key, subs);
  make(b);
  cache[key] = b.mesh;
  return b.mesh;
}

// Builds one part (the holder's child `name`) piece by piece.
struct PartBuilder {
  eng::GameObject* part;
  SkinnedPart* sp;
  // Prefix of the mesh keys. Two parts with the same prefix share geometry, so a new variant needs
  // a prefix of its own.
  std::string key;

  // Creates the part child under the holder and fixes the material count at once, because `piece`
  // sizes meshes and material lists by it.
  PartBuilder(eng::GameObject& holder, const std::string& name, const std::string& modelKey, int materials)
      : key(modelKey) {
    part = eng::GameObject::create(name, &holder.transform());
    sp = part->addComponent<SkinnedPart>();
    sp->materialCount = materials;
  }
  // Adds one mesh object for a bone. `make` runs during the call, if at all, so lambdas may
  // capture the caller's locals by reference.
  void piece(const std::string& bone, const std::function<void(PartMesh&)>& make) {
    // The running index separates two pieces on one bone: a body's neck and face become
    // ".../Head/0" and ".../Head/1". It also ties the key to the order of calls, so a condition
    // that adds or skips a piece must be reflected in the model key.
    std::string k = key + "/" + bone + "/" + std::to_string(sp->pieces.size());
    auto mesh = cachedMesh(k, sp->materialCount, make);
    eng::GameObject* go = eng::GameObject::create(part->name, &part->transform());
    auto* r = go->addComponent<eng::MeshRenderer>();
    r->mesh = mesh;
    // A piece gets the full material list even when its mesh fills a single sub-mesh, so material
    // i means the same thing throughout the part.
    r->materials.resize(size_t(sp->materialCount));
    for (size_t i = 0; i < r->materials.size(); ++i) r->materials[i].name = part->name + std::to_string(i);
    go->addComponent<BonePiece>()->bone = bone;
    // `bindPieces` later moves the piece out from under the part, so this list is how the part
    // still finds it. Pushing it after the key is made keeps the index starting at 0.
    sp->pieces.push_back(go);
  }
  // A piece on each side: bone name with ".L" and ".R".
  void both(const std::string& bone, const std::function<void(PartMesh&)>& make) {
    // Both sides run the same `make`; nothing is mirrored. A shape that leans to one side in x
    // would lean the same way on the left and the right, so limb shapes are kept symmetric.
    piece(bone + ".L", make);
    piece(bone + ".R", make);
  }
};

// ------------------------------------------------------------------ bodies

SkinnedPart* normalShoes(eng::GameObject& root) {
  // The fixed key lets all human bodies and the separate "shoes_normal" model share the same two
  // foot meshes. The pieces are not bound here: the caller binds the returned part if it has a
  // skeleton.
  PartBuilder shoes(root, "Shoes", "shoes_normal", 1);
  shoes.both("Foot", [](PartMesh& m) {
    BoxUv up{R2, R0, R0};
    m.box(0, {-0.055f, -rig::kAnkle + 0.025f, -0.07f}, {0.055f, 0.035f, 0.2f}, Mat4(1.f), up);
    // The sole fills the lowest 0.025 above the ground side of the foot, and the upper begins
    // exactly where it ends. It stands out 0.003 at the sides, 0.005 at the heel and 0.012 at the
    // toe, which gives the visible rim.
    m.box(0, {-0.058f, -rig::kAnkle, -0.075f}, {0.058f, -rig::kAnkle + 0.025f, 0.212f}, Mat4(1.f), BoxUv::all(R1));
    m.box(0, {-0.05f, 0.03f, -0.07f}, {0.05f, 0.07f, 0.02f}, Mat4(1.f), BoxUv::all(R0));  // collar
  });
  return shoes.sp;
}

// Builds just the skin that clothing leaves bare. `t` picks the sleeves (0 short, 1 long, other
// values cover the arms down to the hands) and `p` the legs (0 shorts, otherwise covered). The
// skeleton comes first, then the parts, and binding comes last, when the piece lists are complete.
void humanBody(eng::GameObject& root, bool woman, int t, int p) {
  Shape s = shapeOf(woman);
  eng::GameObject* model = buildSkeleton(root);
  std::string key = "person_" + s.g + "_t" + std::to_string(t) + "p" + std::to_string(p);
  PartBuilder body(root, "body", key, 2);  // 0 body skin, 1 face
  body.piece("Head", [](PartMesh& m) { m.taper(0, -0.02f, 0.08f, {0.1f, 0.1f}, {0.09f, 0.09f}); });
  // The face is a second Head piece in material 1, so it can take its own picture while neck and
  // ears stay with the body skin in material 0.
  body.piece("Head", [&](PartMesh& m) {
    float w = woman ? 0.19f : 0.2f;
    m.taper(1, 0.06f, 0.3f, {w * 0.9f, 0.21f}, {w, 0.23f}, {0, 0, 0.01f}, Mat4(1.f), printFront(R0));
    // Ears.
    for (float x : {-1.f, 1.f}) m.box(0, {x * w / 2 - 0.015f, 0.15f, -0.02f}, {x * w / 2 + 0.015f, 0.21f, 0.03f});
  });
  body.both("Hand", [](PartMesh& m) { m.taper(0, -0.1f, 0.0f, {0.075f, 0.035f}, {0.07f, 0.045f}); });
  if (t == 0) {
    // Short sleeves: bare forearms and the lower upper arm.
    body.both("LowerArm", [&](PartMesh& m) {
      m.taper(0, -rig::kLowerArm, 0.01f, {0.06f * s.arm, 0.06f * s.arm}, {0.075f * s.arm, 0.075f * s.arm});
    });
    // The bare arm reaches up to 0.1 below the shoulder and a short sleeve in `topModel` down to
    // 0.13, so skin runs 0.03 under the cloth. Shortening the sleeve below that overlap would open
    // a gap.
    body.both("UpperArm", [&](PartMesh& m) {
      m.taper(0, -rig::kUpperArm, -0.1f, {0.08f * s.arm, 0.08f * s.arm}, {0.095f * s.arm, 0.095f * s.arm});
    });
  } else if (t == 1) {
    // Long sleeves leave the wrists.
    body.both("LowerArm", [&](PartMesh& m) {
      // Long sleeves in `topModel` stop 0.06 above the wrist; this piece fills in from the wrist
      // up to 0.2 below the elbow. Change the two together.
      m.taper(0, -rig::kLowerArm, -0.2f, {0.055f * s.arm, 0.055f * s.arm}, {0.06f * s.arm, 0.06f * s.arm});
    });
  }
  if (p == 0) {
    // Shorts: bare knees and shins.
    body.both("LowerLeg", [&](PartMesh& m) {
      // The shin stops 0.06 above the ankle, and the socks below reach up to 0.07, so they overlap
      // by 0.01.
      m.taper(0, -rig::kLowerLeg + 0.06f, 0.02f, {0.09f * s.leg, 0.09f * s.leg}, {0.115f * s.leg, 0.115f * s.leg});
    });
    body.both("UpperLeg", [&](PartMesh& m) {
      // Bare thigh up to 0.25 below the hip joint. Shorts in `pantsModel` hang to 0.27, hiding the
      // upper edge by 0.02.
      m.taper(0, -rig::kUpperLeg, -0.25f, {0.11f * s.leg, 0.11f * s.leg}, {0.13f * s.leg, 0.13f * s.leg});
    });
  }
  // The normal shoes: a chunky skate shoe. Socks show above them with shorts.
  content::SkinnedPart* shoes = normalShoes(root);
  // Socks are a part of their own, so a skin picture or colour set on "body" leaves them alone.
  // The off-white is set on the renderers' materials, not in the cached mesh.
  if (p == 0) {
    PartBuilder socks(root, "socks", "socks", 1);
    socks.both("LowerLeg", [](PartMesh& m) { m.taper(0, -rig::kLowerLeg - 0.01f, -rig::kLowerLeg + 0.07f, {0.085f, 0.085f}, {0.09f, 0.09f}); });
    for (auto* pc : socks.sp->pieces) pc->getComponent<eng::MeshRenderer>()->materials[0].color = {0.95f, 0.95f, 0.93f, 1};
  }
  for (auto* part : {body.sp, shoes}) bindPieces(*part, *model);
  // The socks' builder is out of scope by now and exists for shorts only, so the part is looked up
  // by name and skipped when absent.
  if (eng::Transform* socks = root.transform().find("socks")) bindPieces(*socks->gameObject()->getComponent<SkinnedPart>(), *model);
}

// Robot, skeleton and bear: the whole figure is the body part.
void creatureBody(eng::GameObject& root, int kind) {
  // Kind 2 is the robot, 3 the skeleton, and any other value falls through to the bear. There is
  // one material and no separate shoes part: the feet belong to the body. Arm and leg pieces start
  // slightly above their joint, between 0.01 and 0.05, so neighbours overlap when the joint bends.
  eng::GameObject* model = buildSkeleton(root);
  std::string key = kind == 2 ? "person_robot" : kind == 3 ? "person_skeleton" : "person_bear";
  PartBuilder body(root, "body", key, 1);
  if (kind == 2) {
    body.piece("Hips", [](PartMesh& m) { m.box(0, {-0.17f, -0.1f, -0.11f}, {0.17f, 0.12f, 0.11f}, Mat4(1.f), BoxUv::all(R0)); });
    body.piece("Spine", [](PartMesh& m) { m.cylinderX(0, {0, 0.1f, 0}, 0.08f, 0.24f, 8); });
    body.piece("Chest", [](PartMesh& m) { m.box(0, {-0.22f, 0.f, -0.13f}, {0.22f, 0.27f, 0.13f}, Mat4(1.f), BoxUv{R2, R0, R0}); });
    body.piece("Head", [](PartMesh& m) {
      m.box(0, {-0.12f, 0.04f, -0.12f}, {0.12f, 0.28f, 0.12f}, Mat4(1.f), BoxUv{R2, R0, R0});
      m.box(0, {-0.008f, 0.28f, -0.008f}, {0.008f, 0.38f, 0.008f});  // antenna
      // The knob starts at 0.37, inside the antenna that ends at 0.38, so the two stay joined.
      m.box(0, {-0.025f, 0.37f, -0.025f}, {0.025f, 0.41f, 0.025f});
    });
    body.both("UpperArm", [](PartMesh& m) { m.box(0, {-0.05f, -rig::kUpperArm, -0.05f}, {0.05f, 0.04f, 0.05f}, Mat4(1.f), BoxUv::all(R0)); });
    body.both("LowerArm", [](PartMesh& m) { m.box(0, {-0.045f, -rig::kLowerArm, -0.045f}, {0.045f, 0.02f, 0.045f}, Mat4(1.f), BoxUv::all(R0)); });
    body.both("Hand", [](PartMesh& m) { m.box(0, {-0.045f, -0.1f, -0.03f}, {0.045f, 0.f, 0.03f}, Mat4(1.f), BoxUv::all(R0)); });
    body.both("UpperLeg", [](PartMesh& m) { m.box(0, {-0.07f, -rig::kUpperLeg, -0.07f}, {0.07f, 0.04f, 0.07f}, Mat4(1.f), BoxUv::all(R0)); });
    body.both("LowerLeg", [](PartMesh& m) { m.box(0, {-0.065f, -rig::kLowerLeg, -0.065f}, {0.065f, 0.02f, 0.065f}, Mat4(1.f), BoxUv::all(R0)); });
    body.both("Foot", [](PartMesh& m) { m.box(0, {-0.06f, -rig::kAnkle, -0.08f}, {0.06f, 0.03f, 0.2f}, Mat4(1.f), BoxUv::all(R0)); });
  } else if (kind == 3) {
    // Bones use the plain strip R1; the rib cage alone shows the R2 print on its front.
    BoxUv bone = BoxUv::all(R1);
    body.piece("Hips", [&](PartMesh& m) { m.box(0, {-0.15f, -0.06f, -0.06f}, {0.15f, 0.06f, 0.06f}, Mat4(1.f), bone); });
    body.piece("Spine", [&](PartMesh& m) { m.box(0, {-0.03f, 0.f, -0.03f}, {0.03f, 0.22f, 0.03f}, Mat4(1.f), bone); });
    body.piece("Chest", [](PartMesh& m) { m.taper(0, 0.f, 0.25f, {0.26f, 0.16f}, {0.36f, 0.17f}, {0, 0, 0}, Mat4(1.f), BoxUv{R2, R0, R0}); });
    body.piece("Head", [&](PartMesh& m) {
      m.taper(0, 0.04f, 0.3f, {0.15f, 0.19f}, {0.2f, 0.22f}, {0, 0, 0.01f}, Mat4(1.f), bone);
      // The eye holes are not cut but are thin dark plates just in front of the face. At y 0.21
      // the tapered skull's front lies at about z 0.115, where the plates begin; making the skull
      // deeper would swallow them.
      for (float x : {-0.045f, 0.045f}) m.box(0, {x - 0.025f, 0.16f, 0.115f}, {x + 0.025f, 0.21f, 0.125f}, Mat4(1.f), BoxUv::all(kDarkCorner));
      m.box(0, {-0.05f, 0.07f, 0.1f}, {0.05f, 0.1f, 0.113f}, Mat4(1.f), BoxUv::all(kDarkCorner));
    });
    body.both("UpperArm", [&](PartMesh& m) { m.box(0, {-0.022f, -rig::kUpperArm, -0.022f}, {0.022f, 0.02f, 0.022f}, Mat4(1.f), bone); });
    body.both("LowerArm", [&](PartMesh& m) { m.box(0, {-0.02f, -rig::kLowerArm, -0.02f}, {0.02f, 0.01f, 0.02f}, Mat4(1.f), bone); });
    body.both("Hand", [&](PartMesh& m) { m.box(0, {-0.035f, -0.1f, -0.02f}, {0.035f, 0.f, 0.02f}, Mat4(1.f), bone); });
    body.both("UpperLeg", [&](PartMesh& m) { m.box(0, {-0.028f, -rig::kUpperLeg, -0.028f}, {0.028f, 0.03f, 0.028f}, Mat4(1.f), bone); });
    body.both("LowerLeg", [&](PartMesh& m) { m.box(0, {-0.025f, -rig::kLowerLeg, -0.025f}, {0.025f, 0.02f, 0.025f}, Mat4(1.f), bone); });
    body.both("Foot", [&](PartMesh& m) { m.box(0, {-0.045f, -rig::kAnkle, -0.05f}, {0.045f, -0.03f, 0.19f}, Mat4(1.f), bone); });
  } else {
    BoxUv fur = BoxUv::all(R0);
    body.piece("Hips", [&](PartMesh& m) { m.taper(0, -0.14f, 0.12f, {0.4f, 0.3f}, {0.38f, 0.28f}, {0, 0, 0}, Mat4(1.f), fur); });
    body.piece("Spine", [&](PartMesh& m) { m.taper(0, 0.f, 0.22f, {0.38f, 0.28f}, {0.42f, 0.28f}, {0, 0, 0}, Mat4(1.f), fur); });
    body.piece("Chest", [&](PartMesh& m) { m.taper(0, 0.f, 0.26f, {0.42f, 0.28f}, {0.44f, 0.26f}, {0, 0, 0}, Mat4(1.f), fur); });
    body.piece("Head", [&](PartMesh& m) {
      m.taper(0, 0.02f, 0.3f, {0.26f, 0.24f}, {0.28f, 0.25f}, {0, 0, 0.01f}, Mat4(1.f), BoxUv{R2, R0, R0});
      m.box(0, {-0.06f, 0.08f, 0.13f}, {0.06f, 0.16f, 0.2f}, Mat4(1.f), BoxUv::all(R2));  // muzzle
      for (float x : {-0.11f, 0.11f}) m.box(0, {x - 0.05f, 0.27f, -0.03f}, {x + 0.05f, 0.36f, 0.03f}, Mat4(1.f), fur);
    });
    body.both("UpperArm", [&](PartMesh& m) { m.taper(0, -rig::kUpperArm, 0.04f, {0.12f, 0.12f}, {0.15f, 0.15f}, {0, 0, 0}, Mat4(1.f), fur); });
    body.both("LowerArm", [&](PartMesh& m) { m.taper(0, -rig::kLowerArm, 0.02f, {0.11f, 0.11f}, {0.12f, 0.12f}, {0, 0, 0}, Mat4(1.f), fur); });
    body.both("Hand", [&](PartMesh& m) { m.box(0, {-0.06f, -0.1f, -0.05f}, {0.06f, 0.f, 0.05f}, Mat4(1.f), fur); });
    body.both("UpperLeg", [&](PartMesh& m) { m.taper(0, -rig::kUpperLeg, 0.05f, {0.16f, 0.16f}, {0.2f, 0.2f}, {0, 0, 0}, Mat4(1.f), fur); });
    body.both("LowerLeg", [&](PartMesh& m) { m.taper(0, -rig::kLowerLeg, 0.02f, {0.14f, 0.14f}, {0.16f, 0.16f}, {0, 0, 0}, Mat4(1.f), fur); });
    body.both("Foot", [&](PartMesh& m) { m.box(0, {-0.07f, -rig::kAnkle, -0.08f}, {0.07f, 0.04f, 0.2f}, Mat4(1.f), fur); });
  }
  bindPieces(*body.sp, *model);
}

// The low-detail man and woman: few pieces, clothes in plain colours (drawn with the
// figure in one go); only the skin takes a picture.
void lowBody(eng::GameObject& root, bool woman) {
  // Two parts with one material each: "body" holds the skin that takes a picture, "clothes" the
  // plainly coloured rest. Neither uses the separate tops, pants or shoes parts.
  eng::GameObject* model = buildSkeleton(root);
  Shape s = shapeOf(woman);
  std::string key = std::string("person_") + (woman ? "woman" : "man") + "_low";
  PartBuilder body(root, "body", key, 1);
  body.piece("Head", [&](PartMesh& m) { m.taper(0, -0.02f, 0.3f, {0.17f, 0.2f}, {0.2f, 0.22f}); });
  body.both("Hand", [](PartMesh& m) { m.box(0, {-0.035f, -0.1f, -0.02f}, {0.035f, 0.f, 0.02f}); });
  PartBuilder clothes(root, "clothes", key + "_clothes", 1);
  eng::Color top = woman ? eng::Color{0.85f, 0.45f, 0.6f, 1} : eng::Color{0.95f, 0.95f, 0.93f, 1};
  eng::Color pants = woman ? eng::Color{0.2f, 0.2f, 0.28f, 1} : eng::Color{0.2f, 0.28f, 0.5f, 1};
  eng::Color hair = woman ? eng::Color{0.45f, 0.26f, 0.14f, 1} : eng::Color{0.1f, 0.08f, 0.07f, 1};
  // Colours the piece added last, so it must follow directly after the `piece` call it is meant
  // for. The colour sits on that renderer's material, which lets pieces of one part differ.
  auto colourLast = [&](eng::Color c) { clothes.sp->pieces.back()->getComponent<eng::MeshRenderer>()->materials[0].color = c; };
  clothes.piece("Chest", [&](PartMesh& m) { m.taper(0, -0.22f, 0.26f, {0.3f * s.sh, 0.2f}, {0.4f * s.sh, 0.2f}); });
  colourLast(top);
  clothes.piece("Hips", [&](PartMesh& m) { m.taper(0, -0.1f, 0.11f, {0.32f * s.sh, 0.2f}, {0.3f * s.sh, 0.19f}); });
  colourLast(pants);
  clothes.piece("Head", [&](PartMesh& m) {
    m.box(0, {-0.11f, 0.25f, -0.12f}, {0.11f, 0.33f, 0.125f});
    m.box(0, {-0.115f, woman ? -0.02f : 0.15f, -0.13f}, {0.115f, 0.27f, -0.05f});
  });
  colourLast(hair);
  // The sides are looped by hand instead of through `both`, which adds two pieces at once:
  // `colourLast` would then colour just the right one.
  for (const char* side : {".L", ".R"}) {
    std::string sd = side;
    clothes.piece("UpperArm" + sd, [&](PartMesh& m) { m.taper(0, -rig::kUpperArm, 0.03f, {0.08f, 0.08f}, {0.1f, 0.1f}); });
    colourLast(top);
    clothes.piece("LowerArm" + sd, [&](PartMesh& m) { m.taper(0, -rig::kLowerArm, 0.01f, {0.06f, 0.06f}, {0.07f, 0.07f}); });
    colourLast(top);
    clothes.piece("UpperLeg" + sd, [&](PartMesh& m) { m.taper(0, -rig::kUpperLeg, 0.04f, {0.12f * s.leg, 0.12f}, {0.15f * s.leg, 0.15f}); });
    colourLast(pants);
    clothes.piece("LowerLeg" + sd, [&](PartMesh& m) { m.taper(0, -rig::kLowerLeg, 0.02f, {0.1f * s.leg, 0.1f}, {0.12f * s.leg, 0.12f}); });
    colourLast(pants);
    clothes.piece("Foot" + sd, [&](PartMesh& m) { m.box(0, {-0.05f, -rig::kAnkle, -0.07f}, {0.05f, 0.03f, 0.2f}); });
    colourLast(eng::Color{0.15f, 0.15f, 0.17f, 1});
  }
  bindPieces(*body.sp, *model);
  bindPieces(*clothes.sp, *model);
}

// ------------------------------------------------------------------ heads

// Hair that shows under headwear: the back and the sides below the brim line.
void hairUnder(PartMesh& m, int sub, bool woman, const BoxUv& uv) {
  // The hair ends at 0.22 for the woman and 0.24 for the man, while headwear starts between 0.19
  // and 0.22. Raising these tops could push hair through a cap. The woman's back hair falls to
  // -0.04, the man's stops at 0.14.
  if (woman) {
    m.box(sub, {-0.112f, -0.04f, -0.13f}, {0.112f, 0.22f, -0.06f}, Mat4(1.f), uv);
    for (float x : {-1.f, 1.f}) m.box(sub, {x * 0.1f - 0.015f, 0.02f, -0.08f}, {x * 0.1f + 0.015f, 0.22f, 0.05f}, Mat4(1.f), uv);
  } else {
    m.box(sub, {-0.112f, 0.14f, -0.125f}, {0.112f, 0.24f, -0.05f}, Mat4(1.f), uv);
    for (float x : {-1.f, 1.f}) m.box(sub, {x * 0.105f - 0.01f, 0.18f, -0.08f}, {x * 0.105f + 0.01f, 0.24f, 0.02f}, Mat4(1.f), uv);
  }
}

// Assembles a style from the three shared shapes below plus extras, all in sub-mesh 0. Items 0 to
// 5 arrive here; 5 takes the default branch for both body kinds.
void hairStyle(PartMesh& m, bool woman, int item) {
  const BoxUv uv{R2, R0, R0};
  // One centimetre wider than the face in `humanBody` (0.19 and 0.2), so hair encloses the head.
  // Change both together.
  const float w = woman ? 0.2f : 0.21f;
  // The face ends at y 0.3, so `top` has to be higher or the scalp shows: the buzz cut's 0.305
  // leaves a shell of 0.005. Crown, back and sides overhang by 0.006, 0.01 and 0.014, which keeps
  // their outer faces out of one plane.
  auto crown = [&](float top) { m.box(0, {-w / 2 - 0.006f, 0.25f, -0.12f}, {w / 2 + 0.006f, top, 0.125f}, Mat4(1.f), BoxUv::all(R0)); };
  auto back = [&](float low) { m.box(0, {-w / 2 - 0.01f, low, -0.127f}, {w / 2 + 0.01f, 0.27f, -0.04f}, Mat4(1.f), BoxUv::all(R0)); };
  auto sides = [&](float low, float front) {
    for (float x : {-1.f, 1.f}) m.box(0, {x * (w / 2) - 0.014f, low, -0.09f}, {x * (w / 2) + 0.014f, 0.28f, front}, Mat4(1.f), BoxUv::all(R0));
  };
  if (!woman) {
    switch (item) {
      case 0:  // buzz cut: a thin shell
        crown(0.305f);
        back(0.17f);
        break;
      case 1:  // spikes
        crown(0.32f);
        back(0.17f);
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 2; ++j) {
            // Gives x of -0.06, 0 and 0.06 and z of -0.05 and 0.03, six spikes in all. They start
            // at 0.31, sunk 0.01 into the crown that ends at 0.32.
            float x = -0.06f + 0.06f * float(i), z = -0.05f + 0.08f * float(j);
            m.taper(0, 0.31f, 0.4f, {0.05f, 0.05f}, {0.01f, 0.01f}, {x, 0, z}, Mat4(1.f), BoxUv::all(R0));
          }
        break;
      case 2:  // medium
        crown(0.33f);
        back(0.16f);
        sides(0.2f, 0.03f);
        break;
      case 3:  // medium with a fringe over the forehead
        crown(0.34f);
        back(0.15f);
        sides(0.19f, 0.04f);
        // The fringe runs from -0.105 to about 0.074, leaving one side of the forehead free.
        m.box(0, {-w / 2, 0.24f, 0.11f}, {w / 2 * 0.7f, 0.31f, 0.145f}, Mat4(1.f), uv);
        break;
      case 4:  // a big round volume
        m.box(0, {-w / 2 - 0.035f, 0.2f, -0.15f}, {w / 2 + 0.035f, 0.38f, 0.13f}, Mat4(1.f), BoxUv::all(R0));
        back(0.14f);
        break;
      default:  // short sides and a bun
        crown(0.32f);
        back(0.17f);
        m.box(0, {-0.05f, 0.3f, -0.1f}, {0.05f, 0.39f, -0.01f}, Mat4(1.f), BoxUv::all(R0));
        break;
    }
    return;
  }
  switch (item) {
    case 0:  // long and straight
      crown(0.33f);
      m.box(0, {-w / 2 - 0.012f, -0.06f, -0.13f}, {w / 2 + 0.012f, 0.27f, -0.06f}, Mat4(1.f), BoxUv::all(R0));
      sides(0.0f, 0.06f);
      break;
    case 1:  // bob to the chin
      crown(0.33f);
      back(0.07f);
      sides(0.07f, 0.08f);
      break;
    case 2:  // ponytail
      crown(0.33f);
      back(0.16f);
      // Centred at z -0.15 with a top depth of 0.07, the tail reaches forward to -0.115 and so
      // stays joined to the back hair, which ends at -0.127.
      m.taper(0, -0.1f, 0.26f, {0.05f, 0.05f}, {0.07f, 0.07f}, {0, 0, -0.15f}, Mat4(1.f), BoxUv::all(R0));
      break;
    case 3:  // twin tails
      crown(0.33f);
      back(0.16f);
      for (float x : {-1.f, 1.f}) m.taper(0, -0.05f, 0.24f, {0.04f, 0.04f}, {0.06f, 0.06f}, {x * 0.12f, 0, -0.08f}, Mat4(1.f), BoxUv::all(R0));
      break;
    case 4:  // long with a fringe
      crown(0.33f);
      m.box(0, {-w / 2 - 0.012f, -0.04f, -0.13f}, {w / 2 + 0.012f, 0.27f, -0.06f}, Mat4(1.f), BoxUv::all(R0));
      sides(0.02f, 0.06f);
      m.box(0, {-w / 2, 0.24f, 0.11f}, {w / 2, 0.31f, 0.14f}, Mat4(1.f), uv);
      break;
    default:  // bun on top
      crown(0.32f);
      back(0.15f);
      m.box(0, {-0.055f, 0.31f, -0.06f}, {0.055f, 0.41f, 0.05f}, Mat4(1.f), BoxUv::all(R0));
      break;
  }
}

// Caps (items 6, 7), the knit cap (8) and the hat (9). hairSub / wearSub: sub-mesh of the
// hair under it and of the headwear.
void headwear(PartMesh& m, bool woman, int item, int type, int hairSub, int wearSub) {
  // The hair always goes in first, whatever the headwear, and always with the plain strip. The two
  // sub-mesh numbers must differ, or hair and headwear would share one material.
  hairUnder(m, hairSub, woman, BoxUv::all(R0));
  const BoxUv wearUv{R2, R0, R0};
  const BoxUv brimUv = BoxUv::all(R1);
  if (item == 6 || item == 7) {
    float top = item == 7 ? 0.37f : 0.34f;  // the trucker cap has a taller crown
    m.taper(wearSub, 0.22f, top, {0.23f, 0.25f}, {0.2f, 0.22f}, {0, 0, 0}, Mat4(1.f), wearUv);
    // A thin front panel that shows the print strip, slightly proud of the sloping crown.
    if (item == 7) m.box(wearSub, {-0.09f, 0.24f, 0.118f}, {0.09f, top - 0.02f, 0.128f}, Mat4(1.f), BoxUv::all(R2));
    // Brim: 0 forward, 1 backward, 2 to the side, 3 forward and tipped up, 4 flat and wide.
    float yaw = type == 1 ? 180.f : type == 2 ? 90.f : 0.f;
    // A negative turn about the right axis lifts the front edge: at 25 degrees a brim 0.11 long
    // rises by about 0.046.
    float pitch = type == 3 ? -25.f : 0.f;
    float len = type == 4 ? 0.13f : 0.11f, wide = type == 4 ? 0.24f : 0.2f;
    // Read from right to left: the brim is tipped about its inner edge at the origin, moved to the
    // forehead, then swung around the head's axis. With yaw 180 the hinge goes from z 0.11 to
    // -0.11. Turning before moving would spin the brim in place at the forehead.
    Mat4 b = glm::mat4_cast(eng::angleAxis(yaw, eng::kUp)) * glm::translate(Mat4(1.f), Vec3{0, 0.225f, 0.11f}) *
             glm::mat4_cast(eng::angleAxis(pitch, eng::kRight));
    m.box(wearSub, {-wide / 2, -0.01f, 0}, {wide / 2, 0.008f, len}, b, brimUv);
    m.box(wearSub, {-0.012f, top - 0.005f, -0.012f}, {0.012f, top + 0.012f, 0.012f}, Mat4(1.f), brimUv);  // button
  } else if (item == 8) {
    // Type 1 is the slouching cap: taller, shifted back by 0.02 and given an extra bulge behind.
    // Type 2 adds the pompom, and other types are plain.
    float top = type == 1 ? 0.38f : 0.35f;
    m.taper(wearSub, 0.2f, top, {0.235f, 0.255f}, {0.2f, 0.22f}, {0, 0, type == 1 ? -0.02f : 0.f}, Mat4(1.f), BoxUv::all(R0));
    m.box(wearSub, {-0.122f, 0.19f, -0.132f}, {0.122f, 0.25f, 0.132f}, Mat4(1.f), BoxUv::all(R1));  // cuff
    if (type == 1) m.taper(wearSub, top - 0.04f, top + 0.02f, {0.18f, 0.14f}, {0.12f, 0.1f}, {0, 0, -0.09f}, Mat4(1.f), BoxUv::all(R0));
    if (type == 2) m.box(wearSub, {-0.04f, top - 0.01f, -0.04f}, {0.04f, top + 0.07f, 0.04f}, Mat4(1.f), BoxUv::all(R1));  // pompom
  } else {
    m.taper(wearSub, 0.22f, 0.37f, {0.24f, 0.26f}, {0.2f, 0.22f}, {0, 0, 0}, Mat4(1.f), wearUv);
    // The brim flares from 0.25 wide at the top to 0.4 at the bottom and overlaps the crown
    // between 0.22 and 0.23.
    m.taper(wearSub, 0.19f, 0.23f, {0.4f, 0.42f}, {0.25f, 0.27f}, {0, 0, 0}, Mat4(1.f), BoxUv::all(R1));  // brim
  }
}

// Items 0 to 5 are bare hair with one material; from 6 on, hair and headwear share the part with
// two. The child is named "hair" in both cases. `key` must stand for body kind, item and type
// together, since the cached mesh depends on all three.
void headModel(eng::GameObject& root, bool woman, int item, int type, const std::string& key) {
  bool wear = item >= 6;
  PartBuilder head(root, "hair", key, wear ? 2 : 1);
  // The man's knit cap and hat keep the headwear in material 0 and the hair in 1.
  int hairSub = (wear && !woman && item >= 8) ? 1 : 0;
  // The headwear takes whichever of the two slots the hair leaves: a man's cap (6) has hair 0 and
  // cap 1, his knit cap (8) has hair 1 and cap 0. Code that sets these materials must follow the
  // same order. Bare hair ignores this value.
  int wearSub = 1 - hairSub;
  head.piece("Head", [&](PartMesh& m) {
    if (wear)
      headwear(m, woman, item, type, hairSub, wearSub);
    else
      hairStyle(m, woman, item);
  });
}

// ------------------------------------------------------------------ tops

// Top models: 0 short-sleeved tee, 1 long-sleeved tee (plain tops 1-6), 7 flannel shirt,
// 8 heavy flannel, 9 hoodie. Variants add bulk; an open front shows the inner top
// (material 1). hood: 0 none, 1 down, 2 up, 3 up and close-fitting ("s").
void topModel(eng::GameObject& root, bool woman, int m, int type, bool slim, const std::string& key) {
  Shape s = shapeOf(woman);
  // Flannels open with type 2, hoodies with types 1 and 2; the tees are always closed.
  bool open = (m == 7 || m == 8) ? type == 2 : (m == 9 ? type >= 1 : false);
  // Hoodie types 0 and 1 wear the hood down. Type 2 puts it up, and `slim` matters for that type
  // alone.
  int hood = m == 9 ? (type == 2 ? (slim ? 3 : 2) : 1) : 0;
  float bulk = 0;  // extra thickness, metres
  if (m == 1) bulk = type == 0 ? 0.f : type == 1 ? 0.025f : 0.04f;
  if (m == 7) bulk = 0.01f + 0.01f * float(type == 1);
  if (m == 8) bulk = 0.035f;
  if (m == 9) bulk = 0.04f;
  // Added to the lower end of the Spine piece: a plain tee ends at -0.04, flannels and hoodies at
  // -0.11, the type 2 long-sleeved tee at -0.14.
  float hem = (m == 1 && type == 2) ? -0.1f : (m >= 7 ? -0.07f : 0.f);  // reaches over the hips
  bool longSleeve = m != 0;
  // Sub-mesh 1 exists for open tops only, so whatever draws into it below has to stay behind
  // `open`.
  PartBuilder tops(root, "tops", key, open ? 2 : 1);
  const BoxUv body = open ? BoxUv::all(R0) : printFront(R0);
  tops.piece("Chest", [&](PartMesh& b) {
    // Bulk is added after the body scaling, so both body kinds get the same thickness of cloth:
    // the woman's hoodie is 0.4 * 0.86 + 0.04 = 0.384 wide at the shoulders.
    Vec2 lo{0.33f * s.sh + bulk, 0.21f + bulk}, hi{0.4f * s.sh + bulk, 0.2f + bulk};
    b.taper(0, 0.f, 0.25f, lo, hi, {0, 0, 0}, Mat4(1.f), body);
    // The front is not really cut open: a panel 0.008 thick is laid on it. Its depth follows bulk
    // / 2 because the cloth's front face moves out by half the bulk; without that a thick top
    // would bury it.
    if (open) {
      // The inner top in the gap of the open front.
      b.box(1, {-0.07f, 0.f, 0.1f + bulk / 2}, {0.07f, 0.23f, 0.108f + bulk / 2}, Mat4(1.f), printFront(R0));
    }
    if (m == 7 || m == 8) {
      // The collar.
      b.box(0, {-0.09f, 0.22f, -0.06f}, {0.09f, 0.27f, 0.08f}, Mat4(1.f), BoxUv::all(R0));
    }
    if (hood == 1) b.taper(0, 0.16f, 0.3f, {0.26f, 0.1f}, {0.22f, 0.08f}, {0, 0, -0.13f - bulk / 2}, Mat4(1.f), BoxUv::all(R0));
  });
  tops.piece("Spine", [&](PartMesh& b) {
    Vec2 lo{0.3f * s.sh + bulk, 0.2f + bulk}, hi{0.32f * s.sh + bulk, 0.2f + bulk};
    b.taper(0, -0.04f + hem, 0.22f, lo, hi, {0, 0, 0}, Mat4(1.f), BoxUv::all(R0));
    if (open) b.box(1, {-0.07f, -0.04f + hem, 0.1f + bulk / 2}, {0.07f, 0.22f, 0.108f + bulk / 2}, Mat4(1.f), BoxUv::all(R0));
    // The belly patch moves with the hem. It is left out on an open hoodie, where the inner top's
    // panel takes that place.
    if (m == 9 && !open) b.box(0, {-0.1f, 0.f + hem, 0.1f + bulk / 2}, {0.1f, 0.1f + hem, 0.11f + bulk / 2}, Mat4(1.f), BoxUv::all(R2));
  });
  if (hood >= 2) {
    tops.piece("Head", [&](PartMesh& b) {
      // The close-fitting hood ends at 0.365, the loose one at 0.4, and widths grow by the same
      // amount.
      float grow = hood == 3 ? 0.015f : 0.05f;
      b.taper(0, 0.05f, 0.35f + grow, {0.26f + grow, 0.27f + grow}, {0.24f + grow, 0.25f + grow}, {0, 0, -0.02f}, Mat4(1.f), BoxUv::all(R0));
    });
  }
  const BoxUv sleeve = BoxUv::all(R1);
  tops.both("UpperArm", [&](PartMesh& b) {
    float a = s.arm;
    // A long sleeve runs 0.01 past the elbow into the lower piece, so bending leaves no slit. The
    // short one ends at 0.13, which has to cover the bare arm's upper edge at 0.1 in `humanBody`.
    float low = longSleeve ? -rig::kUpperArm - 0.01f : -0.13f;
    b.taper(0, low, 0.04f, {0.095f * a + bulk, 0.095f * a + bulk}, {0.12f * a + bulk, 0.11f * a + bulk}, {0, 0, 0}, Mat4(1.f), sleeve);
  });
  if (longSleeve) {
    tops.both("LowerArm", [&](PartMesh& b) {
      float a = s.arm;
      b.taper(0, -rig::kLowerArm + 0.06f, 0.02f, {0.07f * a + bulk, 0.07f * a + bulk}, {0.085f * a + bulk, 0.085f * a + bulk}, {0, 0, 0}, Mat4(1.f), sleeve);
    });
  }
}

// ------------------------------------------------------------------ pants

// 0 shorts, 1 slim trousers, 2 regular trousers with a turn-up, 3 baggy cargo trousers.
void pantsModel(eng::GameObject& root, bool woman, int item, const std::string& key) {
  Shape s = shapeOf(woman);
  PartBuilder pants(root, "pants", key, 1);
  // Extra width of the cloth: cargo 0.05, regular 0.02, slim 0, shorts 0.015.
  float loose = item == 3 ? 0.05f : item == 2 ? 0.02f : item == 1 ? 0.f : 0.015f;
  pants.piece("Hips", [&](PartMesh& b) {
    // The looseness widens the lower edge only. The waist keeps its size, so it still fits under
    // the tops whichever pants are worn.
    b.taper(0, -0.12f, 0.11f, {0.33f * s.sh * (woman ? 1.05f : 1.f) + loose, 0.21f + loose}, {0.31f * s.sh, 0.2f}, {0, 0, 0}, Mat4(1.f), printFront(R0));
  });
  const BoxUv leg{R0, R0, R1};
  pants.both("UpperLeg", [&](PartMesh& b) {
    float low = item == 0 ? -0.27f : -rig::kUpperLeg - 0.01f;
    // Full looseness at the lower end but half at the hip, so wide legs flare downwards without
    // bulging at the joint.
    b.taper(0, low, 0.05f, {0.13f * s.leg + loose, 0.13f * s.leg + loose}, {0.17f * s.leg + loose * 0.5f, 0.17f * s.leg + loose * 0.5f}, {0, 0, 0}, Mat4(1.f), leg);
    if (item == 3)
      for (float x : {-1.f, 1.f})  // cargo pockets
        b.box(0, {x * 0.09f - 0.025f, -0.3f, -0.06f}, {x * 0.09f + 0.025f, -0.18f, 0.06f}, Mat4(1.f), BoxUv::all(R1));
  });
  // Shorts stop above the knee, so they need a body built with `p` 0, which has skin on the lower
  // legs.
  if (item > 0) {
    pants.both("LowerLeg", [&](PartMesh& b) {
      float wide = item == 1 ? 0.105f : item == 2 ? 0.125f : 0.16f;
      // The cuff width is set per item, while the knee follows `loose`. The leg ends 0.035 above
      // the ankle, leaving the shoe visible.
      b.taper(0, -rig::kLowerLeg + 0.035f, 0.03f, {wide * s.leg, wide * s.leg}, {0.135f * s.leg + loose * 0.6f, 0.135f * s.leg + loose * 0.6f}, {0, 0, 0}, Mat4(1.f), leg);
      if (item == 2) b.box(0, {-0.07f, -rig::kLowerLeg + 0.03f, -0.07f}, {0.07f, -rig::kLowerLeg + 0.07f, 0.07f}, Mat4(1.f), BoxUv::all(R1));
    });
  }
}

// Slimmer than the normal shoe, with a sole of 0.015 instead of 0.025 and no collar. The different
// child name keeps the two kinds apart, and the pieces stay unbound until a caller binds them.
void thinShoes(eng::GameObject& root) {
  PartBuilder shoes(root, "ShoesThin", "shoes_thin", 1);
  shoes.both("Foot", [](PartMesh& m) {
    m.box(0, {-0.048f, -rig::kAnkle + 0.015f, -0.065f}, {0.048f, 0.005f, 0.2f}, Mat4(1.f), BoxUv{R2, R0, R0});
    m.box(0, {-0.05f, -rig::kAnkle, -0.07f}, {0.05f, -rig::kAnkle + 0.015f, 0.205f}, Mat4(1.f), BoxUv::all(R1));
  });
}

// The deck with its graphic on the bottom, the sides and the kicktail tops; the grip
// (material 1) covers the middle.
std::shared_ptr<eng::Mesh> deckMesh() {
  // All boards share this one mesh, so a board's own look has to come from its materials.
  return cachedMesh("deck_graphic", 2, [](PartMesh& b) {
    using rig::kDeckHalfLength;
    using rig::kDeckHalfWidth;
    using rig::kDeckTop;
    // Half the length of the flat middle, and the thickness of the board.
    const float flatHalf = 0.27f, th = 0.022f;
    // The picture runs along the board: u from the tail (-z) to the nose (+z).
    auto span = [&](float z0, float z1) {
      // Maps z linearly to u: the tail end gives 0, the centre 0.5, the nose end 1. Middle and
      // ends use adjoining spans, so the graphic runs on across the bends.
      return UvRect{(z0 + kDeckHalfLength) / (2 * kDeckHalfLength), 0, (z1 + kDeckHalfLength) / (2 * kDeckHalfLength), 1};
    };
    // Middle: the bottom and sides show the graphic, the top the grip.
    UvRect mid = span(-flatHalf, flatHalf);
    // The graphic box stops 0.002 below the deck's top, and the grip fills exactly that layer. The
    // grip is 0.003 narrower on each side, leaving a rim of the board visible.
    b.box(0, {-kDeckHalfWidth, kDeckTop - th, -flatHalf}, {kDeckHalfWidth, kDeckTop - 0.002f, flatHalf}, Mat4(1.f), BoxUv::all(mid));
    b.box(1, {-kDeckHalfWidth + 0.003f, kDeckTop - 0.002f, -flatHalf}, {kDeckHalfWidth - 0.003f, kDeckTop, flatHalf});
    for (float s : {1.f, -1.f}) {
      Mat4 m = glm::translate(Mat4(1.f), Vec3{0, kDeckTop - th / 2, s * flatHalf});
      // The turn is about the edge of the flat part, and the sign follows `s`, so nose and tail
      // both rise by 16 degrees.
      m = m * glm::mat4_cast(eng::angleAxis(-16.f * s, eng::kRight));
      // One centimetre longer than the remaining flat length, as tilting shortens the end's reach
      // along z.
      float len = kDeckHalfLength - flatHalf + 0.01f;
      // The box extends away from the hinge: forwards for the nose, backwards for the tail.
      float z0 = s > 0 ? 0.f : -len, z1 = s > 0 ? len : 0.f;
      UvRect end = s > 0 ? span(flatHalf, kDeckHalfLength) : span(-kDeckHalfLength, -flatHalf);
      b.box(0, {-kDeckHalfWidth * 0.96f, -th / 2, z0}, {kDeckHalfWidth * 0.96f, th / 2, z1}, m, BoxUv::all(end));
    }
  });
}

// Replaces the mesh on the skateboard renderers found below `root`, so it has to run after the
// body function has built the skeleton model. The two materials match the deck mesh's sub-meshes,
// graphic and grip.
void dressDeck(eng::GameObject& root) {
  std::vector<eng::MeshRenderer*> decks = skaterParts(root, "skateboard");
  for (auto* r : decks) {
    r->mesh = deckMesh();
    r->materials.resize(2);
    r->materials[0].name = "deck";
    r->materials[0].color = {1, 1, 1, 1};
    r->materials[1].name = "grip";
    r->materials[1].color = {0.13f, 0.13f, 0.14f, 1};
  }
}

// ------------------------------------------------------------------ names

struct Catalog {
  // Model name to the function that fills an empty holder with that model. Nothing is built until
  // the function is called.
  std::map<std::string, std::function<void(eng::GameObject&)>> models;
};

// Filled once, on first use. The builder lambdas run long after the loops have ended, so they
// capture by value; capturing by reference would leave them with dead loop variables.
Catalog& catalog() {
  static Catalog c = [] {
    Catalog k;
    for (int woman = 0; woman < 2; ++woman) {
      const std::string g = woman ? "w" : "m";
      const std::string body = woman ? "person_women_" : "person_man_";
      // Three sleeve kinds times two leg kinds give six bodies per body kind, named like
      // "person_man_t0p1".
      for (int t = 0; t < 3; ++t)
        for (int p = 0; p < 2; ++p)
          k.models[body + "t" + std::to_string(t) + "p" + std::to_string(p)] = [=](eng::GameObject& r) {
            humanBody(r, woman, t, p);
            dressDeck(r);
          };
      for (int item = 0; item < 10; ++item) {
        // These three items come in types and carry a suffix, as in "head_m6_tp0"; the rest are
        // named plainly, as in "head_m9".
        if (item == 6 || item == 7 || item == 8) {
          int types = item == 8 ? parts::kKnitTypes : parts::kCapTypes;
          for (int ty = 0; ty < types; ++ty) {
            std::string n = "head_" + g + std::to_string(item) + "_tp" + std::to_string(ty);
            // The model name doubles as the mesh key, so geometry and name cannot drift apart.
            k.models[n] = [=](eng::GameObject& r) { headModel(r, woman, item, ty, n); };
          }
        } else {
          std::string n = "head_" + g + std::to_string(item);
          k.models[n] = [=](eng::GameObject& r) { headModel(r, woman, item, 0, n); };
        }
      }
      // The skater template's initial hair is the medium style.
      k.models["hair_" + g + "2"] = [=](eng::GameObject& r) { headModel(r, woman, 2, 0, "head_" + g + "2"); };
      k.models["tops_" + g + "0"] = [=](eng::GameObject& r) { topModel(r, woman, 0, 0, false, "tops_" + g + "0"); };
      // Model 1 stands for all the plain long-sleeved tops, which differ by picture, not shape.
      for (int m : {1, 7, 8, 9})
        for (int ty = 0; ty < parts::kTopTypes; ++ty) {
          std::string n = "tops_" + g + std::to_string(m) + "_tp" + std::to_string(ty);
          k.models[n] = [=](eng::GameObject& r) { topModel(r, woman, m, ty, false, n); };
        }
      // The hoodie's type 2 with the tight hood. It needs its own key, or it would get the loose
      // hood's cached mesh.
      std::string hs = "tops_" + g + "9_tp2s";
      k.models[hs] = [=](eng::GameObject& r) { topModel(r, woman, 9, 2, true, hs); };
      for (int item = 0; item < parts::kPantsItems; ++item) {
        std::string n = "pants_" + g + std::to_string(item);
        k.models[n] = [=](eng::GameObject& r) { pantsModel(r, woman, item, n); };
      }
    }
    k.models["person_robot"] = [](eng::GameObject& r) { creatureBody(r, 2); dressDeck(r); };
    k.models["person_skeleton"] = [](eng::GameObject& r) { creatureBody(r, 3); dressDeck(r); };
    k.models["person_bear"] = [](eng::GameObject& r) { creatureBody(r, 4); dressDeck(r); };
    k.models["person_man_low"] = [](eng::GameObject& r) { lowBody(r, false); dressDeck(r); };
    k.models["person_woman_low"] = [](eng::GameObject& r) { lowBody(r, true); dressDeck(r); };
    k.models["shoes_thin"] = [](eng::GameObject& r) { thinShoes(r); };
    k.models["shoes_normal"] = [](eng::GameObject& r) { normalShoes(r); };
    return k;
  }();
  return c;
}

}  // namespace

// Moves the pieces from wherever they hang now, so a part can be bound again to another skeleton.
// The part object itself stays in place and keeps its list.
void bindPieces(SkinnedPart& part, eng::GameObject& skeleton) {
  auto bones = skeletonBones(skeleton);
  for (eng::GameObject* piece : part.pieces) {
    auto* bp = piece->getComponent<BonePiece>();
    if (!bp) continue;
    // Checking `count` first keeps the lookup from inserting empty entries for unknown names.
    eng::Transform* bone = bones.count(bp->bone) ? bones[bp->bone] : nullptr;
    if (!bone) {
      eng::Log::warning("Clothing: no bone \"" + bp->bone + "\" for a piece of " + part.gameObject()->name);
      continue;
    }
    piece->transform().setParent(bone, false);
    // Piece geometry is written in bone-local terms, so the local transform is reset to identity
    // plus the offset. The builders here leave the offset at zero.
    piece->transform().setLocalPosition(bp->offset);
    piece->transform().setLocalRotation(eng::Quat{1, 0, 0, 0});
    piece->transform().setLocalScale(Vec3{1});
  }
}

// The names come out in alphabetical order, since the catalog is a sorted map.
std::vector<std::string> clothingModelNames() {
  std::vector<std::string> out;
  for (const auto& [name, fn] : catalog().models) out.push_back(name);
  return out;
}

// Stores the builder functions without building a model. A path that already has a template keeps
// it, so a second call changes nothing and an earlier registration wins.
void registerClothing() {
  for (const auto& [name, fn] : catalog().models) {
    const std::string path = "Prefab/chara/" + name;
    if (!eng::Resources::hasTemplate(path)) eng::Resources::registerTemplate(path, fn);
  }
}

}  // namespace content
