/*
 * Registers the game's scenes and builds the park scene in code, object by object, with the
 * pointers between them. Registering runs no builder; a scene's lambda runs when that scene is
 * loaded. One builder serves solo and battle play: it reads the game mode from DB once and adds
 * the clock, the battle manager and the battle screen only for BATTLE. Creation order matters,
 * because it sets lookup, input and draw order. ProgressManager comes last, since it is handed
 * pointers to the camera, park, hub and HUD made before it.
 */
#include "scene/GameScenes.h"

#include <memory>

#include "appearance/PictureController.h"
#include "appearance/Showcase.h"
#include "camera/CameraController.h"
#include "content/Sounds.h"
#include "content/UiTextures.h"
#include "content/jibContent.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scenes.h"
#include "fx/FpsView.h"
#include "park/ParkEditor.h"
#include "data/DB.h"
#include "scene/BattleManager.h"
#include "scene/ProgressManager.h"
#include "scene/TimeManager.h"
#include "skater/SkaterTemplate.h"
#include "sound/GameSound.h"
#include "startup/DesktopHost.h"
#include "startup/HostBridge.h"
#include "startup/Splash.h"
#include "ui/MenuNavigator.h"
#include "ui/UIBattle.h"
#include "ui/UIClass.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIEditPark.h"
#include "ui/UIEditSkater.h"
#include "ui/UIEditTrick.h"
#include "ui/UIEx.h"
#include "ui/UIGacha.h"
#include "ui/UIOtherPark.h"
#include "ui/UIPopGoPark.h"
#include "ui/UIVisitor.h"
#include "ui/UIHeader.h"
#include "ui/UIMainMenu.h"
#include "ui/UIRank.h"
#include "ui/UISetting.h"
#include "ui/UISkate.h"

void makePlainGround() {
  eng::GameObject* g = eng::GameObject::create("ground");
  // ProgressManager::start looks for this tag and makes the plain floor only when no object
  // carries it.
  g->tag = "Ground";
  eng::ColliderDef def;
  def.type = eng::ShapeType::Box;
  // One unit thick and centred at y = -0.5, so the top face lies at y = 0, level with the drawn
  // plane and the height where the solo skater is placed.
  def.size = {1000, 1, 1000};
  def.center = {0, -0.5f, 0};
  g->addComponent<eng::Collider>(def);

  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "groundPlane";
  const float h = 500;
  mesh->positions = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
  mesh->normals = {eng::kUp, eng::kUp, eng::kUp, eng::kUp};
  // The texture coordinates run from 0 to 100 over 1000 units, which is one repeat every 10 units.
  mesh->uvs = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // Both triangles are wound the same way: for the first, (2h, 0, 2h) x (2h, 0, 0) points up, like
  // the normals. Swapping two indices would turn a triangle's face down.
  mesh->subMeshes = {eng::SubMesh{{0, 2, 1, 0, 3, 2}}};
  auto* mr = g->addComponent<eng::MeshRenderer>();
  mr->mesh = mesh;
  eng::Material m;
  m.name = "groundPlain";
  m.color = {0.42f, 0.45f, 0.47f, 1};
  mr->materials = {m};
  mr->castShadows = false;
}

void buildSoloParkScene() {
  // Camera first: the park editor and the hub look it up when they start.
  eng::GameObject* camGo = eng::GameObject::create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->addComponent<eng::Camera>();
  CameraController* cc = camGo->addComponent<CameraController>();
  // Three units above and four behind (120, 0, 0), where soloSetUp puts the player's skater.
  camGo->transform().setPosition({120, 3, -4});

  eng::GameObject* sun = eng::GameObject::create("Sun");
  auto* light = sun->addComponent<eng::Light>();
  sun->transform().setEulerAngles({50, -30, 0});
  // Slow machines lose the shadows after the first seconds.
  sun->addComponent<FpsView>()->light = light;

  eng::GameObject* attach = eng::GameObject::create("Attach");
  attach->addComponent<GameSound>();
  const bool battle = DB::instance().gameMode == DB::GameMode::BATTLE;
  // Both pointers stay null outside battle mode, so each later use sits behind the same battle
  // test.
  TimeManager* timeManager = battle ? attach->addComponent<TimeManager>() : nullptr;
  BattleManager* battleManager = battle ? attach->addComponent<BattleManager>() : nullptr;

  eng::GameObject* parkGo = eng::GameObject::create("ParkEditor");
  ParkEditor* pe = parkGo->addComponent<ParkEditor>();
  cc->parkEditor = pe;

  // Screens. The HUD comes before the skater so its input reaches every physics step.
  // Widgets made later draw on top: the menu panels, then the dialog layer over all.
  camGo->addComponent<PictureController>();
  eng::GameObject* headerGo = eng::GameObject::create("UIHeader");
  UIHeader* header = headerGo->addComponent<UIHeader>();
  eng::GameObject* hudGo = eng::GameObject::create("CanvasSkate");
  UISkate* hud = hudGo->addComponent<UISkate>();
  eng::GameObject* hubGo = eng::GameObject::create("UIController");
  UIController* uic = hubGo->addComponent<UIController>();
  eng::GameObject* menuGo = eng::GameObject::create("UIMainMenu");
  uic->uiMainMenu = menuGo->addComponent<UIMainMenu>();
  uic->uiMainMenu->uiController = uic;
  uic->uiEx = menuGo->addComponent<UIEx>();
  uic->uiClass = menuGo->addComponent<UIClass>();
  uic->uiRank = menuGo->addComponent<UIRank>();
  uic->uiSetting = menuGo->addComponent<UISetting>();
  uic->uiEditSkater = hubGo->addComponent<UIEditSkater>();
  uic->cameraController = cc;
  uic->uiHeader = header;
  uic->uiSkate = hud;
  // The root is read straight after addComponent, so UISkate must have built its widgets by then;
  // ProgressManager gets the same root below.
  uic->goUiOnSkate = hud->root;
  UIBattle* uiBattle = nullptr;
  if (battle) {
    // Made after the menu panels and before the dialog layer, so a question such as the one about
    // leaving can cover it.
    uiBattle = eng::GameObject::create("UIBattle")->addComponent<UIBattle>();
    uic->goUiBattle = uiBattle->root;
    // The battle manager is linked in two steps: clock, screen and camera here, ProgressManager at
    // the end, once that exists.
    battleManager->timeManager = timeManager;
    battleManager->uiBattle = uiBattle;
    battleManager->cameraController = cc;
    uiBattle->battleManager = battleManager;
  }
  // The park edit, trick and draw-show screens.
  eng::GameObject* editParkGo = eng::GameObject::create("UIEditPark");
  UIEditPark* editPark = editParkGo->addComponent<UIEditPark>();
  editPark->parkEditor = pe;
  editPark->cameraController = cc;
  editPark->uiController = uic;
  pe->uiEditPark = editPark;
  eng::GameObject::create("UIEditTrick")->addComponent<UIEditTrick>();
  eng::GameObject::create("UIGacha")->addComponent<UIGacha>();
  // Other skaters: the park list and the visitors, their pop-up over both.
  eng::GameObject* othersGo = eng::GameObject::create("UIOtherPark");
  uic->uiOtherPark = othersGo->addComponent<UIOtherPark>();
  uic->uiVisitor = othersGo->addComponent<UIVisitor>();
  uic->uiPopGoPark = othersGo->addComponent<UIPopGoPark>();
  // The component was added to the camera object earlier, before the hub existed to receive it.
  uic->pictureController = camGo->getComponent<PictureController>();
  // The dialog layer last, so questions draw over every screen; the keyboard and
  // controller highlight over the dialogs too.
  eng::GameObject* dialogGo = eng::GameObject::create(Host::kReceiverObject);
  UIDialog* dialog = dialogGo->addComponent<UIDialog>();
  eng::GameObject::create("MenuNavigator")->addComponent<MenuNavigator>();
  // Header and dialog point at each other, so neither link can be set until both exist.
  dialog->uiHeader = header;
  header->dialog = dialog;
  uic->dialog = dialog;

  eng::GameObject* pmGo = eng::GameObject::create("ProgressManager");
  ProgressManager* pm = pmGo->addComponent<ProgressManager>();
  pm->uiController = uic;
  pm->parkEditor = pe;
  pm->cameraController = cc;
  pm->goCanvasSkate = hud->root;
  pm->uiSkate = hud;
  // Copies the pointer the hub holds at this moment. If it is null, ProgressManager skips showing
  // the sticks.
  pm->goCanvasJoy = uic->goCanvasJoy;
  uic->progressManager = pm;
  if (battle) {
    pm->battleManager = battleManager;
    // Completes the link in both directions; with pm->battleManager set, ProgressManager has no
    // need to search for one.
    battleManager->progressManager = pm;
  }
}

void registerGameScenes() {
  Host::installDesktopHost();
  content::registerGameSounds();
  content::registerUiTextures();
  // Has to be done before a park scene starts: makeSkater instantiates a registered template, and
  // without it logs an error and play begins with no skater.
  skatertemplate::registerAll();
  jibcontent::registerAll();
  eng::Scenes::registerScene("Splash", 0, [] { buildSplashScene(); });
  // Leaves the game mode as DB holds it, so the caller picks solo or battle play by setting the
  // mode before loading.
  eng::Scenes::registerScene("SoloPark", 1, [] { buildSoloParkScene(); });
  // The park scene in battle mode on the battle park (the desktop's and the headless
  // runner's --scene Battle); a battle entered from the menu loads "SoloPark" itself.
  eng::Scenes::registerScene("Battle", 20, [] {
    // Must come before the builder, which reads the mode to decide on the battle objects.
    // ProgressManager::start reads it again to pick the park.
    DB::instance().gameMode = DB::GameMode::BATTLE;
    buildSoloParkScene();
  });
  appearance::registerShowcaseScene();
}
