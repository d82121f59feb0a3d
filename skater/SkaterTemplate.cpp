#include "skater/SkaterTemplate.h"

#include "content/Clothing.h"
#include "engine/animation.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "skater/CenterCol.h"
#include "skater/EventReceiver.h"
#include "skater/FootCol.h"
#include "skater/NoseTailCol.h"
#include "skater/PenetrateGuard.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterEdit.h"
#include "skater/SkaterFootColliders.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterScore.h"
#include "skater/SkaterState.h"
#include "skater/UnderCol.h"

using eng::ColliderDef;
using eng::GameObject;
using eng::Vec3;

namespace skatertemplate {

// The body. The riding rules were tuned for a rider of about 60 kg: a jump adds
// (9000 + 900 x 10) N for one 0.02 s step at full charge, 18000 x 0.02 / 60 = 6 m/s
// upwards, which is 6^2 / (2 x 9.81) = 1.8 m of height (the bots aim for 1.75); a tap
// (x 0.7) gives 4.2 m/s, 0.9 m. A one-step push of F N changes the speed by F / 3000 m/s.
constexpr float kMass = 60;
// Rolling resistance and air together: v *= 1 / (1 + 0.05 x 0.02) per step. A rider
// coasting at 10 m/s loses 0.5 m/s per second, so a push every 0.5 s holds 10 on the
// flat and a coast from 10 to 5 takes about 14 s.
constexpr float kDrag = 0.05f;
// The body's collision sphere rests on the ground with its bottom at the root, which is
// the board's contact point. Frictionless: the board rolls, the code steers it.
constexpr float kBodyRadius = 0.35f;
// The ground probe starts 0.65 m above the contact point: on flat ground it reads 0.65,
// well under the 1.2 up to which the skater counts as grounded, yet clearly above the
// 0.4 touchdown height, so the first step of a jump (the lift acts one step later) is
// not taken for a landing, also on a rail whose grind volume reaches 0.2 m above the
// line (the probe hits grind volumes too). Touchdown is found by the look-ahead probe
// from UnderOfBalance, 0.1 m above the contact point, along the velocity: it falls under
// 0.4 in the last steps before the board meets the ground. The trigger there (radius
// 0.15) overlaps a surface the board rests on.
constexpr float kCenterOfBalanceHeight = 0.65f;
constexpr float kUnderOfBalanceHeight = 0.1f;

namespace {

GameObject* child(GameObject& parent, const char* name, Vec3 pos, int layer = eng::Layer::Default) {
  GameObject* go = GameObject::create(name, &parent.transform());
  go->transform().setLocalPosition(pos);
  go->layer = layer;
  return go;
}

eng::Collider* trigger(GameObject& go, ColliderDef def) {
  def.isTrigger = true;
  return go.addComponent<eng::Collider>(def);
}

ColliderDef sphere(float r) {
  ColliderDef d;
  d.type = eng::ShapeType::Sphere;
  d.radius = r;
  return d;
}

eng::GameObject* findDeep(GameObject& root, const std::string& name) {
  for (eng::Transform* c : root.transform().children()) {
    if (c->gameObject()->name == name) return c->gameObject();
    if (GameObject* g = findDeep(*c->gameObject(), name)) return g;
  }
  return nullptr;
}

void sparks(GameObject& root, const char* name, float rate, float size, float speed) {
  GameObject* go = child(root, name, Vec3(0, 0.05f, 0));
  auto* p = go->addComponent<eng::ParticleEmitter>();
  p->rate = rate;
  p->size = size;
  p->speed = speed;
  p->lifetime = 0.35f;
  p->color = eng::Color{1, 0.75f, 0.25f, 1};
  p->stop();
}

}  // namespace

void equipModel(GameObject& model) {
  model.addComponent<SkaterState>();
  auto* er = model.addComponent<EventReceiver>();
  if (auto* anm = model.getComponent<eng::AnimationPlayer>()) {
    er->bindTo(*anm);
    // Holding the stick forward keeps pushing: the push clip repeats, one kick a pass.
    const eng::ClipState* push = anm->state("Push");
    if (push && push->clip && !push->clip->loop) {
      auto looped = std::make_shared<eng::Clip>(*push->clip);
      looped->loop = true;
      anm->addClip(looped);
    }
  }
  GameObject* board = findDeep(model, "Board");
  GameObject& boardParent = board ? *board : model;
  // Board ends: tell nose and tail grinds apart.
  for (auto [name, z] : {std::pair{"colNose", 0.38f}, std::pair{"colTail", -0.38f}}) {
    GameObject* end = child(boardParent, name, Vec3(0, 0, z), eng::Layer::IgnoreRaycast);
    trigger(*end, sphere(0.1f));
    end->addComponent<NoseTailCol>();
  }
}

void build(GameObject& root, bool woman) {
  root.tag = "Skater";

  // Not simulated until SetMySkater: kinematic, no gravity, colliders off.
  eng::RigidBodyDef rb;
  rb.mass = kMass;
  rb.drag = kDrag;
  rb.angularDrag = 0.05f;
  rb.freezeRotation = true;  // the riding code owns the orientation
  rb.isKinematic = true;
  rb.useGravity = false;
  root.addComponent<eng::RigidBody>(rb);
  ColliderDef body = sphere(kBodyRadius);
  body.center = Vec3(0, kBodyRadius, 0);
  // The wheels roll: no floor's friction may brake the body (the riding code brakes).
  body.friction = 0;
  body.frictionCombine = eng::Combine::Minimum;
  body.bounciness = 0;
  root.addComponent<eng::Collider>(body)->setEnabled(false);

  auto* skater = root.addComponent<Skater>();
  root.addComponent<SkaterAI>();
  auto* grind = root.addComponent<SkaterGrind>();
  auto* score = root.addComponent<SkaterScore>();
  root.addComponent<SkaterRun>();
  root.addComponent<SkaterEdit>();
  auto* feet = root.addComponent<SkaterFootColliders>();
  skater->setEnabled(false);
  grind->setEnabled(false);
  score->setEnabled(false);

  // Probe points with small triggers, hidden from the ray probes.
  GameObject* cob = child(root, "CenterOfBalance", Vec3(0, kCenterOfBalanceHeight, 0), eng::Layer::IgnoreRaycast);
  trigger(*cob, sphere(0.1f))->setEnabled(false);
  cob->addComponent<CenterCol>()->skater = skater;
  GameObject* uob = child(root, "UnderOfBalance", Vec3(0, kUnderOfBalanceHeight, 0), eng::Layer::IgnoreRaycast);
  // Reaches 5 cm below the wheels, so a skater resting on a surface keeps touching it.
  trigger(*uob, sphere(0.15f))->setEnabled(false);
  uob->addComponent<UnderCol>()->skater = skater;

  // Chest high in front of the body: meets walls, not the ramp under the board.
  GameObject* guard = child(root, "penetrateGuard", Vec3(0, 1.1f, 0.35f), eng::Layer::IgnoreRaycast);
  ColliderDef cap;
  cap.type = eng::ShapeType::Capsule;
  cap.radius = 0.15f;
  cap.height = 0.7f;
  cap.direction = 1;
  trigger(*guard, cap)->setEnabled(false);
  guard->addComponent<PenetrateGuard>()->skater = skater;

  // Camera locators, in the skater's frame (z forward). The riding camera takes the
  // default one's view on steep ramps and upside down, the gacha circles from it: tilted
  // 3 degrees down, so from there the rider sits in the lower third as on the flat.
  GameObject* defCam = child(root, "defCamLocator", Vec3(0, 2.0f, -4.0f));
  defCam->transform().setLocalRotation(eng::fromEuler(3, 0, 0));
  GameObject* menuCam = child(root, "menuCamLocator", Vec3(0, 1.2f, 3.6f));
  menuCam->transform().setLocalRotation(eng::angleAxis(180, eng::kUp));
  GameObject* gachaCam = child(root, "gachaCamLocator", Vec3(1.8f, 1.4f, 2.6f));
  gachaCam->transform().lookAt(root.transform().transformPoint(Vec3(0, 0.9f, 0)));
  GameObject* gachaNCam = child(root, "gachaNCamLocator", Vec3(-1.8f, 1.4f, 2.6f));
  gachaNCam->transform().lookAt(root.transform().transformPoint(Vec3(0, 0.9f, 0)));

  // The dressed default skater: the man's body with the template's initial parts, which
  // the appearance driver binds to the body's bones at set-up (appearance/SkaterEdit).
  GameObject* avMan = child(root, "attachAvaterMan", Vec3(0));
  child(root, "attachAvaterWomen", Vec3(0));
  content::registerClothing();
  GameObject* person = eng::Resources::instantiate(woman ? "Prefab/chara/person_women_t1p1" : "Prefab/chara/person_man_t1p1",
                                                   &root.transform());
  if (person) {
    if (GameObject* model = findDeep(*person, "SkaterModel")) equipModel(*model);
    const std::string g = woman ? "w" : "m";
    for (const std::string& part : {"hair_" + g + "2", "tops_" + g + "1_tp0", "pants_" + g + "2"})
      eng::Resources::instantiate("Prefab/chara/" + part, &avMan->transform());
    eng::Resources::instantiate("Prefab/chara/shoes_thin", &root.transform());
  }

  // Five foot areas around the board, just under the wheels.
  struct Area { const char* name; SkaterFootColliders::FootArea a; Vec3 p; };
  const Area areas[5] = {{"footCenter", SkaterFootColliders::CENTER, {0, 0, 0}},
                         {"footFrontRight", SkaterFootColliders::FRONTRIGHT, {0.12f, 0, 0.3f}},
                         {"footFrontLeft", SkaterFootColliders::FRONTLEFT, {-0.12f, 0, 0.3f}},
                         {"footBackRight", SkaterFootColliders::BACKRIGHT, {0.12f, 0, -0.3f}},
                         {"footBackLeft", SkaterFootColliders::BACKLEFT, {-0.12f, 0, -0.3f}}};
  for (const Area& a : areas) {
    GameObject* f = child(root, a.name, a.p, eng::Layer::IgnoreRaycast);
    trigger(*f, sphere(0.08f));
    auto* fc = f->addComponent<FootCol>();
    fc->sfc = feet;
    fc->footArea = a.a;
  }

  // Name and rank plates over the head.
  GameObject* name = child(root, "txmName", Vec3(0, 2.1f, 0));
  auto* tn = name->addComponent<eng::TextMesh>();
  tn->characterSize = 0.05f;
  tn->faceCamera = true;
  GameObject* rank = child(root, "txmRank", Vec3(0, 2.4f, 0));
  auto* tr = rank->addComponent<eng::TextMesh>();
  tr->characterSize = 0.07f;
  tr->faceCamera = true;
  tr->color = eng::Color{1, 0.85f, 0.2f, 1};
  skater->txmName = tn;
  skater->txmRank = tr;

  sparks(root, "sparksSmall", 25, 0.03f, 1.5f);
  sparks(root, "sparksMedium", 60, 0.04f, 2.5f);
  sparks(root, "sparksLarge", 120, 0.05f, 3.5f);
}

void registerAll() {
  if (eng::Resources::hasTemplate(kPath)) return;
  eng::Resources::registerTemplate(kPath, [](GameObject& root) { build(root, false); });
}

}  // namespace skatertemplate
