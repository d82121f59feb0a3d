#include "scene/ProgressManager.h"

#include "camera/CameraController.h"
#include "data/DB.h"
#include "data/Prefstash.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "park/ParkEditor.h"
#include "replay/Recorder.h"
#include "scene/GameScenes.h"
#include "skater/Skater.h"
#include "ui/UIController.h"
#include "ui/UISkate.h"

namespace {
ProgressManager* g_instance = nullptr;
}

ProgressManager* ProgressManager::instance() { return g_instance; }

void ProgressManager::awake() { g_instance = this; }

void ProgressManager::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  if (logHandler_ >= 0) eng::Log::removeHandler(logHandler_);
  logHandler_ = -1;
}

void ProgressManager::start() {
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
  db.ParkID = db.gameMode == DB::GameMode::BATTLE ? 2 : 0;
  if (!parkEditor) parkEditor = ParkEditor::instance();
  if (parkEditor) parkEditor->Init();
  // Whatever happened to the park, the skater needs a floor.
  if (!eng::GameObject::findWithTag("Ground")) makePlainGround();
  // A ride is recorded (or a replay takes over) from here, before any skater exists.
  replay::parkDeployed();
  db.Skaters.clear();
  if (db.gameMode == DB::GameMode::BATTLE) {
    // The battle room fills the park later; its flow is not part of this scene yet.
    eng::Log::info("BATTLE: waiting for the room");
    return;
  }
  soloSetUp();
}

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
  db.Skaters.push_back(bot);
  bot->IsAi = true;
  bot->StartSkater();
  bot->transform().setPosition(db.GetRandomPosition());
  return bot;
}

void ProgressManager::OnJoinedLobby() { eng::Log::info("OnJoinedLobby"); }

void ProgressManager::HandleErrorLog(const std::string& condition, const std::string& stackTrace,
                                     eng::LogLevel type) {
  if (isReported || type != eng::LogLevel::Error) return;
  isReported = true;
  reportText = condition + " ------------- STACKTRACE: " + stackTrace;
}
