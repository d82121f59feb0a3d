/*
 * Builds a low-poly skater and skateboard out of boxes, tapered blocks and cylinders, and hangs
 * them on a hierarchy of named bones. The skeleton comes first, posed and carrying the board and
 * an animation player with the clips; the body is then added by looking the bones up again by
 * name. Meshes live in one cache shared by all skaters, while materials are made per part. Names
 * tie it together: clips and body code find bones by name, and parts are later fetched by the name
 * of their object.
 */
#include "content/SkaterModel.h"

#include <cmath>
#include <map>
#include <memory>

#include "content/PartMesh.h"
#include "content/SkaterClips.h"
#include "content/SkaterRig.h"
#include "engine/animation.h"
#include "engine/graphics.h"
#include "engine/object.h"

namespace content {

namespace {

using namespace rig;
using rig::kDeckHalfLength;
using rig::kDeckHalfWidth;
using rig::kDeckTop;

using MeshBuilder = PartMesh;

// Makes a new value per call, so each renderer holds its own materials even where the mesh is
// shared.
eng::Material mat(const std::string& name, eng::Color c) {
  eng::Material m;
  m.name = name;
  m.color = c;
  return m;
}

// These are the man's colours; buildBody replaces tops and pants for the woman and takes the rest
// from here.
struct Palette {
  eng::Color skin{0.93f, 0.76f, 0.62f, 1};
  eng::Color hair{0.2f, 0.13f, 0.09f, 1};
  eng::Color tops{0.86f, 0.32f, 0.2f, 1};
  eng::Color pants{0.22f, 0.31f, 0.5f, 1};
  eng::Color shoes{0.93f, 0.93f, 0.9f, 1};
  eng::Color sole{0.18f, 0.18f, 0.2f, 1};
  eng::Color eyes{0.1f, 0.08f, 0.08f, 1};
  eng::Color deck{0.82f, 0.63f, 0.42f, 1};
  eng::Color grip{0.13f, 0.13f, 0.14f, 1};
  eng::Color metal{0.72f, 0.74f, 0.77f, 1};
  eng::Color wheel{0.96f, 0.92f, 0.78f, 1};
};

// Hangs a rendered child on a bone, so it follows the bone's motion. The order of mats must match
// the sub-mesh numbers of the mesh. With the default offset the mesh origin lies on the joint.
eng::GameObject* part(eng::Transform& bone, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                      std::vector<eng::Material> mats, Vec3 at = Vec3{0}) {
  eng::GameObject* go = eng::GameObject::create(name, &bone);
  go->transform().setLocalPosition(at);
  auto* r = go->addComponent<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = std::move(mats);
  return go;
}

// Meshes are the same for every skater of a body kind; build each once.
std::shared_ptr<eng::Mesh> cached(const std::string& key, const std::function<std::shared_ptr<eng::Mesh>()>& make) {
  // The first mesh built under a key is returned for every later call, whatever make would build.
  // So a key must differ wherever the shape does, which is why body meshes that vary carry the "w"
  // or "m" suffix.
  static std::map<std::string, std::shared_ptr<eng::Mesh>> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto m = make();
  cache[key] = m;
  return m;
}

// A mesh of one tapered box (MeshBuilder::taper on sub-mesh 0), named and cached by key.
std::shared_ptr<eng::Mesh> taperMesh(const std::string& key, float y0, float y1, Vec2 bottom, Vec2 top) {
  return cached(key, [&] {
    MeshBuilder b(key);
    b.taper(0, y0, y1, bottom, top);
    return b.mesh;
  });
}

void buildBoard(eng::Transform& board, const Palette& pal) {
  auto deck = cached("skater_deck", [] {
    MeshBuilder b("skater_deck", 2);
    const float flatHalf = 0.27f, th = 0.022f;
    // Middle: sub-mesh 0 wood sides and bottom, sub-mesh 1 the grip on top.
    b.box(0, {-kDeckHalfWidth, kDeckTop - th, -flatHalf}, {kDeckHalfWidth, kDeckTop - 0.002f, flatHalf});
    // The grip is a 0.002 layer on top of the wood box, which stops that much lower, so the two
    // don't overlap. It is inset by 0.003 on each side.
    b.box(1, {-kDeckHalfWidth + 0.003f, kDeckTop - 0.002f, -flatHalf}, {kDeckHalfWidth - 0.003f, kDeckTop, flatHalf});
    // Kicktails, tilted up by 16 degrees.
    for (float s : {1.f, -1.f}) {
      // The pivot is at the end of the flat part, halfway through the thickness, so the tail's
      // local span of -th/2 to th/2 continues the middle section.
      Mat4 m = glm::translate(Mat4(1.f), Vec3{0, kDeckTop - th / 2, s * flatHalf});
      // The sign follows s because the tails point in opposite z directions; with one sign for
      // both, one end would tilt down.
      m = m * glm::mat4_cast(angleAxis(-16.f * s, kRight));
      float len = kDeckHalfLength - flatHalf + 0.01f;
      // The box runs outward from the pivot: 0 to len at the front, -len to 0 at the back.
      float z0 = s > 0 ? 0.f : -len, z1 = s > 0 ? len : 0.f;
      b.box(0, {-kDeckHalfWidth * 0.96f, -th / 2, z0}, {kDeckHalfWidth * 0.96f, th / 2 - 0.002f, z1}, m);
      b.box(1, {-kDeckHalfWidth * 0.93f, th / 2 - 0.002f, z0}, {kDeckHalfWidth * 0.93f, th / 2, z1}, m);
    }
    return b.mesh;
  });
  part(board, "skateboard", deck, {mat("deck", pal.deck), mat("grip", pal.grip)});

  // Modelled downward from y = 0, the underside of the deck. The axle height of -0.058 is repeated
  // in the wheel offsets below, so change both together.
  auto truck = cached("skater_truck", [] {
    MeshBuilder b("skater_truck");
    b.box(0, {-0.045f, -0.022f, -0.035f}, {0.045f, 0, 0.035f});  // base plate
    b.taper(0, -0.05f, -0.02f, {0.05f, 0.04f}, {0.03f, 0.03f});  // kingpin block
    b.cylinderX(0, {0, -0.058f, 0}, 0.012f, 0.2f, 8);            // hanger and axle
    return b.mesh;
  });
  auto wheel = cached("skater_wheel", [] {
    MeshBuilder b("skater_wheel");
    b.cylinderX(0, {0, 0, 0}, 0.027f, 0.034f, 12);
    return b.mesh;
  });
  for (auto [name, z] : {std::pair{"Truck.F", 0.25f}, std::pair{"Truck.B", -0.25f}}) {
    // The 0.022 equals the deck thickness th above; a thicker deck needs the same change here.
    eng::GameObject* t = part(board, name, truck, {mat("truck", pal.metal)}, {0, kDeckTop - 0.022f, z});
    // Index 6 is the letter after "Truck.", so "Truck.F" gives wheels "Wheel.FL" and "Wheel.FR".
    std::string side = name[6] == 'F' ? "F" : "B";
    for (auto [wn, x] : {std::pair{"Wheel." + side + "L", 0.105f}, std::pair{"Wheel." + side + "R", -0.105f}})
      part(t->transform(), wn, wheel, {mat("wheel", pal.wheel)}, {x, -0.058f, 0});
  }
}

// Every bone named here must be in the map and non-null, since each entry is dereferenced
// unchecked. Sizes scale by body kind: the chest top is 0.4 wide for the man and 0.4 * 0.86 =
// 0.344 for the woman.
void buildBody(std::map<std::string, eng::Transform*>& bones, bool woman, const Palette& pal) {
  const std::string g = woman ? "w" : "m";
  float sh = woman ? 0.86f : 1.f;  // shoulder and waist width
  eng::Color tops = woman ? eng::Color{0.2f, 0.62f, 0.66f, 1} : pal.tops;
  eng::Color pants = woman ? eng::Color{0.16f, 0.16f, 0.2f, 1} : pal.pants;

  auto hips =
      taperMesh("skater_hips_" + g, -0.1f, 0.11f, {0.32f * sh * (woman ? 1.05f : 1.f), 0.2f}, {0.3f * sh, 0.19f});
  part(*bones["Hips"], "pants", hips, {mat("pants", pants)});

  auto belly = taperMesh("skater_belly_" + g, 0, 0.22f, {0.29f * sh, 0.19f}, {0.32f * sh, 0.2f});
  part(*bones["Spine"], "tops", belly, {mat("tops", tops)});

  auto chest = taperMesh("skater_chest_" + g, 0, 0.25f, {0.33f * sh, 0.21f}, {0.4f * sh, 0.2f});
  part(*bones["Chest"], "tops", chest, {mat("tops", tops)});

  // No suffix in the key, as the neck has the same size for both kinds; the hand and foot work the
  // same way.
  auto neck = taperMesh("skater_neck", -0.02f, 0.08f, {0.1f, 0.1f}, {0.09f, 0.09f});
  part(*bones["Head"], "body", neck, {mat("skin", pal.skin)});

  auto head = cached("skater_head_" + g, [&] {
    MeshBuilder b("skater_head_" + g, 2);
    float w = woman ? 0.19f : 0.2f;
    b.taper(0, 0.06f, 0.3f, {w * 0.9f, 0.21f}, {w, 0.23f}, {0, 0, 0.01f});
    // Eyes and mouth on the front (+z) face.
    for (float x : {-0.045f, 0.045f}) b.box(1, {x - 0.018f, 0.185f, 0.12f}, {x + 0.018f, 0.215f, 0.126f});
    // The mouth shares sub-mesh 1 with the eyes and so takes their colour.
    b.box(1, {-0.035f, 0.115f, 0.117f}, {0.035f, 0.125f, 0.122f});
    return b.mesh;
  });
  part(*bones["Head"], "face", head, {mat("skin", pal.skin), mat("eyes", pal.eyes)});

  auto hair = cached("skater_hair_" + g, [&] {
    MeshBuilder b("skater_hair_" + g);
    // Slightly wider than the head (0.2 against 0.19, or 0.21 against 0.2), so the hair encloses
    // the skull instead of lying flush with it.
    float w = woman ? 0.2f : 0.21f;
    b.box(0, {-w / 2 - 0.005f, 0.26f, -0.115f}, {w / 2 + 0.005f, 0.33f, 0.125f});  // crown
    b.box(0, {-w / 2 - 0.01f, 0.16f, -0.125f}, {w / 2 + 0.01f, 0.27f, -0.04f});    // back
    if (woman) {
      b.box(0, {-w / 2 - 0.012f, -0.04f, -0.13f}, {w / 2 + 0.012f, 0.17f, -0.07f});  // long hair
      for (float x : {-1.f, 1.f}) b.box(0, {x * (w / 2) - 0.015f, 0.02f, -0.08f}, {x * (w / 2) + 0.015f, 0.26f, 0.06f});
    } else {
      for (float x : {-1.f, 1.f}) b.box(0, {x * (w / 2) - 0.012f, 0.2f, -0.09f}, {x * (w / 2) + 0.012f, 0.28f, 0.03f});
    }
    return b.mesh;
  });
  part(*bones["Head"], "hair", hair, {mat("hair", pal.hair)});

  const float arm = woman ? 0.88f : 1.f, leg = woman ? 0.9f : 1.f;  // arm and leg thickness
  // Limb meshes hang from their joint along -y by the bone length and reach a little above it,
  // which hides the gap when the joint bends.
  auto upperArm = taperMesh("skater_upperarm_" + g, -rig::kUpperArm, 0.03f, {0.085f * arm, 0.085f * arm},
                            {0.11f * arm, 0.1f * arm});
  auto lowerArm = taperMesh("skater_lowerarm_" + g, -rig::kLowerArm, 0.01f, {0.06f * arm, 0.06f * arm},
                            {0.075f * arm, 0.075f * arm});
  auto hand = taperMesh("skater_hand", -0.1f, 0.0f, {0.075f, 0.035f}, {0.07f, 0.045f});
  auto upperLeg =
      taperMesh("skater_upperleg_" + g, -rig::kUpperLeg, 0.04f, {0.12f * leg, 0.12f * leg}, {0.16f * leg, 0.16f * leg});
  auto lowerLeg = taperMesh("skater_lowerleg_" + g, -rig::kLowerLeg + 0.02f, 0.02f, {0.1f * leg, 0.1f * leg},
                            {0.125f * leg, 0.125f * leg});
  auto foot = cached("skater_foot", [] {
    MeshBuilder b("skater_foot", 2);
    // The upper starts where the sole ends, and the sole's bottom lies exactly kAnkle below the
    // foot bone.
    b.box(0, {-0.05f, -rig::kAnkle + 0.02f, -0.065f}, {0.05f, 0.03f, 0.2f});
    b.box(1, {-0.052f, -rig::kAnkle, -0.07f}, {0.052f, -rig::kAnkle + 0.02f, 0.21f});
    return b.mesh;
  });
  for (const char* s : {"L", "R"}) {
    std::string side = s;
    part(*bones["UpperArm." + side], "tops", upperArm, {mat("tops", tops)});
    part(*bones["LowerArm." + side], "body", lowerArm, {mat("skin", pal.skin)});
    part(*bones["Hand." + side], "body", hand, {mat("skin", pal.skin)});
    part(*bones["UpperLeg." + side], "pants", upperLeg, {mat("pants", pants)});
    part(*bones["LowerLeg." + side], "pants", lowerLeg, {mat("pants", pants)});
    part(*bones["Foot." + side], "Shoes", foot, {mat("shoes", pal.shoes), mat("sole", pal.sole)});
  }
}

// Depth-first, including t itself. A match without a renderer is skipped, but its children are
// still searched.
void collectParts(eng::Transform& t, const std::string& name, std::vector<eng::MeshRenderer*>& out) {
  if (t.gameObject()->name == name)
    if (auto* r = t.gameObject()->getComponent<eng::MeshRenderer>()) out.push_back(r);
  for (auto* ch : t.children()) collectParts(*ch, name, out);
}

}  // namespace

const std::vector<std::string>& skaterBoneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& b : rig::bones()) n.push_back(b.name);
    return n;
  }();
  return names;
}

namespace {
// Fills only names already present as keys, so meshes and other objects are ignored. The first
// match in depth-first order wins, and a destroyed object is skipped with its whole subtree.
void collectBones(eng::Transform& t, std::map<std::string, eng::Transform*>& out) {
  for (eng::Transform* c : t.children()) {
    if (c->gameObject()->isDestroyed()) continue;
    const std::string& n = c->gameObject()->name;
    if (out.count(n) && !out[n]) out[n] = c;
    collectBones(*c, out);
  }
}
}  // namespace

// Every rig bone is a key in the result; one that isn't found below the model stays null, so
// callers must check or be sure the skeleton is complete.
std::map<std::string, eng::Transform*> skeletonBones(eng::GameObject& model) {
  std::map<std::string, eng::Transform*> out;
  for (const auto& b : rig::bones()) out[b.name] = nullptr;
  collectBones(model.transform(), out);
  return out;
}

eng::GameObject* buildSkeleton(eng::GameObject& parent) {
  Palette pal;
  eng::GameObject* root = eng::GameObject::create("SkaterModel", &parent.transform());

  // Bones at the standing pose, so the figure looks right before any clip plays.
  rig::Solved pose = rig::solve(rig::stance());
  std::map<std::string, eng::Transform*> bones;
  for (const auto& b : rig::bones()) {
    // An empty parent name means the bone hangs on the root. Otherwise the parent must come
    // earlier in rig::bones(), or this lookup would yield null.
    eng::Transform* parentT = *b.parent ? bones[b.parent] : &root->transform();
    eng::GameObject* go = eng::GameObject::create(b.name, parentT);
    const auto& tr = pose[b.name];
    go->transform().setLocalPosition(tr.pos);
    go->transform().setLocalRotation(tr.rot);
    bones[b.name] = &go->transform();
  }
  buildBoard(*bones["Board"], pal);

  registerSkaterClips();
  auto* anim = root->addComponent<eng::AnimationPlayer>();
  for (const auto& c : skaterClips()) anim->addClip(c);
  return root;
}

// The skeleton must exist before the body, because buildBody attaches to its bones.
eng::GameObject* buildSkaterModel(eng::GameObject& parent, bool woman) {
  eng::GameObject* root = buildSkeleton(parent);
  auto bones = skeletonBones(*root);
  buildBody(bones, woman, Palette{});
  return root;
}

// One name can cover several renderers: "pants" gives five, the hips and four leg segments. An
// unknown name gives an empty list.
std::vector<eng::MeshRenderer*> skaterParts(eng::GameObject& model, const std::string& name) {
  std::vector<eng::MeshRenderer*> out;
  collectParts(model.transform(), name, out);
  return out;
}

}  // namespace content
