#include "content/SkaterModel.h"

#include <cmath>
#include <map>
#include <memory>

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

// ----- small mesh builder ----------------------------------------------------------------

struct MeshBuilder {
  std::shared_ptr<eng::Mesh> mesh = std::make_shared<eng::Mesh>();

  explicit MeshBuilder(const std::string& name, int subMeshes = 1) {
    mesh->name = name;
    mesh->subMeshes.resize(subMeshes);
  }

  void quad(int sub, const Mat4& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    a = Vec3(m * Vec4(a, 1));
    b = Vec3(m * Vec4(b, 1));
    c = Vec3(m * Vec4(c, 1));
    d = Vec3(m * Vec4(d, 1));
    Vec3 n = glm::cross(b - a, d - a);
    if (glm::length(n) < 1e-9f) n = glm::cross(c - b, a - b);
    n = glm::length(n) > 1e-9f ? glm::normalize(n) : Vec3{0, 1, 0};
    uint32_t base = uint32_t(mesh->positions.size());
    for (const Vec3& p : {a, b, c, d}) {
      mesh->positions.push_back(p);
      mesh->normals.push_back(n);
    }
    mesh->uvs.insert(mesh->uvs.end(), {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}});
    auto& idx = mesh->subMeshes[sub].indices;
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // A box from y0 to y1 whose cross-section (x, z sizes) tapers from bottom to top;
  // offset shifts it in x/z. Faces wind so their normals point outwards.
  void taper(int sub, float y0, float y1, Vec2 bottom, Vec2 top, Vec3 offset = Vec3{0}, const Mat4& m = Mat4(1.f)) {
    float bx = bottom.x / 2, bz = bottom.y / 2, tx = top.x / 2, tz = top.y / 2;
    Vec3 o = offset;
    Vec3 b0 = o + Vec3{-bx, y0, -bz}, b1 = o + Vec3{bx, y0, -bz}, b2 = o + Vec3{bx, y0, bz}, b3 = o + Vec3{-bx, y0, bz};
    Vec3 t0 = o + Vec3{-tx, y1, -tz}, t1 = o + Vec3{tx, y1, -tz}, t2 = o + Vec3{tx, y1, tz}, t3 = o + Vec3{-tx, y1, tz};
    quad(sub, m, t0, t3, t2, t1);  // top (+y)
    quad(sub, m, b0, b1, b2, b3);  // bottom (-y)
    quad(sub, m, b3, b2, t2, t3);  // +z
    quad(sub, m, b1, b0, t0, t1);  // -z
    quad(sub, m, b2, b1, t1, t2);  // +x
    quad(sub, m, b0, b3, t3, t0);  // -x
  }

  void box(int sub, Vec3 min, Vec3 max, const Mat4& m = Mat4(1.f)) {
    Vec3 c = (min + max) * 0.5f;
    Vec3 s = max - min;
    taper(sub, min.y, max.y, {s.x, s.z}, {s.x, s.z}, {c.x, 0, c.z}, m);
  }

  // A cylinder along local x centred at c.
  void cylinderX(int sub, Vec3 c, float radius, float length, int segments = 10) {
    uint32_t ring0 = uint32_t(mesh->positions.size());
    float hx = length / 2;
    auto& idx = mesh->subMeshes[sub].indices;
    for (int i = 0; i <= segments; ++i) {
      float a = 6.2831853f * float(i) / float(segments);
      Vec3 n{0, std::cos(a), std::sin(a)};
      for (float side : {-1.f, 1.f}) {
        mesh->positions.push_back(c + Vec3{side * hx, 0, 0} + n * radius);
        mesh->normals.push_back(n);
        mesh->uvs.push_back(Vec2{float(i) / float(segments), side < 0 ? 0.f : 1.f});
      }
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = ring0 + 2 * i, b = a + 1, c2 = a + 2, d = a + 3;
      idx.insert(idx.end(), {a, c2, d, a, d, b});
    }
    for (float side : {-1.f, 1.f}) {
      uint32_t centre = uint32_t(mesh->positions.size());
      Vec3 n{side, 0, 0};
      mesh->positions.push_back(c + Vec3{side * hx, 0, 0});
      mesh->normals.push_back(n);
      mesh->uvs.push_back(Vec2{0.5f, 0.5f});
      for (int i = 0; i <= segments; ++i) {
        float a = 6.2831853f * float(i) / float(segments);
        mesh->positions.push_back(c + Vec3{side * hx, std::cos(a) * radius, std::sin(a) * radius});
        mesh->normals.push_back(n);
        mesh->uvs.push_back(Vec2{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
      }
      for (int i = 0; i < segments; ++i) {
        uint32_t p = centre + 1 + i, q = p + 1;
        if (side > 0)
          idx.insert(idx.end(), {centre, p, q});
        else
          idx.insert(idx.end(), {centre, q, p});
      }
    }
  }
};

eng::Material mat(const std::string& name, eng::Color c) {
  eng::Material m;
  m.name = name;
  m.color = c;
  return m;
}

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
    b.box(1, {-kDeckHalfWidth + 0.003f, kDeckTop - 0.002f, -flatHalf}, {kDeckHalfWidth - 0.003f, kDeckTop, flatHalf});
    // Kicktails, tilted up by 16 degrees.
    for (float s : {1.f, -1.f}) {
      Mat4 m = glm::translate(Mat4(1.f), Vec3{0, kDeckTop - th / 2, s * flatHalf});
      m = m * glm::mat4_cast(angleAxis(-16.f * s, kRight));
      float len = kDeckHalfLength - flatHalf + 0.01f;
      float z0 = s > 0 ? 0.f : -len, z1 = s > 0 ? len : 0.f;
      b.box(0, {-kDeckHalfWidth * 0.96f, -th / 2, z0}, {kDeckHalfWidth * 0.96f, th / 2 - 0.002f, z1}, m);
      b.box(1, {-kDeckHalfWidth * 0.93f, th / 2 - 0.002f, z0}, {kDeckHalfWidth * 0.93f, th / 2, z1}, m);
    }
    return b.mesh;
  });
  part(board, "skateboard", deck, {mat("deck", pal.deck), mat("grip", pal.grip)});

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
    eng::GameObject* t = part(board, name, truck, {mat("truck", pal.metal)}, {0, kDeckTop - 0.022f, z});
    std::string side = name[6] == 'F' ? "F" : "B";
    for (auto [wn, x] : {std::pair{"Wheel." + side + "L", 0.105f}, std::pair{"Wheel." + side + "R", -0.105f}})
      part(t->transform(), wn, wheel, {mat("wheel", pal.wheel)}, {x, -0.058f, 0});
  }
}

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

  auto neck = taperMesh("skater_neck", -0.02f, 0.08f, {0.1f, 0.1f}, {0.09f, 0.09f});
  part(*bones["Head"], "body", neck, {mat("skin", pal.skin)});

  auto head = cached("skater_head_" + g, [&] {
    MeshBuilder b("skater_head_" + g, 2);
    float w = woman ? 0.19f : 0.2f;
    b.taper(0, 0.06f, 0.3f, {w * 0.9f, 0.21f}, {w, 0.23f}, {0, 0, 0.01f});
    // Eyes and mouth on the front (+z) face.
    for (float x : {-0.045f, 0.045f}) b.box(1, {x - 0.018f, 0.185f, 0.12f}, {x + 0.018f, 0.215f, 0.126f});
    b.box(1, {-0.035f, 0.115f, 0.117f}, {0.035f, 0.125f, 0.122f});
    return b.mesh;
  });
  part(*bones["Head"], "face", head, {mat("skin", pal.skin), mat("eyes", pal.eyes)});

  auto hair = cached("skater_hair_" + g, [&] {
    MeshBuilder b("skater_hair_" + g);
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

eng::GameObject* buildSkaterModel(eng::GameObject& parent, bool woman) {
  Palette pal;
  eng::GameObject* root = eng::GameObject::create("SkaterModel", &parent.transform());

  // Bones at the standing pose, so the figure looks right before any clip plays.
  rig::Solved pose = rig::solve(rig::stance());
  std::map<std::string, eng::Transform*> bones;
  for (const auto& b : rig::bones()) {
    eng::Transform* parentT = *b.parent ? bones[b.parent] : &root->transform();
    eng::GameObject* go = eng::GameObject::create(b.name, parentT);
    const auto& tr = pose[b.name];
    go->transform().setLocalPosition(tr.pos);
    go->transform().setLocalRotation(tr.rot);
    bones[b.name] = &go->transform();
  }
  buildBoard(*bones["Board"], pal);
  buildBody(bones, woman, pal);

  registerSkaterClips();
  auto* anim = root->addComponent<eng::AnimationPlayer>();
  for (const auto& c : skaterClips()) anim->addClip(c);
  return root;
}

std::vector<eng::MeshRenderer*> skaterParts(eng::GameObject& model, const std::string& name) {
  std::vector<eng::MeshRenderer*> out;
  collectParts(model.transform(), name, out);
  return out;
}

}  // namespace content
