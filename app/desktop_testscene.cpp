// Scenes of the desktop front end itself: "RenderTest" (what the render smoke test
// photographs) and "RenderBench" (a park-sized scene for timing the renderer). They are
// built from plain engine parts so they work before any game content exists.
#ifdef JIB_HAVE_RENDER
#include <cmath>
#include <memory>

#include "app/desktop.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace app {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// Appends a quad (a, b, c, d counter-clockwise seen from the side the normal points to).
void quad(eng::Mesh& m, size_t sub, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
  Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  uint32_t i = uint32_t(m.positions.size());
  for (Vec3 p : {a, b, c, d}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.colors.push_back(col);
  }
  m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
  if (m.subMeshes.size() <= sub) m.subMeshes.resize(sub + 1);
  m.subMeshes[sub].indices.insert(m.subMeshes[sub].indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

void box(eng::Mesh& m, size_t sub, Vec3 c, Vec3 s, Color col = {}) {
  Vec3 h = s * 0.5f;
  auto P = [&](float x, float y, float z) { return c + Vec3(x * h.x, y * h.y, z * h.z); };
  quad(m, sub, P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), col);      // top
  quad(m, sub, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), col);  // bottom
  quad(m, sub, P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), col);  // front (-z)
  quad(m, sub, P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), col);      // back (+z)
  quad(m, sub, P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), col);  // left
  quad(m, sub, P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), col);      // right
}

// A wedge ramp rising towards +z: the slope on sub-mesh 0, the sides on sub-mesh 1.
std::shared_ptr<eng::Mesh> rampMesh() {
  auto m = std::make_shared<eng::Mesh>();
  m->name = "bench_ramp";
  const float w = 1, l = 1.5f, hgt = 0.8f;
  Vec3 a(-w, 0, -l), b(w, 0, -l), c(w, hgt, l), d(-w, hgt, l);
  quad(*m, 0, a, d, c, b, {});                                            // slope
  quad(*m, 1, Vec3(-w, 0, l), Vec3(w, 0, l), c, d, {});                   // back wall (+z)
  quad(*m, 1, a, b, Vec3(w, 0, l), Vec3(-w, 0, l), {});                   // bottom
  // Sides as triangles (a quad with a doubled corner keeps the helper simple).
  quad(*m, 1, a, Vec3(-w, 0, l), d, d, {});
  quad(*m, 1, b, c, Vec3(w, 0, l), Vec3(w, 0, l), {});
  return m;
}

std::shared_ptr<eng::Mesh> boxMesh(const std::string& name, Vec3 size, int subs = 1) {
  auto m = std::make_shared<eng::Mesh>();
  m->name = name;
  box(*m, 0, Vec3(0, size.y * 0.5f, 0), size);
  if (subs > 1) box(*m, 1, Vec3(0, size.y + 0.03f, 0), Vec3(size.x + 0.05f, 0.06f, size.z + 0.05f));  // coping
  return m;
}

std::shared_ptr<eng::Texture> checker(Color a, Color b, int n = 64, int cell = 8) {
  auto t = std::make_shared<eng::Texture>();
  t->path = "desktop/checker";
  t->image.width = t->image.height = n;
  t->image.rgba.resize(size_t(n) * size_t(n) * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const Color& c = ((x / cell + y / cell) % 2) ? a : b;
      uint8_t* p = &t->image.rgba[(size_t(y) * size_t(n) + size_t(x)) * 4];
      p[0] = uint8_t(c.r * 255);
      p[1] = uint8_t(c.g * 255);
      p[2] = uint8_t(c.b * 255);
      p[3] = 255;
    }
  return t;
}

eng::Material mat(Color c, std::shared_ptr<eng::Texture> tex = nullptr) {
  eng::Material m;
  m.color = c;
  m.texture = std::move(tex);
  return m;
}

eng::GameObject* meshObject(const std::string& name, std::shared_ptr<eng::Mesh> mesh, std::vector<eng::Material> mats,
                            Vec3 pos, float yaw = 0, eng::Transform* parent = nullptr) {
  auto* go = eng::GameObject::create(name, parent);
  go->transform().setLocalPosition(pos);
  go->transform().setLocalRotation(eng::fromEuler(0, yaw, 0));
  auto* mr = go->addComponent<eng::MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->materials = std::move(mats);
  return go;
}

void ground(float half) {
  auto m = std::make_shared<eng::Mesh>();
  m->name = "desktop_ground";
  quad(*m, 0, Vec3(-half, 0, -half), Vec3(-half, 0, half), Vec3(half, 0, half), Vec3(half, 0, -half), {});
  for (auto& uv : m->uvs) uv *= half / 2;
  auto* g = meshObject("Ground", m, {mat({1, 1, 1, 1}, checker({0.62f, 0.64f, 0.66f, 1}, {0.55f, 0.57f, 0.6f, 1}))},
                       Vec3(0));
  g->tag = "Ground";
}

void sunAndCamera(Vec3 camPos, Vec3 lookAt) {
  auto* sun = eng::GameObject::create("Sun");
  sun->transform().setRotation(eng::fromEuler(50, 35, 0));
  sun->addComponent<eng::Light>();
  auto* cam = eng::GameObject::create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition(camPos);
  cam->transform().lookAt(lookAt);
  cam->addComponent<eng::Camera>();
}

// A skater-like figure of about 20 parts, each its own object with its own renderer.
eng::GameObject* figure(const std::string& name, Vec3 pos, float yaw, Color shirt) {
  static auto part = boxMesh("bench_part", Vec3(1));
  auto* root = eng::GameObject::create(name);
  root->transform().setPosition(pos);
  root->transform().setRotation(eng::fromEuler(0, yaw, 0));
  auto add = [&](const std::string& n, Vec3 p, Vec3 s, Color c, eng::Transform* parent) {
    auto* go = meshObject(n, part, {mat(c)}, p, 0, parent);
    go->transform().setLocalScale(s);
    return go;
  };
  const Color skin{0.93f, 0.76f, 0.62f, 1}, pants{0.2f, 0.25f, 0.4f, 1}, shoe{0.95f, 0.95f, 0.95f, 1};
  eng::Transform* r = &root->transform();
  add("deck", Vec3(0, 0.08f, 0), Vec3(0.22f, 0.03f, 0.8f), {0.8f, 0.3f, 0.2f, 1}, r);
  for (float z : {-0.28f, 0.28f})
    for (float x : {-0.09f, 0.09f}) add("wheel", Vec3(x, 0.03f, z), Vec3(0.05f, 0.05f, 0.05f), shoe, r);
  auto* hips = add("hips", Vec3(0, 0.95f, 0), Vec3(0.32f, 0.05f, 0.2f), pants, r);
  (void)hips;
  for (float side : {-1.f, 1.f}) {
    add("thigh", Vec3(0.1f * side, 0.62f, 0), Vec3(0.13f, 0.4f, 0.13f), pants, r);
    add("shin", Vec3(0.1f * side, 0.3f, 0), Vec3(0.11f, 0.36f, 0.11f), pants, r);
    // The right foot is the left one mirrored (local scale x -1): faces must stay outward.
    auto* foot = add("foot", Vec3(0.1f * side, 0.13f, 0.05f), Vec3(0.12f, 0.07f, 0.26f), shoe, r);
    if (side > 0) foot->transform().setLocalScale(Vec3(-0.12f, 0.07f, 0.26f));
    add("upperArm", Vec3(0.26f * side, 1.28f, 0), Vec3(0.09f, 0.3f, 0.09f), shirt, r);
    add("foreArm", Vec3(0.3f * side, 1.02f, 0.05f), Vec3(0.08f, 0.26f, 0.08f), skin, r);
    add("hand", Vec3(0.31f * side, 0.86f, 0.07f), Vec3(0.08f, 0.08f, 0.08f), skin, r);
  }
  add("torso", Vec3(0, 1.0f, 0), Vec3(0.4f, 0.5f, 0.22f), shirt, r);
  add("neck", Vec3(0, 1.5f, 0), Vec3(0.08f, 0.08f, 0.08f), skin, r);
  add("head", Vec3(0, 1.56f, 0), Vec3(0.22f, 0.25f, 0.24f), skin, r);
  add("cap", Vec3(0, 1.8f, 0.03f), Vec3(0.25f, 0.06f, 0.3f), {0.1f, 0.1f, 0.1f, 1}, r);
  auto* label = eng::GameObject::create("NameLabel", r);
  label->transform().setLocalPosition(Vec3(0, 2.15f, 0));
  auto* tm = label->addComponent<eng::TextMesh>();
  tm->text = name;
  tm->characterSize = 0.06f;
  tm->color = {1, 1, 1, 1};
  tm->faceCamera = true;
  return root;
}

// Moves the bench skaters round the park so transforms change every frame.
class Circler : public eng::Behaviour {
 public:
  float radius = 10, speed = 0.4f, phase = 0;
  Vec3 center{0};
  void update() override {
    phase += speed * eng::Time::deltaTime();
    Vec3 p = center + Vec3(std::sin(phase) * radius, 0, std::cos(phase) * radius);
    transform().setPosition(p);
    transform().setRotation(eng::fromEuler(0, eng::rad2deg(phase) + 90, 0));
  }
};

// Moves its object once, after it has stood still long enough to be merged into a static
// batch: the picture must show it at the new place only.
class MoveOnce : public eng::Behaviour {
 public:
  Vec3 to{0};
  int atFrame = 36;
  void update() override {
    if (++frames_ == atFrame) transform().setPosition(to);
  }

 private:
  int frames_ = 0;
};

// Reads a strip of the screen back once (across the top edge of the text panel) and keeps
// it as "capture.png" in the data folder, so the smoke test can check the read-back.
class CaptureOnce : public eng::Behaviour {
 public:
  int atFrame = 40;
  void update() override {
    if (++frames_ != atFrame) return;
    eng::Screen::requestCapture(80, 600, 200, 100, [](const eng::Image& rgb) {
      eng::Screen::writePng(eng::Files::dataPath("capture.png"), rgb, 3);
    });
  }

 private:
  int frames_ = 0;
};

// Keeps a figure moving a hair every frame (so it is never merged into a static batch and
// goes through the figure draw) and recolours one part at a given frame.
class Jiggle : public eng::Behaviour {
 public:
  eng::MeshRenderer* recolour = nullptr;
  Color to{0, 1, 1, 1};
  int atFrame = 40;
  void update() override {
    ++frames_;
    Vec3 p = transform().position();
    p.x += (frames_ % 2 ? 1.f : -1.f) * 0.0005f;
    transform().setPosition(p);
    if (frames_ == atFrame && recolour) recolour->materials[0].color = to;
  }

 private:
  int frames_ = 0;
};

eng::Widget* uiText(eng::Widget* parent, const std::string& name, const std::string& text, float size, Color c) {
  auto* t = parent->add(eng::WidgetKind::Text, name);
  t->anchor = eng::Anchor::Stretch;
  t->size = Vec2(0);
  t->text = text;
  t->fontSize = size;
  t->textColor = c;
  return t;
}

void buildRenderTest() {
  eng::UI::reset();
  ground(30);
  sunAndCamera(Vec3(0, 5, -11), Vec3(0, 0.8f, 2));
  auto ramp = rampMesh();
  auto crate = boxMesh("test_box", Vec3(1.5f, 1, 1.5f), 2);
  meshObject("Ramp", ramp, {mat({0.95f, 0.6f, 0.2f, 1}), mat({0.45f, 0.3f, 0.2f, 1})}, Vec3(-3.5f, 0, 3), 20);
  meshObject("Box", crate, {mat({0.3f, 0.55f, 0.9f, 1}), mat({0.8f, 0.8f, 0.85f, 1})}, Vec3(3, 0, 2.5f), -15);
  // A mirrored copy: must look like the ramp, not inside-out.
  auto* mirrored = meshObject("RampMirrored", ramp, {mat({0.95f, 0.6f, 0.2f, 1}), mat({0.45f, 0.3f, 0.2f, 1})},
                              Vec3(-0.2f, 0, 6), -20);
  mirrored->transform().setLocalScale(Vec3(-1, 1, 1));
  auto* glow = meshObject("GlowBox", boxMesh("test_glow", Vec3(0.6f, 1.6f, 0.6f)), {mat({0.2f, 1.f, 0.6f, 1})},
                          Vec3(5.5f, 0, 6));
  glow->layer = eng::Layer::Glow;
  auto* sel = meshObject("Selected", crate, {mat({0.9f, 0.3f, 0.5f, 1}), mat({0.9f, 0.9f, 0.9f, 1})}, Vec3(0.5f, 0, 10));
  sel->getComponent<eng::MeshRenderer>()->highlighted = true;
  figure("Skater", Vec3(0.4f, 0, 1.5f), 200, {0.9f, 0.2f, 0.25f, 1});
  // Three yellow cubes of one moving figure: the right one mirrored, the top one turns cyan.
  {
    auto cube = boxMesh("test_twin", Vec3(0.6f));
    auto* twins = eng::GameObject::create("Twins");
    twins->transform().setPosition(Vec3(-5, 0, -3));
    const Color yellow{1, 1, 0, 1};
    meshObject("TwinLeft", cube, {mat(yellow)}, Vec3(-0.6f, 0, 0), 0, &twins->transform());
    auto* right = meshObject("TwinRight", cube, {mat(yellow)}, Vec3(0.6f, 0, 0), 0, &twins->transform());
    right->transform().setLocalScale(Vec3(-1, 1, 1));
    auto* top = meshObject("TwinTop", cube, {mat(yellow)}, Vec3(0, 1.1f, 0), 0, &twins->transform());
    twins->addComponent<Jiggle>()->recolour = top->getComponent<eng::MeshRenderer>();
  }
  auto* mover = meshObject("Mover", boxMesh("test_mover", Vec3(1.2f)), {mat({1, 0, 1, 1})}, Vec3(-4.5f, 0, -5));
  mover->addComponent<MoveOnce>()->to = Vec3(1.5f, 0, -5);
  eng::GameObject::create("Capture")->addComponent<CaptureOnce>();
  auto* line = eng::GameObject::create("WarpLine");
  auto* lr = line->addComponent<eng::LineRenderer>();
  lr->points = {Vec3(-4, 0.1f, 0), Vec3(-2, 1.5f, 4), Vec3(2, 1.5f, 6)};
  lr->width = 0.12f;
  lr->color = {0.3f, 0.8f, 1, 1};
  auto* sparks = eng::GameObject::create("Sparks");
  sparks->transform().setPosition(Vec3(3, 1.1f, 2.5f));
  auto* pe = sparks->addComponent<eng::ParticleEmitter>();
  pe->rate = 80;
  pe->size = 0.06f;
  pe->play();

  auto& root = eng::UI::root();
  auto* boxw = root.add(eng::WidgetKind::Image, "RenderTestBox");
  boxw->anchor = eng::Anchor::TopLeft;
  boxw->pivot = Vec2(0);
  boxw->position = Vec2(100, 100);
  boxw->size = Vec2(1000, 160);
  boxw->color = {0.1f, 0.15f, 0.35f, 1};
  uiText(boxw, "RenderTestLabel", "Jibpark 描画テスト 渲染", 72, {1, 1, 1, 1});
  auto* btn = root.add(eng::WidgetKind::Button, "RenderTestButton");
  btn->anchor = eng::Anchor::BottomRight;
  btn->position = Vec2(-220, -90);
  btn->size = Vec2(320, 110);
  btn->color = {1, 0.8f, 0.2f, 1};
  btn->text = "OK";
  btn->fontSize = 56;
  auto* round = root.add(eng::WidgetKind::Button, "RenderTestRound");
  round->anchor = eng::Anchor::BottomRight;
  round->position = Vec2(-620, -140);
  round->size = Vec2(200, 200);
  round->color = {0.2f, 0.4f, 0.9f, 1};
  round->shape = eng::WidgetShape::Round;
  auto* icon = root.add(eng::WidgetKind::Image, "RenderTestIcon");
  icon->anchor = eng::Anchor::TopLeft;
  icon->pivot = Vec2(0);
  icon->position = Vec2(1200, 100);
  icon->size = Vec2(120, 120);
  icon->icon = "coin";
  auto* slider = root.add(eng::WidgetKind::Slider, "RenderTestSlider");
  slider->anchor = eng::Anchor::TopRight;
  slider->position = Vec2(-300, 120);
  slider->size = Vec2(400, 40);
  slider->color = {0.2f, 0.7f, 0.4f, 1};
  slider->value = 0.6f;
  auto* input = root.add(eng::WidgetKind::TextInput, "RenderTestInput");
  input->anchor = eng::Anchor::TopRight;
  input->position = Vec2(-300, 220);
  input->size = Vec2(400, 80);
  input->color = {1, 1, 1, 1};
  input->text = "name";
  input->align = eng::TextAlign::Left;
}

void buildRenderBench() {
  eng::UI::reset();
  ground(45);
  sunAndCamera(Vec3(0, 9, -32), Vec3(0, 0, 0));
  auto ramp = rampMesh();
  auto crate = boxMesh("bench_box", Vec3(2, 1, 2), 2);
  auto ledge = boxMesh("bench_ledge", Vec3(0.6f, 0.5f, 4), 2);
  auto rail = boxMesh("bench_rail", Vec3(0.08f, 0.6f, 4));
  const Color palette[5] = {{0.95f, 0.6f, 0.2f, 1}, {0.3f, 0.55f, 0.9f, 1}, {0.85f, 0.3f, 0.35f, 1},
                            {0.35f, 0.75f, 0.45f, 1}, {0.8f, 0.8f, 0.82f, 1}};
  auto wood = checker({0.75f, 0.55f, 0.35f, 1}, {0.7f, 0.5f, 0.3f, 1}, 32, 4);
  int n = 0;
  for (int gz = 0; gz < 14; ++gz)
    for (int gx = 0; gx < 15 && n < 200; ++gx, ++n) {
      Vec3 p(-38 + gx * 5.4f + (gz % 2) * 2.0f, 0, -36 + gz * 5.4f);
      float yaw = float((gx * 37 + gz * 53) % 360);
      const Color& c = palette[(gx + gz) % 5];
      eng::GameObject* go;
      switch ((gx * 3 + gz) % 4) {
        case 0: go = meshObject("jib", ramp, {mat(c), mat({1, 1, 1, 1}, wood)}, p, yaw); break;
        case 1: go = meshObject("jib", crate, {mat(c), mat({0.85f, 0.85f, 0.9f, 1})}, p, yaw); break;
        case 2: go = meshObject("jib", ledge, {mat(c), mat({0.85f, 0.85f, 0.9f, 1})}, p, yaw); break;
        default: go = meshObject("jib", rail, {mat({0.75f, 0.75f, 0.8f, 1})}, p, yaw); break;
      }
      go->tag = "Jib";
      if (n % 50 == 7) go->layer = eng::Layer::Glow;
    }
  const Color shirts[4] = {{0.9f, 0.2f, 0.25f, 1}, {0.2f, 0.6f, 0.95f, 1}, {0.95f, 0.8f, 0.2f, 1}, {0.3f, 0.8f, 0.4f, 1}};
  for (int i = 0; i < 4; ++i) {
    auto* f = figure("Skater" + std::to_string(i + 1), Vec3(0), 0, shirts[i]);
    auto* c = f->addComponent<Circler>();
    c->radius = 6.f + 4.f * float(i);
    c->phase = float(i) * 1.6f;
    c->speed = 0.3f + 0.1f * float(i);
  }
  auto* sparks = eng::GameObject::create("Sparks");
  sparks->transform().setPosition(Vec3(0, 0.5f, -10));
  auto* pe = sparks->addComponent<eng::ParticleEmitter>();
  pe->rate = 60;
  pe->play();
  auto* score = eng::UI::root().add(eng::WidgetKind::Text, "BenchScore");
  score->anchor = eng::Anchor::Top;
  score->position = Vec2(0, 80);
  score->size = Vec2(900, 100);
  score->text = "SCORE 12345  スコア";
  score->fontSize = 64;
  score->textColor = {1, 1, 1, 1};
}

// Shadows of figures: the player's skater lying flat in the air (its shadow must keep the
// figure's length, from its own map) and a standing skater farther off (from the park's).
// Both move a hair every frame, so they are drawn as figures and never merged.
void buildShadowTest() {
  eng::UI::reset();
  ground(30);
  sunAndCamera(Vec3(0.01f, 6, 1.5f), Vec3(0.4f, 0, 2.4f));
  auto* lying = figure("Player", Vec3(0, 1.5f, 1), 0, {0.9f, 0.2f, 0.25f, 1});
  lying->transform().setRotation(eng::fromEuler(90, 0, 0));
  lying->tag = "Skater";
  lying->addComponent<Jiggle>();
  auto* bot = figure("Bot", Vec3(-3, 0, 1.5f), 0, {0.2f, 0.6f, 0.95f, 1});
  bot->tag = "Skater";
  bot->addComponent<Jiggle>();
}

}  // namespace

void registerDesktopTestScene() {
  eng::Scenes::registerScene("RenderShadowTest", 97, buildShadowTest);
  eng::Scenes::registerScene("RenderTest", 99, buildRenderTest);
  eng::Scenes::registerScene("RenderBench", 98, buildRenderBench);
}

}  // namespace app
#endif  // JIB_HAVE_RENDER
