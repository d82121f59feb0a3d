// "Wardrobe": a look at dressed skaters without the park. The player's skater stands in
// the middle in its stored wear, two bots beside it are dressed by the bots' own path
// from the wear codes below, and the camera sits where the riding camera follows from.
// For checking the clothing art (`jibpark --scene Wardrobe --screenshot F --frames N`).
#include "appearance/Showcase.h"

#include "data/DB.h"
#include "engine/animation.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/scenes.h"
#include "scene/GameScenes.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterTemplate.h"

namespace appearance {

namespace {

Skater* skaterAt(eng::Vec3 pos, bool bot) {
  eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
  if (!go) return nullptr;
  go->transform().setPosition(pos);
  Skater* s = go->getComponent<Skater>();
  DB::instance().Skaters.push_back(s);
  s->IsAi = bot;
  if (bot)
    s->StartSkater();
  else
    s->SetMySkater();
  go->transform().setRotation(eng::Quat{1, 0, 0, 0});  // all ride along +z
  return s;
}

}  // namespace

const char* const kShowcaseBotWear[2] = {"1,7,9,3,1,6,5,4,6,3,6,4,2,1,0,1,0", "0,8,7,5,3,2,8,6,4,0,6,9,3,2,0,0,2"};

void buildShowcaseScene() {
  DB& db = DB::instance();
  db.Skaters.clear();
  db.gameMode = DB::GameMode::MYPARK;
  makePlainGround();
  eng::GameObject* sun = eng::GameObject::create("Sun");
  sun->addComponent<eng::Light>();
  sun->transform().setEulerAngles({50, -30, 0});

  Skater* player = skaterAt({0, 0, 0}, false);
  for (int i = 0; i < 2; ++i) {
    Skater* b = skaterAt({i == 0 ? -1.6f : 1.6f, 0, 1.2f}, true);
    if (b && b->skai) {
      b->skai->SetAvatar(kShowcaseBotWear[i]);
      b->skai->onPause = true;
    }
  }
  for (Skater* s : db.Skaters)
    if (s && s->Rigi) s->Rigi->setKinematic(true);

  // The riding camera's place: the skater's camera locator, looking at the rider.
  eng::GameObject* camGo = eng::GameObject::create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->addComponent<eng::Camera>();
  eng::Vec3 eye{0, 2.0f, -4.0f};
  if (player)
    if (eng::Transform* loc = player->transform().find("defCamLocator")) eye = loc->position();
  camGo->transform().setPosition(eye);
  camGo->transform().lookAt({0, 1.0f, 0.6f});
}

void registerShowcaseScene() {
  if (!eng::Scenes::has("Wardrobe")) eng::Scenes::registerScene("Wardrobe", 90, [] { buildShowcaseScene(); });
}

}  // namespace appearance
