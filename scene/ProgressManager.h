// Starts play when the park scene is loaded: picks the park of the game mode, has the
// park editor deploy it, creates the player's skater and hands it to the HUD, the
// screen hub and the camera. Also latches the first error logged in the scene.
#pragma once

#include <string>

#include "engine/log.h"
#include "engine/object.h"
#include "skater/SkaterTemplate.h"

namespace eng { class Widget; }
class Skater;
class UIController;
class UISkate;
class ParkEditor;
class CameraController;
class BattleManager;

class ProgressManager : public eng::Behaviour {
 public:
  static ProgressManager* instance();

  // The battle name of a player who has not chosen a display name.
  static constexpr const char* kDefaultPlayerName = "Player";

  // The template every skater is made from.
  std::string skaterTemplate = skatertemplate::kPath;
  UIController* uiController = nullptr;
  ParkEditor* parkEditor = nullptr;
  CameraController* cameraController = nullptr;
  eng::Widget* goCanvasSkate = nullptr;  // the riding HUD root (its UISkate is uiSkate)
  UISkate* uiSkate = nullptr;
  eng::Widget* goCanvasJoy = nullptr;    // the touch sticks' root
  BattleManager* battleManager = nullptr;
  Skater* skater = nullptr;
  int roomPlayerCount = 0;
  bool isReported = false;
  // The report composed for the first error (kept; nothing sends it anywhere).
  std::string reportText;
  // Build switch: starting the scene wipes all saved data instead of starting play.
  bool DELETEDATA = false;

  // Creates one bot skater; the solo set-up puts three when bots are on. In a battle
  // the bot's entry shows in the battle list.
  Skater* PutBot();
  // The battle room was joined: a random number of bots (BotsAtOnce), then the player.
  // Raised once by the first frame after a battle scene started.
  void OnJoinedRoom();
  // The bot-count table: a draw r of 1..54 gives 0 (1-10), 1 (11-19) ... 8 (53-54) bots.
  static int BotsAtOnce(int r);
  void AddPlayerCount(int n) { roomPlayerCount += n; }
  void OnJoinedLobby();
  void OnReceivedRoomListUpdate() {}
  void MakeNewRoom(int /*roomNumber*/) {}
  void OnMasterClientSwitched() {}
  void HandleErrorLog(const std::string& condition, const std::string& stackTrace, eng::LogLevel type);

  void start() override;
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void soloSetUp();
  Skater* makeSkater();
  int logHandler_ = -1;
  bool roomPending_ = false;
};
