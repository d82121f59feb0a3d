// The park editor's models: the move, rotation and scale cursors with their handle
// colliders (tag "Cursor"), their read-out texts, and the invisible drag cylinders
// (tag "CursorCys") that measure a drag along one axis.
#include <cmath>

#include "content/jibContent.h"
#include "content/jibShapes.h"
#include "engine/physics.h"
#include "engine/resources.h"

using eng::GameObject;
using eng::Vec3;

namespace jibcontent {

namespace {

constexpr float kPi = 3.14159265f;

eng::Material flat(eng::Color c) {
  eng::Material m;
  m.name = "cursor";
  m.color = c;
  m.emission = eng::Color{c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1};
  return m;
}

const eng::Color kX{0.95f, 0.25f, 0.2f, 1}, kY{0.3f, 0.9f, 0.3f, 1}, kZ{0.25f, 0.45f, 1.0f, 1},
    kAll{0.95f, 0.9f, 0.3f, 1};

void drawn(GameObject& go, const std::function<void(MeshBuilder&)>& build, eng::Color c) {
  MeshBuilder mb;
  build(mb);
  auto* r = go.addComponent<eng::MeshRenderer>();
  r->mesh = mb.mesh(go.name);
  r->materials = {flat(c), flat(c)};
  r->castShadows = false;
  go.layer = eng::Layer::TransparentFX;
}

void handle(GameObject& parent, const char* name, Vec3 center, Vec3 size) {
  GameObject* h = GameObject::create(name, &parent.transform());
  h->tag = "Cursor";
  h->layer = eng::Layer::TransparentFX;
  eng::ColliderDef d;
  d.type = eng::ShapeType::Box;
  d.center = center;
  d.size = size;
  d.isTrigger = true;
  h->addComponent<eng::Collider>(d);
}

void readout(GameObject& parent) {
  GameObject* t = GameObject::create("readout", &parent.transform());
  t->transform().setLocalPosition(Vec3{0, 5, 0});
  auto* tm = t->addComponent<eng::TextMesh>();
  tm->characterSize = 0.5f;
  tm->faceCamera = true;
  tm->color = eng::Color{1, 1, 1, 1};
  t->setActive(false);
}

Vec3 axisOf(int a) { return a == 0 ? Vec3{1, 0, 0} : a == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1}; }

void arrows(GameObject& root, const char* names[3], bool cubes) {
  const eng::Color cols[3] = {kX, kY, kZ};
  for (int a = 0; a < 3; ++a) {
    GameObject* g = GameObject::create(std::string("axis") + "XYZ"[a], &root.transform());
    Vec3 ax = axisOf(a);
    drawn(
        *g,
        [&](MeshBuilder& mb) {
          mb.cylinder(0, Vec3{0}, ax * 3.2f, 0.08f, 8);
          if (cubes)
            mb.box(1, ax * 3.2f - Vec3{0.3f}, ax * 3.2f + Vec3{0.3f});
          else
            mb.cylinder(1, ax * 3.2f, ax * 4.0f, 0.25f, 8);
        },
        cols[a]);
    Vec3 size = Vec3{0.8f} + ax * 3.2f;
    handle(root, names[a], ax * 2.2f, size);
  }
}

// A ring round `axis` made of short boxes, each a handle named `name`.
void ring(GameObject& root, int axis, const char* name, eng::Color c) {
  GameObject* g = GameObject::create(std::string("ring") + "XYZ"[axis], &root.transform());
  const int seg = 24;
  const float rad = 3.0f;
  auto pt = [&](float t) {
    float s = std::sin(t) * rad, co = std::cos(t) * rad;
    return axis == 1 ? Vec3{co, 0, s} : axis == 0 ? Vec3{0, co, s} : Vec3{co, s, 0};
  };
  drawn(
      *g,
      [&](MeshBuilder& mb) {
        for (int k = 0; k < seg; ++k) mb.cylinder(0, pt(2 * kPi * k / seg), pt(2 * kPi * (k + 1) / seg), 0.07f, 6);
      },
      c);
  for (int k = 0; k < 8; ++k) {
    Vec3 p = pt(2 * kPi * (k + 0.5f) / 8);
    handle(root, name, p, Vec3{0.9f});
  }
}

void cursorMove(GameObject& root) {
  const char* n[3] = {"colMoveX", "colMoveY", "colMoveZ"};
  arrows(root, n, false);
}

// The x handles turn about the vertical, the y handles roll (about z), the z handles pitch (about x).
void cursorRot(GameObject& root) {
  ring(root, 1, "colRotX", kX);
  ring(root, 2, "colRotY", kY);
  ring(root, 0, "colRotZ", kZ);
  readout(root);
}

void cursorRotHoriz(GameObject& root) {
  ring(root, 1, "colRotX", kX);
  readout(root);
}

void cursorScale(GameObject& root) {
  const char* n[3] = {"colScaleX", "colScaleY", "colScaleZ"};
  arrows(root, n, true);
  readout(root);
}

void cursorScaleAll(GameObject& root) {
  GameObject* g = GameObject::create("cube", &root.transform());
  drawn(
      *g, [](MeshBuilder& mb) { mb.box(0, Vec3{-0.6f}, Vec3{0.6f}); }, kAll);
  handle(root, "colScaleX", Vec3{0}, Vec3{1.4f});
  readout(root);
}

// Three long invisible cylinders (unit boxes scaled (s, 100, s) by the editor). Their own
// y axis is the drag axis: x group along world -x, y group up, z group along +z. The drag
// amount is the change of the cylinder's own y x 1000 / 5; the holder's scale 2 makes that
// the distance the pointer moved along the axis, so a moved object stays under the pointer.
void dragCylinders(GameObject& root) {
  root.transform().setLocalScale(Vec3{2});
  struct C {
    const char* name;
    Vec3 euler;
  };
  const C cs[3] = {{"goCyXinc", {0, 0, 90}}, {"goCyYinc", {0, 0, 0}}, {"goCyZinc", {90, 0, 0}}};
  for (const C& c : cs) {
    GameObject* g = GameObject::create(c.name, &root.transform());
    g->tag = "CursorCys";
    g->transform().setLocalEulerAngles(c.euler);
    g->transform().setLocalScale(Vec3{1, 100, 1});
    eng::ColliderDef d;
    d.type = eng::ShapeType::Box;
    d.size = Vec3{1};
    d.isTrigger = true;
    g->addComponent<eng::Collider>(d);
    g->setActive(false);
  }
}

}  // namespace

void registerEditorContent() {
  auto reg = [](const char* path, void (*fn)(GameObject&)) {
    if (!eng::Resources::hasTemplate(path)) eng::Resources::registerTemplate(path, fn);
  };
  reg(kCursorMove, cursorMove);
  reg(kCursorRot, cursorRot);
  reg(kCursorRotHoriz, cursorRotHoriz);
  reg(kCursorScale, cursorScale);
  reg(kCursorScaleAll, cursorScaleAll);
  reg(kDragCylinders, dragCylinders);
}

}  // namespace jibcontent
