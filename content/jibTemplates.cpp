// Park object templates: every kind of the catalog as real geometry with colliders that
// match what is drawn, grind volumes along rails, edges and copings, touch targets for
// the editor, and the sections built from parts. docs/park-objects.md lists them.
//
// Index: helpers -- ramp profiles -- boxes and ledges -- banks and corners -- rails --
// stairs -- big ramps -- specials (warp, glow, tunnels) -- props -- sections -- registry.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "content/jibContent.h"
#include "content/jibShapes.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/resources.h"

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

namespace jibcontent {

std::function<void(GameObject&, int)> addGrindCol;
std::function<void(GameObject&)> addWarpCol;
void registerMaterialTextures();
void registerEditorContent();

namespace {

constexpr int EDGE = 1, PIPE = 2, RAIL = 3, BOOST = 4;
constexpr float kPi = 3.14159265f;

// Default material ids (see jibMats.cpp).
constexpr int M_CONCRETE = 0, M_WOOD = 2, M_PLY = 4, M_RED = 5, M_BLUE = 6, M_GREEN = 7, M_METAL = 8, M_METAL_DARK = 9,
              M_YELLOW = 11, M_WHITE = 12, M_BRICK = 13, M_GRANITE = 15, M_RAIL = 18, M_RAIL_RED = 19, M_SKATELITE = 22;

// ---------------------------------------------------------------------------------
// Helpers

struct Shape {
  std::shared_ptr<eng::Mesh> mesh;
  eng::ColliderDef collider;
  bool hasCollider = false;
};

enum class Coll { None, Mesh, Hull, Box };

// Meshes never change once built, so instances of a template share them.
const Shape& shapeOf(const std::string& key, const std::function<void(MeshBuilder&)>& build, Coll coll) {
  static std::map<std::string, Shape> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MeshBuilder mb;
  build(mb);
  Shape s;
  s.mesh = mb.mesh(key);
  if (coll == Coll::Mesh) {
    s.collider = mb.meshCollider();
    s.hasCollider = true;
  } else if (coll == Coll::Hull) {
    s.collider = mb.hullCollider();
    s.hasCollider = true;
  } else if (coll == Coll::Box) {
    Vec3 mn, mx;
    s.mesh->bounds(mn, mx);
    s.collider.type = eng::ShapeType::Box;
    s.collider.center = (mn + mx) * 0.5f;
    s.collider.size = mx - mn;
    s.hasCollider = true;
  }
  // Riding surfaces are frictionless: the board's rolling is the skater's own business.
  s.collider.friction = 0;
  return cache.emplace(key, std::move(s)).first->second;
}

void putRenderer(GameObject& go, const Shape& s, int mat0, int mat1) {
  auto* r = go.addComponent<eng::MeshRenderer>();
  r->mesh = s.mesh;
  r->materials = {material(mat0), material(mat1)};
}

// The root of a single object: renderer, collider, tag.
void single(GameObject& root, const std::string& key, const std::function<void(MeshBuilder&)>& build, Coll coll,
            int mat0, int mat1) {
  root.tag = "Jib";
  const Shape& s = shapeOf(key, build, coll);
  putRenderer(root, s, mat0, mat1);
  if (s.hasCollider) root.addComponent<eng::Collider>(s.collider);
}

// A grind volume: a trigger box along the child's local z, `len` long, tagged
// "GrindCollider", with the game's grind component.
GameObject* line(GameObject& parent, const std::string& name, Vec3 center, Vec3 euler, float len, int kind,
                 float thick = 0.35f) {
  GameObject* g = GameObject::create(name, &parent.transform());
  g->tag = "GrindCollider";
  g->transform().setLocalPosition(center);
  g->transform().setLocalEulerAngles(euler);
  g->transform().setLocalScale(Vec3{1, 1, len});
  eng::ColliderDef d;
  d.type = eng::ShapeType::Box;
  d.size = Vec3{thick, thick, 1};
  d.isTrigger = true;
  g->addComponent<eng::Collider>(d);
  if (euler != Vec3{0}) {
    auto* fit = g->addComponent<JibAxisFit>();
    fit->design = Vec3{1, 1, len};
    fit->fit();
  }
  if (addGrindCol) addGrindCol(*g, kind);
  return g;
}

// A larger invisible target for selecting thin objects in the editor (off while riding).
void touchCol(GameObject& root, Vec3 center, Vec3 size) {
  GameObject* t = GameObject::create("touchCol", &root.transform());
  t->tag = "JibRail";
  eng::ColliderDef d;
  d.type = eng::ShapeType::Box;
  d.center = center;
  d.size = size;
  d.isTrigger = true;
  t->addComponent<eng::Collider>(d);
  t->setActive(false);
}

// A solid part child (rail bar, post) that selects its parent.
void solidChild(GameObject& root, const std::string& name, Vec3 center, Vec3 size, Vec3 euler = Vec3{0}) {
  GameObject* c = GameObject::create(name, &root.transform());
  c->tag = "JibRail";
  c->transform().setLocalPosition(center);
  c->transform().setLocalEulerAngles(euler);
  eng::ColliderDef d;
  d.type = eng::ShapeType::Box;
  d.size = size;
  d.friction = 0;
  c->addComponent<eng::Collider>(d);
}

std::string key(const char* base, int id) { return std::string("Mesh/jib/") + base + "_" + std::to_string(id); }

// ---------------------------------------------------------------------------------
// Ramp profiles (local z from low to high, y up). The block face the side objects stand
// against is at the profile's high end; all reach 1.5 (the block's height per unit of
// scale) at the generator's scales.

constexpr float kBankZ0 = 2.0f - 1.5f / 0.37388f;  // 20.5 degree bank ending at z 2, height 1.5

float fBank(float z) { return z <= kBankZ0 ? 0 : z >= 2 ? 1.5f : 1.5f * (z - kBankZ0) / (2 - kBankZ0); }
float fBankDeck(float z) { return z <= -4.5f ? 0 : z >= 1.5f ? 1.5f : 1.5f * (z + 4.5f) / 6.0f; }
// Quarter pipe: radius 5 arc from z -2.5 to the lip at z 1.5 (height 2), deck to 2.5.
float fQuarter(float z) {
  if (z <= -2.5f) return 0;
  if (z >= 1.5f) return 2;
  float u = z + 2.5f;
  return 5 - std::sqrt(25 - u * u);
}
float fWallBank(float z) { return z <= -2.5f ? 0 : z >= 1.5f ? 2.5f : 2.5f * (z + 2.5f) / 4.0f; }
// Kicker of the gap: curved launch from z -2 to the lip at z 2, height 1.5; open gap to 4.
float fKicker17(float z) {
  if (z <= -2 || z > 2) return 0;
  float u = (z + 2) / 4;
  return 1.5f * u * u;
}
// Stair slopes through the step noses.
float fStairs30(float z) { return z <= -2.8f ? 0 : z >= 1.2f ? 1.5f : 0.375f * (z + 2.8f); }
float fStairs32(float z) { return z <= -5 ? 0 : z >= 3 ? 1.5f : 1.5f * (z + 5) / 8; }

std::vector<Vec2> sample(const std::function<float(float)>& f, float z0, float z1, int n) {
  std::vector<Vec2> v;
  for (int k = 0; k <= n; ++k) {
    float z = z0 + (z1 - z0) * k / n;
    v.push_back(Vec2{z, f(z)});
  }
  return v;
}

// ---------------------------------------------------------------------------------
// Boxes and ledges

// A box with metal angle strips on its top long edges and EDGE lines along them.
void boxWithEdges(GameObject& root, int id, float w, float h, float l, int mat0, int mat1, bool lines = true) {
  single(
      root, key("box", id),
      [&](MeshBuilder& mb) {
        mb.box(0, Vec3{-w / 2, 0, -l / 2}, Vec3{w / 2, h, l / 2});
        mb.box(1, Vec3{-w / 2 - 0.03f, h - 0.06f, -l / 2}, Vec3{-w / 2 + 0.06f, h + 0.02f, l / 2});
        mb.box(1, Vec3{w / 2 - 0.06f, h - 0.06f, -l / 2}, Vec3{w / 2 + 0.03f, h + 0.02f, l / 2});
      },
      Coll::Box, mat0, mat1);
  if (lines) {
    line(root, "edgeL", Vec3{-w / 2, h, 0}, Vec3{0}, l, EDGE);
    line(root, "edgeR", Vec3{w / 2, h, 0}, Vec3{0}, l, EDGE);
  }
}

void block2(GameObject& root) {
  // 12 x 12 per unit of scale, 1.5 high; coping strips all round.
  single(
      root, "Mesh/jib/block_2",
      [](MeshBuilder& mb) {
        mb.box(0, Vec3{-6, 0, -6}, Vec3{6, 1.5f, 6});
        mb.box(1, Vec3{-6.03f, 1.44f, -6.03f}, Vec3{6.03f, 1.52f, -5.94f});
        mb.box(1, Vec3{-6.03f, 1.44f, 5.94f}, Vec3{6.03f, 1.52f, 6.03f});
        mb.box(1, Vec3{-6.03f, 1.44f, -6.03f}, Vec3{-5.94f, 1.52f, 6.03f});
        mb.box(1, Vec3{5.94f, 1.44f, -6.03f}, Vec3{6.03f, 1.52f, 6.03f});
      },
      Coll::Box, M_CONCRETE, M_METAL);
  line(root, "edgeN", Vec3{0, 1.5f, 6}, Vec3{0, 90, 0}, 12, EDGE);
  line(root, "edgeS", Vec3{0, 1.5f, -6}, Vec3{0, 90, 0}, 12, EDGE);
  line(root, "edgeE", Vec3{6, 1.5f, 0}, Vec3{0}, 12, EDGE);
  line(root, "edgeW", Vec3{-6, 1.5f, 0}, Vec3{0}, 12, EDGE);
}

// Ledges 20-24: a tall narrow box (its foot sinks into the slope it stands on), two
// grind edges "col" and "col (1)".
constexpr float kLedgeTop = 2.0f;
void ledge(GameObject& root, int id, float len) {
  float z0 = -len / 2 + 0.6f, z1 = len / 2 + 0.6f;
  single(
      root, key("ledge", id),
      [&](MeshBuilder& mb) {
        mb.box(0, Vec3{-0.3f, -3.0f, z0}, Vec3{0.3f, kLedgeTop, z1});
        mb.box(1, Vec3{-0.33f, kLedgeTop - 0.06f, z0}, Vec3{-0.24f, kLedgeTop + 0.02f, z1});
        mb.box(1, Vec3{0.24f, kLedgeTop - 0.06f, z0}, Vec3{0.33f, kLedgeTop + 0.02f, z1});
      },
      Coll::Box, M_GRANITE, M_METAL);
  line(root, "col", Vec3{-0.3f, kLedgeTop, (z0 + z1) / 2}, Vec3{0}, len, EDGE);
  line(root, "col (1)", Vec3{0.3f, kLedgeTop, (z0 + z1) / 2}, Vec3{0}, len, EDGE);
}

// ---------------------------------------------------------------------------------
// Banks, side objects and corners

void extruded(GameObject& root, const std::string& k, const std::vector<Vec2>& prof, float x0, float x1, int mat0,
              int mat1, const std::function<void(MeshBuilder&)>& extra = nullptr) {
  single(
      root, k,
      [&](MeshBuilder& mb) {
        mb.profile(0, prof, x0, x1, 1);
        if (extra) extra(mb);
      },
      Coll::Mesh, mat0, mat1);
}

// Corner pieces as height fields over the quadrant outside a block corner.
void cornerField(GameObject& root, const std::string& k, const std::function<float(float, float)>& h, float x0,
                 float x1, float z0, float z1, int n, int mat0, int mat1) {
  single(
      root, k, [&](MeshBuilder& mb) { mb.heightField(0, h, x0, x1, z0, z1, n, n, 1); }, Coll::Mesh, mat0, mat1);
}

// Round corner around the block corner point (cx, cz) in local space, for the c >= 3
// corners (the block lies at x < cx, z > cz).
std::function<float(float, float)> roundAround(float cx, float cz, float face, const std::function<float(float)>& f) {
  return [=](float x, float z) {
    float dx = std::max(0.0f, x - cx), dz = std::max(0.0f, cz - z);
    float r = std::sqrt(dx * dx + dz * dz);
    return f(face - r);
  };
}

void copingArc(GameObject& root, float cx, float cz, float r, float y, int segs, int kind) {
  for (int s = 0; s < segs; ++s) {
    float a0 = (90.0f * s) / segs, a1 = (90.0f * (s + 1)) / segs, am = (a0 + a1) / 2 * kPi / 180;
    float chord = 2 * r * std::sin((a1 - a0) * kPi / 360);
    // the arc runs from +x (angle 0) to -z (angle 90) around (cx, cz)
    Vec3 c{cx + r * std::cos(am), y, cz - r * std::sin(am)};
    Vec3 t{-std::sin(am), 0, -std::cos(am)};  // tangent
    float heading = std::atan2(t.x, t.z) * 180 / kPi;
    line(root, "coping" + std::to_string(s), c, Vec3{0, heading, 0}, chord, kind);
  }
}

// ---------------------------------------------------------------------------------
// Rails

// Rails 25-29 and 35-40: a round bar on posts; one grind line "col".
void rail(GameObject& root, int id, float len, float height, int kind, int matBar, float postDepth) {
  float z0 = -len / 2, z1 = len / 2;
  int posts = std::max(2, static_cast<int>(len / 4) + 1);
  single(
      root, key("rail", id),
      [&](MeshBuilder& mb) {
        mb.cylinder(1, Vec3{0, height, z0}, Vec3{0, height, z1}, 0.05f, 10);
        for (int p = 0; p < posts; ++p) {
          float z = z0 + 0.2f + (len - 0.4f) * p / (posts - 1);
          mb.cylinder(0, Vec3{0, postDepth, z}, Vec3{0, height - 0.04f, z}, 0.04f, 8);
        }
      },
      Coll::None, M_METAL_DARK, matBar);
  solidChild(root, "bar", Vec3{0, height - 0.05f, 0}, Vec3{0.1f, 0.1f, len});
  line(root, "col", Vec3{0, height, 0}, Vec3{0}, len, kind, 0.4f);
  touchCol(root, Vec3{0, height / 2, 0}, Vec3{1.2f, std::max(1.0f, height + 0.4f), len});
}

// 36: two bars in line that hang below the pivot, set by the generator from above. Its
// pivot sits a fixed distance out and up while the rail scales with H, so the bar height
// -0.65 is chosen for every block height: pitched 20.5 degrees (6 m out, H - 0.3 up) the
// slope bar "col" runs over the bank or quarter pipe and the front bar lies under the
// floor; level (2 m out, H - 0.08 up) the front bar "colFront" is a flat bar in front of
// the quarter pipe and the slope bar lies hidden in the transition (see docs).
void slopeRail36(GameObject& root) {
  const float y = -0.65f;
  const float s0 = 2.2f, s1 = 5.6f;    // slope bar
  const float f0 = -5.6f, f1 = -1.6f;  // front bar
  single(
      root, "Mesh/jib/rail_36",
      [&](MeshBuilder& mb) {
        for (auto [z0, z1] : {std::pair{s0, s1}, std::pair{f0, f1}}) {
          mb.cylinder(1, Vec3{0, y, z0}, Vec3{0, y, z1}, 0.05f, 10);
          for (float z : {z0 + 0.2f, (z0 + z1) / 2, z1 - 0.2f})
            mb.cylinder(0, Vec3{0, y - 2.0f, z}, Vec3{0, y, z}, 0.04f, 8);
        }
      },
      Coll::None, M_METAL_DARK, M_RAIL);
  solidChild(root, "bar", Vec3{0, y - 0.05f, (s0 + s1) / 2}, Vec3{0.1f, 0.1f, s1 - s0});
  solidChild(root, "barFront", Vec3{0, y - 0.05f, (f0 + f1) / 2}, Vec3{0.1f, 0.1f, f1 - f0});
  line(root, "col", Vec3{0, y, (s0 + s1) / 2}, Vec3{0}, s1 - s0, RAIL, 0.4f);
  line(root, "colFront", Vec3{0, y, (f0 + f1) / 2}, Vec3{0}, f1 - f0, RAIL, 0.4f);
  touchCol(root, Vec3{0, y, (f0 + s1) / 2}, Vec3{1.2f, 1.2f, s1 - f0});
}

// ---------------------------------------------------------------------------------
// Stairs

void stairs(GameObject& root, int id, float width, float depth, int steps, float height,
            const std::function<float(float)>& slope) {
  float run = depth / steps, rise = height / steps;
  root.tag = "Jib";
  const Shape& draw = shapeOf(
      key("stairs", id),
      [&](MeshBuilder& mb) {
        for (int k = 0; k < steps; ++k) {
          float z = -depth / 2 + run * k;
          mb.box(0, Vec3{-width / 2, 0, z}, Vec3{width / 2, rise * (k + 1), depth / 2});
          mb.box(1, Vec3{-width / 2, rise * (k + 1) - 0.04f, z}, Vec3{width / 2, rise * (k + 1), z + 0.06f});
        }
      },
      Coll::None);
  putRenderer(root, draw, M_CONCRETE, M_METAL);
  // The riding surface runs over the step noses.
  const Shape& col = shapeOf(
      key("stairsCol", id),
      [&](MeshBuilder& mb) { mb.profile(0, sample(slope, -depth / 2 - 0.8f, depth / 2, 8), -width / 2, width / 2); },
      Coll::Mesh);
  root.addComponent<eng::Collider>(col.collider);
}

// Stepped hip corner of stairs around the block corner (cx, cz).
void stairCorner(GameObject& root, int id, float half, int steps, float height,
                 const std::function<float(float)>& slope) {
  float run = 2 * half / steps, rise = height / steps;
  root.tag = "Jib";
  const Shape& draw = shapeOf(
      key("stairCorner", id),
      [&](MeshBuilder& mb) {
        for (int k = 0; k < steps; ++k) {
          float s = -half + run * k;
          mb.box(0, Vec3{-half, 0, s}, Vec3{half - run * k, rise * (k + 1), half});
        }
      },
      Coll::None);
  putRenderer(root, draw, M_CONCRETE, M_METAL);
  const Shape& col = shapeOf(
      key("stairCornerCol", id),
      [&](MeshBuilder& mb) {
        mb.heightField(
            0, [&](float x, float z) { return std::min(slope(z), slope(-x)); }, -half, half + 0.8f, -half - 0.8f, half,
            10, 10);
      },
      Coll::Mesh);
  root.addComponent<eng::Collider>(col.collider);
}

// ---------------------------------------------------------------------------------
// Specials

void glowMaterial(GameObject& go, eng::Color c) {
  auto* r = go.getComponent<eng::MeshRenderer>();
  if (!r) return;
  for (auto& m : r->materials) {
    m = eng::Material{};
    m.name = "glow";
    m.color = c;
    m.emission = eng::Color{c.r, c.g, c.b, 1};
  }
  go.layer = eng::Layer::Glow;
}

void ownMaterials(GameObject& go, eng::Color a, eng::Color b, const char* name) {
  auto* r = go.getComponent<eng::MeshRenderer>();
  if (!r) return;
  r->materials[0] = eng::Material{};
  r->materials[0].name = std::string(name) + "_body";
  r->materials[0].color = a;
  if (r->materials.size() > 1) {
    r->materials[1] = eng::Material{};
    r->materials[1].name = std::string(name) + "_trim";
    r->materials[1].color = b;
  }
}

void warp59(GameObject& root) {
  root.tag = "Jib";
  const Shape& s = shapeOf(
      "Mesh/jib/warp_59",
      [](MeshBuilder& mb) {
        // A round pad and an arch over it.
        const int seg = 16;
        for (int k = 0; k < seg; ++k) {
          float a0 = 2 * kPi * k / seg, a1 = 2 * kPi * (k + 1) / seg;
          mb.tri(0, Vec3{0, 0.06f, 0}, Vec3{std::cos(a1), 0.06f, std::sin(a1)},
                 Vec3{std::cos(a0), 0.06f, std::sin(a0)});
        }
        for (int k = 0; k < 12; ++k) {
          float a0 = kPi * k / 12, a1 = kPi * (k + 1) / 12;
          mb.cylinder(1, Vec3{std::cos(a0), std::sin(a0) * 2.2f, 0}, Vec3{std::cos(a1), std::sin(a1) * 2.2f, 0}, 0.08f,
                      6);
        }
      },
      Coll::None);
  putRenderer(root, s, 0, 0);
  glowMaterial(root, eng::Color{0.3f, 0.9f, 1.0f, 1});
  // The object's own collider is the editor's touch target (off while riding).
  eng::ColliderDef sel;
  sel.type = eng::ShapeType::Box;
  sel.center = Vec3{0, 1.1f, 0};
  sel.size = Vec3{2.2f, 2.4f, 2.2f};
  sel.isTrigger = true;
  root.addComponent<eng::Collider>(sel);
  GameObject* trig = GameObject::create("warpTrigger", &root.transform());
  eng::ColliderDef t;
  t.type = eng::ShapeType::Box;
  t.center = Vec3{0, 1.0f, 0};
  t.size = Vec3{1.6f, 2.0f, 1.6f};
  t.isTrigger = true;
  trig->addComponent<eng::Collider>(t);
  if (addWarpCol) addWarpCol(*trig);
}

void glowLedge(GameObject& root, int id, float len) {
  boxWithEdges(root, id, 1.2f, 0.5f, len, M_WHITE, M_WHITE);
  static const eng::Color cols[] = {{1, 0.35f, 0.7f, 1}, {0.35f, 1, 0.5f, 1}, {1, 0.8f, 0.2f, 1}};
  glowMaterial(root, cols[(id - 60) % 3]);
}

void tube(GameObject& root, int id, float r, float len, float a0, float a1, bool alongX, int mat0, int mat1) {
  single(
      root, key("tube", id),
      [&](MeshBuilder& mb) {
        mb.tubeInside(0, r, -len / 2, len / 2, a0, a1, 24, 0.3f, 1);
        // Open tubes stand on their lower edges; closed ones on their bottom.
        float lift = std::min(r * (1 - std::cos(a0 * kPi / 180)), r * (1 - std::cos(a1 * kPi / 180)));
        for (auto& p : mb.pos) p.y -= lift;
        if (alongX)
          for (auto* v : {&mb.pos, &mb.nrm})
            for (auto& p : *v) p = Vec3{p.z, p.y, -p.x};
      },
      Coll::Mesh, mat0, mat1);
}

// ---------------------------------------------------------------------------------
// Props 70-99: ten families in three colour variants.

void prop(GameObject& root, int id) {
  int fam = (id - 70) % 10, var = (id - 70) / 10;
  static const int tints[3] = {M_RED, M_BLUE, M_GREEN};
  int tint = tints[var];
  switch (fam) {
    case 0:  // crate stack
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            mb.box(0, Vec3{-1.2f, 0, -0.8f}, Vec3{0.4f, 1.2f, 0.8f});
            mb.box(0, Vec3{0.4f, 0, -0.6f}, Vec3{1.6f, 1.0f, 0.6f});
            mb.box(1, Vec3{-0.8f, 1.2f, -0.5f}, Vec3{0.2f, 2.0f, 0.5f});
          },
          Coll::Mesh, M_WOOD, M_WOOD + 1);
      break;
    case 1:  // barrels
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            mb.cylinder(0, Vec3{-0.7f, 0, 0}, Vec3{-0.7f, 1.2f, 0}, 0.45f, 14);
            mb.cylinder(1, Vec3{0.5f, 0, 0.3f}, Vec3{0.5f, 1.2f, 0.3f}, 0.45f, 14);
          },
          Coll::Mesh, tint, M_METAL_DARK);
      break;
    case 2:  // cones
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            for (int c = 0; c < 3; ++c) {
              float x = -1.2f + 1.2f * c;
              mb.box(1, Vec3{x - 0.3f, 0, -0.3f}, Vec3{x + 0.3f, 0.06f, 0.3f});
              mb.cylinder(0, Vec3{x, 0.06f, 0}, Vec3{x, 0.75f, 0}, 0.14f, 8);
            }
          },
          Coll::Hull, M_RED, M_WHITE);
      break;
    case 3:  // tyre stack
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            for (int t = 0; t < 4; ++t)
              mb.cylinder(t % 2, Vec3{0, t * 0.3f, 0}, Vec3{0, t * 0.3f + 0.28f, 0}, 0.6f, 14);
          },
          Coll::Hull, M_METAL_DARK, tint);
      break;
    case 4:  // bench with grind edges
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            mb.box(0, Vec3{-2, 0.42f, -0.25f}, Vec3{2, 0.5f, 0.25f});
            for (float x : {-1.7f, 1.7f}) mb.box(1, Vec3{x - 0.08f, 0, -0.2f}, Vec3{x + 0.08f, 0.42f, 0.2f});
          },
          Coll::Box, M_WOOD, M_METAL_DARK);
      line(root, "edgeL", Vec3{0, 0.5f, -0.25f}, Vec3{0, 90, 0}, 4, EDGE);
      line(root, "edgeR", Vec3{0, 0.5f, 0.25f}, Vec3{0, 90, 0}, 4, EDGE);
      break;
    case 5:  // planter with a tree
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            mb.box(0, Vec3{-1.2f, 0, -1.2f}, Vec3{1.2f, 0.6f, 1.2f});
            mb.cylinder(1, Vec3{0, 0.6f, 0}, Vec3{0, 2.2f, 0}, 0.15f, 8);
            mb.cylinder(1, Vec3{0, 2.0f, 0}, Vec3{0, 3.4f, 0}, 0.9f, 10);
          },
          Coll::Hull, M_BRICK, M_GREEN);
      line(root, "edgeL", Vec3{-1.2f, 0.6f, 0}, Vec3{0}, 2.4f, EDGE);
      line(root, "edgeR", Vec3{1.2f, 0.6f, 0}, Vec3{0}, 2.4f, EDGE);
      break;
    case 6:  // bollards
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            for (int b = 0; b < 4; ++b) mb.cylinder(b % 2, Vec3{-1.5f + b, 0, 0}, Vec3{-1.5f + b, 0.9f, 0}, 0.12f, 8);
          },
          Coll::Hull, M_METAL_DARK, M_YELLOW);
      break;
    case 7:  // low wall
      boxWithEdges(root, id, 4, 0.8f, 0.4f, M_BRICK, M_CONCRETE, false);
      line(root, "edge", Vec3{0, 0.8f, 0}, Vec3{0, 90, 0}, 4, EDGE);
      break;
    case 8:  // road barrier
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            mb.profile(0, {{-0.35f, 0}, {-0.25f, 0.25f}, {-0.12f, 0.8f}, {0.12f, 0.8f}, {0.25f, 0.25f}, {0.35f, 0}}, -2,
                       2, 1);
          },
          Coll::Hull, M_CONCRETE, tint);
      line(root, "edge", Vec3{0, 0.8f, 0}, Vec3{0, 90, 0}, 4, EDGE);
      break;
    default:  // lamp post
      single(
          root, key("prop", id),
          [&](MeshBuilder& mb) {
            mb.box(0, Vec3{-0.3f, 0, -0.3f}, Vec3{0.3f, 0.3f, 0.3f});
            mb.cylinder(0, Vec3{0, 0.3f, 0}, Vec3{0, 4.5f, 0}, 0.08f, 8);
            mb.box(1, Vec3{-0.25f, 4.5f, -0.6f}, Vec3{0.25f, 4.7f, 0.4f});
          },
          Coll::Hull, M_METAL_DARK, M_WHITE);
      break;
  }
  (void)tint;
}

// ---------------------------------------------------------------------------------
// Single objects by id

using Builder = std::function<void(GameObject&)>;
std::map<int, Builder>& builders();

void buildKind(int id, GameObject& go) {
  auto it = builders().find(id);
  if (it != builders().end()) it->second(go);
}

std::map<int, Builder> makeBuilders() {
  std::map<int, Builder> b;
  // Manual pads and the block.
  b[0] = [](GameObject& r) { boxWithEdges(r, 0, 2, 0.35f, 4, M_CONCRETE, M_METAL); };
  b[1] = [](GameObject& r) { boxWithEdges(r, 1, 2, 0.35f, 8, M_CONCRETE, M_METAL); };
  b[2] = block2;
  // Kickers.
  b[3] = [](GameObject& r) {
    extruded(r, "Mesh/jib/kicker_3",
             sample(
                 [](float z) {
                   float u = (z + 2) / 4;
                   return z < -2 ? 0.0f : 1.0f * u * u;
                 },
                 -2, 2, 8),
             -1.5f, 1.5f, M_PLY, M_METAL);
  };
  b[4] = [](GameObject& r) {
    extruded(r, "Mesh/jib/kicker_4",
             sample(
                 [](float z) {
                   float u = (z + 4) / 8;
                   return z < -4 ? 0.0f : 1.6f * u * u;
                 },
                 -4, 4, 10),
             -2, 2, M_PLY, M_METAL);
  };
  // Side objects and their corners (see the profiles above).
  b[5] = [](GameObject& r) {
    extruded(r, "Mesh/jib/bank_5", sample(fBank, kBankZ0, 2, 1), -2, 2, M_CONCRETE, M_METAL);
  };
  b[6] = [](GameObject& r) {
    cornerField(
        r, "Mesh/jib/corner_6", [](float x, float z) { return std::min(fBank(x), fBank(z)); }, kBankZ0, 2, kBankZ0, 2,
        8, M_CONCRETE, M_METAL);
  };
  b[7] = [](GameObject& r) {
    cornerField(
        r, "Mesh/jib/corner_7",
        [](float x, float z) {
          float dx = 2 - x, dz = 2 - z;
          return fBank(2 - std::sqrt(dx * dx + dz * dz));
        },
        kBankZ0, 2, kBankZ0, 2, 20, M_CONCRETE, M_METAL);
  };
  b[8] = [](GameObject& r) {
    extruded(r, "Mesh/jib/bankdeck_8", sample(fBankDeck, -4.5f, 2.5f, 7), -2, 2, M_WOOD, M_METAL);
  };
  b[9] = [](GameObject& r) {
    std::vector<Vec2> p = sample(fQuarter, -2.5f, 1.5f, 12);
    p.push_back(Vec2{2.5f, 2});
    extruded(r, "Mesh/jib/quarter_9", p, -2, 2, M_WOOD, M_METAL, [](MeshBuilder& mb) {
      mb.cylinder(1, Vec3{-2, 1.94f, 1.44f}, Vec3{2, 1.94f, 1.44f}, 0.06f, 8);
    });
    line(r, "coping", Vec3{0, 2, 1.5f}, Vec3{0, 90, 0}, 4, PIPE);
  };
  b[10] = [](GameObject& r) {
    extruded(r, "Mesh/jib/wallbank_10", sample(fWallBank, -2.5f, 1.5f, 1), -2, 2, M_CONCRETE, M_METAL);
    line(r, "edge", Vec3{0, 2.5f, 1.5f}, Vec3{0, 90, 0}, 4, EDGE);
  };
  b[11] = [](GameObject& r) {
    cornerField(r, "Mesh/jib/corner_11", roundAround(-2.5f, 2.5f, 2.5f, fBankDeck), -2.5f, 4.5f, -4.5f, 2.5f, 24,
                M_WOOD, M_METAL);
  };
  b[12] = [](GameObject& r) {
    cornerField(r, "Mesh/jib/corner_12", roundAround(-2.5f, 2.5f, 2.5f, fQuarter), -2.5f, 2.5f, -2.5f, 2.5f, 24, M_WOOD,
                M_METAL);
    copingArc(r, -2.5f, 2.5f, 1.0f, 2.0f, 3, PIPE);
  };
  b[13] = [](GameObject& r) {
    cornerField(r, "Mesh/jib/corner_13", roundAround(-1.5f, 1.5f, 1.5f, fWallBank), -1.5f, 2.5f, -2.5f, 1.5f, 20,
                M_CONCRETE, M_METAL);
  };
  // Pyramid and funbox.
  b[14] = [](GameObject& r) {
    cornerField(
        r, "Mesh/jib/pyramid_14",
        [](float x, float z) {
          float d = std::max(std::fabs(x), std::fabs(z));
          return d < 1.5f ? 1.2f : 1.2f * (4.5f - d) / 3.0f;
        },
        -4.5f, 4.5f, -4.5f, 4.5f, 6, M_CONCRETE, M_METAL);
  };
  b[15] = [](GameObject& r) {
    extruded(r, "Mesh/jib/funbox_15", {{-4.5f, 0}, {-2.5f, 0.8f}, {2.5f, 0.8f}, {4.5f, 0}}, -2, 2, M_PLY, M_METAL);
    line(r, "edgeL", Vec3{-2, 0.8f, 0}, Vec3{0}, 5, EDGE);
    line(r, "edgeR", Vec3{2, 0.8f, 0}, Vec3{0}, 5, EDGE);
  };
  b[16] = [](GameObject& r) { extruded(r, "Mesh/jib/wedge_16", {{-2, 0}, {2, 1.0f}}, -1.5f, 1.5f, M_PLY, M_METAL); };
  b[17] = [](GameObject& r) {
    extruded(r, "Mesh/jib/gapkicker_17", sample(fKicker17, -2, 2, 10), -4, 4, M_PLY, M_METAL);
  };
  b[18] = [](GameObject& r) {
    cornerField(r, "Mesh/jib/corner_18", roundAround(-4, 4, 4, fKicker17), -4, 2, -2, 4, 24, M_PLY, M_METAL);
  };
  b[19] = [](GameObject& r) {
    // Spine: two quarter pipes back to back, 11 wide.
    std::vector<Vec2> p;
    for (int k = 0; k <= 10; ++k) {
      float z = -4 + 4.0f * k / 10;
      p.push_back(Vec2{z, fQuarter(z + 1.5f)});
    }
    for (int k = 9; k >= 0; --k) {
      float z = -4 + 4.0f * k / 10;
      p.push_back(Vec2{-z, fQuarter(z + 1.5f)});
    }
    extruded(r, "Mesh/jib/spine_19", p, -5.5f, 5.5f, M_WOOD, M_METAL, [](MeshBuilder& mb) {
      mb.cylinder(1, Vec3{-5.5f, 2, 0}, Vec3{5.5f, 2, 0}, 0.07f, 8);
    });
    line(r, "coping", Vec3{0, 2, 0}, Vec3{0, 90, 0}, 11, PIPE);
  };
  // Ledges with two grind lines.
  const float ledgeLen[5] = {4, 8, 12, 16, 20};
  for (int k = 0; k < 5; ++k) b[20 + k] = [k, ledgeLen](GameObject& r) { ledge(r, 20 + k, ledgeLen[k]); };
  // Rails with one grind line.
  for (int k = 0; k < 5; ++k)
    b[25 + k] = [k, ledgeLen](GameObject& r) { rail(r, 25 + k, ledgeLen[k], 1.15f, RAIL, M_RAIL, -1.5f); };
  // Stairs and their corners.
  b[30] = [](GameObject& r) { stairs(r, 30, 4, 4, 5, 1.5f, [](float z) { return fStairs30(z); }); };
  b[31] = [](GameObject& r) { stairCorner(r, 31, 2, 5, 1.5f, [](float z) { return fStairs30(z); }); };
  b[32] = [](GameObject& r) { stairs(r, 32, 8, 8, 8, 1.5f, [](float z) { return fStairs32(z); }); };
  b[33] = [](GameObject& r) { stairCorner(r, 33, 4, 8, 1.5f, [](float z) { return fStairs32(z); }); };
  b[34] = [](GameObject& r) {
    stairs(r, 34, 12, 6, 6, 1.5f, [](float z) { return z <= -3.8f ? 0.0f : z >= 2.2f ? 1.5f : 1.5f * (z + 3.8f) / 6; });
    // Hubba ledges down both sides.
    for (float x : {-6.3f, 6.3f}) {
      GameObject* h = GameObject::create(x < 0 ? "hubbaL" : "hubbaR", &r.transform());
      h->tag = "JibRail";
      h->transform().setLocalPosition(Vec3{x, 0, 0});
      const Shape& s = shapeOf(
          "Mesh/jib/hubba_34",
          [](MeshBuilder& mb) {
            mb.profile(0, {{-3, 0.5f}, {3, 2.0f}}, -0.3f, 0.3f);
          },
          Coll::Mesh);
      putRenderer(*h, s, M_GRANITE, M_METAL);
      h->addComponent<eng::Collider>(s.collider);
      float pitch = -std::atan2(1.5f, 6.0f) * 180 / kPi;
      line(*h, "edge", Vec3{0, 1.25f, 0}, Vec3{pitch, 0, 0}, 6.2f, EDGE);
    }
  };
  // Flat bars and the long rail.
  for (int k = 0; k < 5; ++k) {
    int id = 35 + k;
    if (id == 36) continue;
    b[id] = [id, k, ledgeLen](GameObject& r) { rail(r, id, ledgeLen[k], 0.5f, RAIL, M_RAIL_RED, 0.0f); };
  }
  b[36] = slopeRail36;
  b[40] = [](GameObject& r) { rail(r, 40, 34, 0.6f, RAIL, M_RAIL, 0.0f); };
  b[41] = [](GameObject& r) { prop(r, 74); };  // bench
  b[42] = [](GameObject& r) {
    // Hubba ledge rising from 0.5 to 1.5 over 8.
    extruded(r, "Mesh/jib/hubba_42", {{-4, 0.5f}, {4, 1.5f}}, -0.6f, 0.6f, M_GRANITE, M_METAL);
    float pitch = -std::atan2(1.0f, 8.0f) * 180 / kPi;
    line(r, "edgeL", Vec3{-0.6f, 1.0f, 0}, Vec3{pitch, 0, 0}, 8.06f, EDGE);
    line(r, "edgeR", Vec3{0.6f, 1.0f, 0}, Vec3{pitch, 0, 0}, 8.06f, EDGE);
  };
  b[43] = [](GameObject& r) {
    single(
        r, "Mesh/jib/table_43",
        [](MeshBuilder& mb) {
          mb.box(0, Vec3{-0.8f, 0.75f, -4}, Vec3{0.8f, 0.85f, 4});
          for (float x : {-1.5f, 1.5f}) mb.box(0, Vec3{x - 0.25f, 0.42f, -4}, Vec3{x + 0.25f, 0.5f, 4});
          for (float z : {-3.5f, 0.0f, 3.5f}) mb.box(1, Vec3{-1.6f, 0, z - 0.08f}, Vec3{1.6f, 0.75f, z + 0.08f});
        },
        Coll::Mesh, M_WOOD, M_METAL_DARK);
    line(r, "edgeL", Vec3{-0.8f, 0.85f, 0}, Vec3{0}, 8, EDGE);
    line(r, "edgeR", Vec3{0.8f, 0.85f, 0}, Vec3{0}, 8, EDGE);
  };
  b[44] = [](GameObject& r) {
    // Mini ramp, 8 long and 8 wide: two quarter pipes (height 1.2) facing each other over a flat.
    auto q = [](float z) {
      float u = std::fabs(z);
      if (u < 1) return 0.0f;
      if (u > 3.4f) return 1.2f;
      float v = u - 1;  // radius 2.6 arc, 1.2 high at 2.4 out
      return 2.6f - std::sqrt(std::max(0.0f, 6.76f - v * v * (6.76f - 1.96f) / 5.76f));
    };
    extruded(r, "Mesh/jib/mini_44", sample(q, -4, 4, 24), -4, 4, M_SKATELITE, M_METAL);
    line(r, "copingA", Vec3{0, 1.2f, 3.4f}, Vec3{0, 90, 0}, 8, PIPE);
    line(r, "copingB", Vec3{0, 1.2f, -3.4f}, Vec3{0, 90, 0}, 8, PIPE);
  };
  b[56] = [](GameObject& r) {
    // Vert half pipe, 48 long, 16 wide, walls 4 high.
    auto q = [](float z) {
      float u = std::fabs(z);
      if (u < 16) return 0.0f;
      if (u > 21.5f) return 4.0f;
      float v = (u - 16) / 5.5f;
      return 4.0f * (1 - std::sqrt(std::max(0.0f, 1 - v * v)));
    };
    extruded(r, "Mesh/jib/halfpipe_56", sample(q, -24, 24, 48), -8, 8, M_SKATELITE, M_METAL);
    line(r, "copingA", Vec3{0, 4, 21.5f}, Vec3{0, 90, 0}, 16, PIPE);
    line(r, "copingB", Vec3{0, 4, -21.5f}, Vec3{0, 90, 0}, 16, PIPE);
  };
  b[57] = [](GameObject& r) {
    // Bowl 56 wide: a ring of transition (radius 20 to 26, 3 high) round a flat floor.
    auto h = [](float x, float z) {
      float rr = std::sqrt(x * x + z * z);
      if (rr < 20) return 0.0f;
      if (rr > 26) return 3.0f;
      float v = (rr - 20) / 6;
      return 3.0f * (1 - std::sqrt(std::max(0.0f, 1 - v * v)));
    };
    single(
        r, "Mesh/jib/bowl_57", [&](MeshBuilder& mb) { mb.heightField(0, h, -28, 28, -28, 28, 40, 40, 1); }, Coll::Mesh,
        M_CONCRETE, M_METAL);
    for (int s = 0; s < 16; ++s) {
      float a = 2 * kPi * (s + 0.5f) / 16;
      Vec3 c{26 * std::sin(a), 3, 26 * std::cos(a)};
      line(r, "coping" + std::to_string(s), c, Vec3{0, a * 180 / kPi + 90, 0}, 2 * 26 * std::sin(kPi / 16), PIPE);
    }
  };
  b[59] = warp59;
  b[60] = [](GameObject& r) { glowLedge(r, 60, 4); };
  b[61] = [](GameObject& r) { glowLedge(r, 61, 8); };
  b[62] = [](GameObject& r) { glowLedge(r, 62, 12); };
  b[63] = [](GameObject& r) {
    extruded(r, "Mesh/jib/hump_63", {{-5, 0}, {-2, 1}, {2, 1}, {5, 0}}, -2, 2, M_SKATELITE, M_METAL);
    ownMaterials(r, {0.22f, 0.22f, 0.26f, 1}, {0.8f, 0.8f, 0.85f, 1}, "hump");
  };
  b[64] = [](GameObject& r) {
    tube(r, 64, 4, 20, 0, 135, true, M_SKATELITE, M_METAL);
    ownMaterials(r, {0.95f, 0.45f, 0.15f, 1}, {0.3f, 0.3f, 0.32f, 1}, "oververt");
  };
  b[65] = [](GameObject& r) {
    tube(r, 65, 3.5f, 14, 35, 325, false, M_CONCRETE, M_METAL);
    ownMaterials(r, {0.55f, 0.6f, 0.7f, 1}, {0.35f, 0.35f, 0.4f, 1}, "tunnel");
  };
  b[66] = [](GameObject& r) {
    tube(r, 66, 3, 18, 0, 360, false, M_CONCRETE, M_METAL);
    ownMaterials(r, {0.75f, 0.75f, 0.78f, 1}, {0.4f, 0.4f, 0.45f, 1}, "fullpipe");
  };
  b[67] = [](GameObject& r) {
    rail(r, 67, 10, 0.7f, BOOST, M_RAIL, 0.0f);
    ownMaterials(r, {0.2f, 0.2f, 0.22f, 1}, {1.0f, 0.85f, 0.1f, 1}, "boost");
  };
  b[68] = [](GameObject& r) {
    extruded(r, "Mesh/jib/bankwall_68", {{-4, 0}, {0, 2}, {0.5f, 3.5f}, {1, 3.5f}}, -5, 5, M_CONCRETE, M_METAL);
    ownMaterials(r, {0.7f, 0.3f, 0.3f, 1}, {0.9f, 0.9f, 0.9f, 1}, "bankwall");
    line(r, "edge", Vec3{0, 3.5f, 1}, Vec3{0, 90, 0}, 10, EDGE);
  };
  b[69] = [](GameObject& r) {
    auto h = [](float x, float z) {
      float rr = std::sqrt(x * x + z * z);
      return rr < 2 ? 1.6f : rr > 6 ? 0.0f : 2.0f * (6 - rr) / 4;
    };
    single(
        r, "Mesh/jib/volcano_69", [&](MeshBuilder& mb) { mb.heightField(0, h, -6, 6, -6, 6, 20, 20, 1); }, Coll::Mesh,
        M_CONCRETE, M_METAL);
    ownMaterials(r, {0.45f, 0.35f, 0.3f, 1}, {0.3f, 0.25f, 0.2f, 1}, "volcano");
  };
  for (int id = 70; id <= 99; ++id) b[id] = [id](GameObject& r) { prop(r, id); };
  return b;
}

std::map<int, Builder>& builders() {
  static std::map<int, Builder> b = makeBuilders();
  return b;
}

// ---------------------------------------------------------------------------------
// Sections: parts named "<part>_<kind>", tagged "JibChild"; the root carries a touch
// box for the editor (its own collider, off while riding).

struct PartDef {
  int id;
  Vec3 pos;
  float heading;
  Vec3 sca{1};
  float pitch = 0;
};

void section(GameObject& root, const std::vector<PartDef>& parts) {
  root.tag = "Jib";
  Vec3 mn{1e9f}, mx{-1e9f};
  int n = 0;
  for (const PartDef& p : parts) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d_%03d", n++, p.id);
    GameObject* c = GameObject::create(name, &root.transform());
    buildKind(p.id, *c);
    c->tag = "JibChild";
    c->transform().setLocalPosition(p.pos);
    c->transform().setLocalEulerAngles(Vec3{p.pitch, p.heading, 0});
    c->transform().setLocalScale(p.sca);
    // Parts are selected through the section: their own handles select nothing.
    for (eng::Transform* ch : std::vector<eng::Transform*>(c->transform().children())) {
      GameObject* g = ch->gameObject();
      if (g->tag == "JibRail") g->tag = "Untagged";
    }
    if (auto* r = c->getComponent<eng::MeshRenderer>(); r && r->mesh) {
      Vec3 a, b;
      r->mesh->bounds(a, b);
      for (int k = 0; k < 8; ++k) {
        Vec3 corner{(k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z};
        Vec3 w = root.transform().inverseTransformPoint(c->transform().transformPoint(corner));
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
      }
    }
  }
  if (n && mx.x > mn.x) {
    mn.y = std::max(mn.y, 0.0f);
    eng::ColliderDef d;
    d.type = eng::ShapeType::Box;
    d.center = (mn + mx) * 0.5f;
    d.size = glm::max(mx - mn, Vec3{0.5f});
    d.isTrigger = true;
    root.addComponent<eng::Collider>(d);
  }
}

std::map<int, std::vector<PartDef>> makeSections() {
  std::map<int, std::vector<PartDef>> s;
  // 500 funbox: a block with banks front and back and a rail on top (16 long).
  s[500] = {{2, {0, 0, 0}, 0, {0.5f, 1, 0.5f}},
            {5, {0, 0, 5}, 180, {1.5f, 1, 1}},
            {5, {0, 0, -5}, 0, {1.5f, 1, 1}},
            {25, {0, 0.85f, 0}, 0, {1, 1, 1}}};
  // 501 manual pads staggered (12).
  s[501] = {{1, {-1.5f, 0, -2}, 0}, {0, {1.5f, 0, 3}, 0}, {35, {0, 0, -4}, 90}};
  // 502 kicker to ledge to kicker (20).
  s[502] = {{3, {0, 0, -8}, 0}, {21, {0, -1.3f, 0}, 0, {1, 1, 1}}, {3, {0, 0, 8}, 180}};
  // 503 mini ramp with a spine corner (32).
  s[503] = {{44, {0, 0, 0}, 0, {2, 1, 1}}, {9, {-9, 0, 0}, 90, {2, 0.75f, 1}}, {9, {9, 0, 0}, 270, {2, 0.75f, 1}}};
  // 504 spine line (32).
  s[504] = {{19, {0, 0, 0}, 0},
            {9, {0, 0, -12}, 180, {2.5f, 0.75f, 1}},
            {9, {0, 0, 12}, 0, {2.5f, 0.75f, 1}},
            {16, {-10, 0, 0}, 90},
            {16, {10, 0, 0}, 270}};
  // 505 hubba set: stairs with a ledge each side (22).
  s[505] = {{2, {0, 0, 6}, 0, {1, 1, 0.5f}},
            {30, {0, 0, -2}, 0, {1.5f, 1, 1}},
            {42, {-4, 0, -2}, 0},
            {42, {4, 0, -2}, 0},
            {0, {0, 0, -8}, 0}};
  // 506 rail garden (22).
  s[506] = {{26, {-3, 0, 0}, 0}, {27, {0, 0, 2}, 0}, {26, {3, 0, 0}, 0}, {37, {6, 0, -3}, 0}, {35, {-6, 0, -6}, 0}};
  // 507 pyramid with rails (18).
  s[507] = {{14, {0, 0, 0}, 0}, {35, {0, 0, 7}, 90}, {35, {0, 0, -7}, 90}, {16, {7, 0, 0}, 270}};
  // 508 quarter-pipe corner bowl (28).
  s[508] = {{9, {0, 0, 8}, 180, {2, 0.75f, 1}},
            {9, {8, 0, 0}, 270, {2, 0.75f, 1}},
            {12, {8, 0, 8}, 270, {1, 0.75f, 1}},
            {0, {-2, 0, -4}, 45},
            {25, {-6, 0, -2}, 45}};
  // 509 gap: kicker, gap, landing bank (26).
  s[509] = {{4, {0, 0, -8}, 0}, {2, {0, 0, 6}, 0, {0.5f, 0.8f, 0.5f}}, {5, {0, 0, 12}, 180, {1.5f, 0.8f, 0.8f}}};
  // 510 long ledge line (34).
  s[510] = {{22, {-2, -1.2f, -8}, 0}, {23, {2, -1.2f, 6}, 0}, {1, {-5, 0, 12}, 0}};
  // 511 plaza (56): raised deck, stairs, hubbas, banks, rails.
  s[511] = {{2, {0, 0, 8}, 0, {3, 1, 1.5f}},
            {34, {0, 0, -3}, 0},
            {5, {-19, 0, 8}, 90, {2, 1, 1}},
            {5, {19, 0, 8}, 270, {2, 1, 1}},
            {9, {0, 0, 19.5f}, 180, {4, 0.75f, 1}},
            {26, {-10, 0, -10}, 0},
            {26, {10, 0, -10}, 0},
            {0, {-20, 0, -16}, 0},
            {0, {20, 0, -16}, 0},
            {41, {0, 0, -20}, 0}};
  // 512-549 small sets (12): a base with one or two grind pieces beside it. The pieces
  // stand clear of the base's turned footprint (half sizes below), so a bar never runs
  // into a pyramid's or a mini ramp's slopes.
  static const int bases[] = {0, 1, 3, 14, 15, 16, 41, 44};
  static const Vec2 halfSize[] = {{1, 2}, {1, 4}, {1.5f, 2}, {4.5f, 4.5f}, {2, 4.5f}, {1.5f, 2}, {2, 0.5f}, {4, 4}};
  static const int extras[] = {25, 35, 20, 37, 26};
  for (int id = 512; id <= 549; ++id) {
    int k = id - 512;
    int base = bases[k % 8], extra = extras[(k / 8) % 5];
    float h = (k % 3) * 30.0f;
    float hr = h * kPi / 180, reach = halfSize[k % 8].x * std::cos(hr) + halfSize[k % 8].y * std::sin(hr);
    float x = std::max(3.2f, reach + 0.9f);
    std::vector<PartDef> p = {{base, {0, 0, 0}, h}};
    if (extra == 20)
      p.push_back({extra, {x, -1.4f, 0}, 0});
    else
      p.push_back({extra, {x, 0, 0}, 0});
    if (k % 2) p.push_back({35, {-x, 0, 0}, 0});
    s[id] = p;
  }
  return s;
}

GameObject* ground(GameObject& root) {
  // The riding surface: 600 x 600, top at y 0, its own mesh (the tiling is changed per
  // scene), and guard walls at the edge.
  root.name = "ground";
  root.tag = "Ground";
  MeshBuilder mb;
  mb.quad(0, Vec3{-300, 0, -300}, Vec3{-300, 0, 300}, Vec3{300, 0, 300}, Vec3{300, 0, -300});
  auto* r = root.addComponent<eng::MeshRenderer>();
  r->mesh = mb.mesh("Mesh/park/ground");
  r->castShadows = false;
  eng::Material m;
  m.name = "ground";
  m.texturePath = floorTexturePath(5);
  m.texture = eng::Resources::texture(m.texturePath);
  r->materials = {m};
  eng::ColliderDef d;
  d.type = eng::ShapeType::Box;
  d.center = Vec3{0, -1, 0};
  d.size = Vec3{600, 2, 600};
  d.friction = 0;
  root.addComponent<eng::Collider>(d);
  for (int k = 0; k < 4; ++k) {
    GameObject* w = GameObject::create("wallguard", &root.transform());
    eng::ColliderDef wd;
    wd.type = eng::ShapeType::Box;
    wd.size = k < 2 ? Vec3{600, 20, 2} : Vec3{2, 20, 600};
    wd.center = k == 0 ? Vec3{0, 10, 301} : k == 1 ? Vec3{0, 10, -301} : k == 2 ? Vec3{301, 10, 0} : Vec3{-301, 10, 0};
    w->addComponent<eng::Collider>(wd);
  }
  return &root;
}

void backfield(GameObject& root) {
  root.name = "backfield";
  MeshBuilder mb;
  // A wide ring of land round the ground, slightly lower.
  const float a = 300, b = 1500, y = -0.05f;
  mb.quad(0, Vec3{-b, y, a}, Vec3{-b, y, b}, Vec3{b, y, b}, Vec3{b, y, a});
  mb.quad(0, Vec3{-b, y, -b}, Vec3{-b, y, -a}, Vec3{b, y, -a}, Vec3{b, y, -b});
  mb.quad(0, Vec3{-b, y, -a}, Vec3{-b, y, a}, Vec3{-a, y, a}, Vec3{-a, y, -a});
  mb.quad(0, Vec3{a, y, -a}, Vec3{a, y, a}, Vec3{b, y, a}, Vec3{b, y, -a});
  mb.uvScale = 0.02f;
  auto* r = root.addComponent<eng::MeshRenderer>();
  r->mesh = mb.mesh("Mesh/park/backfield");
  r->castShadows = false;
  eng::Material m;
  m.name = "backfield";
  m.texturePath = floorTexturePath(5);
  m.texture = eng::Resources::texture(m.texturePath);
  m.color = eng::Color{0.56f, 0.68f, 0.45f, 1};  // grass-green, so the park floor ends at the fence
  r->materials = {m};
}

}  // namespace

std::string templatePath(int id) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Prefab/jib/%03d", id);
  return buf;
}

bool hasKind(int id) {
  return (id >= 0 && id <= 44) || id == 56 || id == 57 || (id >= 59 && id <= 99) || (id >= 500 && id <= 549);
}

std::vector<int> allKinds() {
  std::vector<int> v;
  for (int id = 0; id <= 549; ++id)
    if (hasKind(id)) v.push_back(id);
  return v;
}

void registerAll() {
  // Everything is registered together, so one template tells whether it was done.
  if (eng::Resources::hasTemplate(templatePath(0))) return;
  registerMaterialTextures();
  for (int id : allKinds()) {
    std::string path = templatePath(id);
    if (eng::Resources::hasTemplate(path)) continue;
    if (id < 500) {
      eng::Resources::registerTemplate(path, [id](GameObject& root) { buildKind(id, root); });
    } else {
      static const std::map<int, std::vector<PartDef>> sections = makeSections();
      const std::vector<PartDef>* parts = &sections.at(id);
      eng::Resources::registerTemplate(path, [parts](GameObject& root) { section(root, *parts); });
    }
  }
  if (!eng::Resources::hasTemplate(kGround))
    eng::Resources::registerTemplate(kGround, [](GameObject& r) { ground(r); });
  if (!eng::Resources::hasTemplate(kBackfield)) eng::Resources::registerTemplate(kBackfield, backfield);
  registerEditorContent();
  eng::Resources::registerText("Park/JsonParkBattle", battleParkText());
}

}  // namespace jibcontent
