/*
 * Starts play once the park scene is built. start sets the park number, has the park deployed and
 * a floor ensured, and empties the shared skater list. Solo modes then set up the player at once,
 * while a battle only raises a flag that the first update turns into OnJoinedRoom. That puts in
 * the bots, then the player, and finally starts the clock's wait for further entries. A skater's
 * index in DB.Skaters is also the base of its battle entry number, so the order of adding matters.
 */
#include "scene/ProgressManager.h"

#include "otherpark/OtherParks.h"

#include "camera/CameraController.h"
#include "data/DB.h"
#include "data/Prefstash.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "park/ParkEditor.h"
#include "engine/random.h"
#include "scene/BattleManager.h"
#include "replay/Recorder.h"
#include "scene/GameScenes.h"
#include "scene/TimeManager.h"
#include "skater/SkaterLinks.h"
#include "sound/GameSound.h"
#include "ui/UIBattle.h"
#include "skater/Skater.h"
#include "ui/UIController.h"
#include "ui/UISkate.h"

namespace {
ProgressManager* g_instance = nullptr;
}

ProgressManager* ProgressManager::instance() { return g_instance; }

void ProgressManager::awake() { g_instance = this; }

void ProgressManager::onDestroy() {
  // Cleared only if it is still this object, so a newer instance that has already registered
  // itself is kept.
  if (g_instance == this) g_instance = nullptr;
  // The handler captures this, so it must not outlast the object. A value of -1 means none was
  // added, as after a DELETEDATA start.
  if (logHandler_ >= 0) eng::Log::removeHandler(logHandler_);
  logHandler_ = -1;
}

void ProgressManager::start() {
  // Returns before the log handler, the park and the skater are set up, so the scene stays without
  // play.
  if (DELETEDATA) {
    eng::Prefs::deleteAll();
    Prefstash::RemoveAllFields();
    eng::Prefs::flush();
    eng::Log::info("DELETE DATE");
    return;
  }
  logHandler_ = eng::Log::addHandler(
      [this](eng::LogLevel level, const std::string& line) { HandleErrorLog(line, "", level); });

  DB& db = DB::instance();
  // Set before Init, which deploys the park: 2 is the battle park, and the other modes use 0.
  db.ParkID = db.gameMode == DB::GameMode::BATTLE ? 2 : 0;
  if (!parkEditor) parkEditor = ParkEditor::instance();
  if (parkEditor) parkEditor->Init();
  // Whatever happened to the park, the skater needs a floor.
  if (!eng::GameObject::findWithTag("Ground")) makePlainGround();
  // A ride is recorded (or a replay takes over) from here, before any skater exists.
  replay::parkDeployed();
  // DB lives on between scenes, so the list may still point at skaters of the previous one.
  db.Skaters.clear();
  if (db.gameMode == DB::GameMode::BATTLE) {
    // The skaters come with the room; it is joined on the first frame.
    if (!battleManager) battleManager = skaterlinks::findBattleManager();
    roomPending_ = true;
    return;
  }
  // Skaters who came by the released park since the last count bring their EX.
  if (db.gameMode == DB::GameMode::MYPARK) OtherParks::UpdateVisitors(db);
  soloSetUp();
}

// Returns null when the template is missing or carries no Skater; in the second case the object
// just made is destroyed too. Callers must check before adding the result to DB.Skaters.
Skater* ProgressManager::makeSkater() {
  eng::GameObject* go = eng::Resources::instantiate(skaterTemplate);
  if (!go) {
    eng::Log::error("ProgressManager: no skater template \"" + skaterTemplate + "\"");
    return nullptr;
  }
  Skater* s = go->getComponent<Skater>();
  if (!s) {
    eng::Log::error("ProgressManager: template \"" + skaterTemplate + "\" has no Skater");
    eng::GameObject::destroy(go);
  }
  return s;
}

void ProgressManager::soloSetUp() {
  DB& db = DB::instance();
  skater = makeSkater();
  if (!skater) return;
  // StartSkater ignores a skater that is not in the list yet.
  db.Skaters.push_back(skater);
  skater->transform().setPosition({120, 0, 0});

  if (!uiSkate && goCanvasSkate == nullptr) {
    if (auto* w = eng::UI::find("CanvasSkate")) goCanvasSkate = w;
  }
  if (goCanvasSkate) goCanvasSkate->visible = true;
  if (goCanvasJoy) goCanvasJoy->visible = true;

  // Pointers wired by the scene builder win; the lookups only fill those left null.
  if (!uiController) uiController = UIController::instance();
  if (!cameraController) cameraController = CameraController::instance();
  skater->SetData(cameraController, uiController, uiSkate);
  skater->SetMySkater();
  if (uiController) uiController->Init(skater);
  if (cameraController) cameraController->Init(skater);
  if (db.IsBot)
    for (int i = 0; i < 3; ++i) PutBot();
}

Skater* ProgressManager::PutBot() {
  DB& db = DB::instance();
  Skater* bot = makeSkater();
  if (!bot) return nullptr;
  bot->SetUic(uiController);
  // Listed before StartSkater, which ignores unlisted skaters. The new last index is also the
  // bot's entry number: the first bot is 0, the second 1.
  db.Skaters.push_back(bot);
  bot->IsAi = true;
  bot->StartSkater();
  bot->transform().setPosition(db.GetRandomPosition());
  if (db.gameMode == DB::GameMode::BATTLE && battleManager)
    battleManager->Entry(static_cast<int>(db.Skaters.size()) - 1, BattleManager::NameOf(bot));
  return bot;
}

void ProgressManager::update() {
  if (!roomPending_) return;
  // Lowered before the call, so the room is joined once per scene start.
  roomPending_ = false;
  OnJoinedRoom();
}

// The bands shrink from ten draws for no bots to two for eight, so small numbers are likelier. For
// example, r = 20 is above 10 and 19 but not above 27, which gives 2. A draw above 54 also gives
// 8.
int ProgressManager::BotsAtOnce(int r) {
  // Upper ends of the draws for 0, 1, ... 8 bots.
  static const int upTo[] = {10, 19, 27, 34, 40, 45, 49, 52, 54};
  for (int k = 0; k < 9; ++k)
    if (r <= upTo[k]) return k;
  return 8;
}

void ProgressManager::OnJoinedRoom() {
  DB& db = DB::instance();
  eng::Log::info("JOINROOM - PLAYER COUNT : " + std::to_string(roomPlayerCount));
  if (!uiController) uiController = UIController::instance();
  if (!cameraController) cameraController = CameraController::instance();
  if (!battleManager) battleManager = skaterlinks::findBattleManager();
  // Bots are drawn only when no other players are counted in the room.
  if (roomPlayerCount == 0) {
    const int k = BotsAtOnce(eng::Random::range(1, 55));
    eng::Log::info("numYet: " + std::to_string(k));
    for (int i = 0; i < k; ++i) PutBot();
    if (k > 0 && cameraController) cameraController->WaitSkateUpdate = 1;
  }

  // This scene has no skater on the bootstrap object: the player's skater is made here.
  skater = makeSkater();
  // Without a skater the rest is skipped: no battle HUD, no player entry and no entry wait.
  if (!skater) return;
  db.Skaters.push_back(skater);
  const std::string name = db.UserDisplayName.empty() ? std::string(kDefaultPlayerName) : db.UserDisplayName;
  skater->gameObject()->name = name;
  skater->transform().setPosition(db.GetRandomPosition());

  if (goCanvasSkate) goCanvasSkate->visible = true;
  if (goCanvasJoy) goCanvasJoy->visible = true;
  if (uiController) uiController->ShowBattleUI();

  skater->SetMySkater();
  skater->SetData(cameraController, uiController, uiSkate);
  if (skater->txmName && db.UserDisplayName.empty()) skater->txmName->text = name;
  skater->MenuToSkate();
  if (cameraController) cameraController->Init(skater);

  if (battleManager) {
    // The menu button pauses a running battle and asks to leave before it.
    if (uiController && uiController->btnMenu) {
      BattleManager* bm = battleManager;
      // Once the battle is prepared but not yet running, neither branch applies and the button
      // does nothing. The lambda holds a plain pointer, so it is valid only as long as the battle
      // manager.
      uiController->btnMenu->onClick = [bm] {
        if (bm->IsBattleRunning()) bm->Pause();
        else if (UIBattle* ub = UIBattle::instance(); ub && !bm->IsPrepared()) ub->leaveBattle();
      };
    }
    // The player's own row: the rows up to here are the bots already in.
    battleManager->Entry(static_cast<int>(db.Skaters.size()) - 1 + roomPlayerCount, name);
    if (battleManager->timeManager) battleManager->timeManager->battleParkIn();
  }
  if (skater->sound) skater->sound->StartWait();
}

void ProgressManager::OnJoinedLobby() { eng::Log::debug("OnJoinedLobby"); }

void ProgressManager::HandleErrorLog(const std::string& condition, const std::string& stackTrace,
                                     eng::LogLevel type) {
  // Lower levels pass without using up the latch, and later errors leave the first report as it
  // is.
  if (isReported || type != eng::LogLevel::Error) return;
  isReported = true;
  reportText = condition + " ------------- STACKTRACE: " + stackTrace;
}
