// Drives a ten-skater battle: the entries, the preparation and the start, the live
// ranking, the result, the EX of a top-three place, the pause, and the return to the
// own park. Sits on "Attach" beside the TimeManager when the park scene is loaded in
// game mode BATTLE.
//
// The flow: the bootstrap enters the player and the first bots; the clock's entry
// waits add one bot at a time; with ten skaters the entry list shows, and after
// kEntryListSeconds (or a tap on the list) the 100-second battle starts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

class ProgressManager;
class TimeManager;
class UIBattle;
class CameraController;
class Skater;

class BattleManager : public eng::Behaviour {
 public:
  static constexpr size_t kMaxSkaters = 10;
  // Seconds from "Start the battle." to the entry list, and the entry list's stay.
  static constexpr float kPrepareSeconds = 3.0f;
  static constexpr float kEntryListSeconds = 5.0f;

  ProgressManager* progressManager = nullptr;
  TimeManager* timeManager = nullptr;
  UIBattle* uiBattle = nullptr;
  CameraController* cameraController = nullptr;

  std::vector<Skater*> sortedPlayers;  // by battle score, last ranking
  int rankMine = 0;                    // the player's rank (1-based) in the last ranking
  std::array<int, 3> Achieves{30, 20, 10};  // EX for ranks 1, 2, 3
  int AddEx = 0;                       // EX awarded at the end
  const std::array<eng::Vec3, 10> posResultByRank{{{-70, 0, 70},
                                                   {-71.5f, 0, 68.5f},
                                                   {-68.7f, 0, 69},
                                                   {-73.5f, 0, 70},
                                                   {-67, 0, 70},
                                                   {-70, 0, 67},
                                                   {-70, 0, 73},
                                                   {-67, 0, 68},
                                                   {-73, 0, 73},
                                                   {-67, 0, 73}}};

  static BattleManager* instance();

  // (3b, 2b, b) with b = 19 - (sum of the rank history - 10) / 10.
  static std::array<int, 3> AchievesFor(const std::string& rankHistory);

  void Entry(int nmb, const std::string& dname);
  void PrepareBattle();
  void StartBattle();
  void ReList();
  std::vector<int> GetRankOrder() const;
  void RelistBeforeBattle();
  // Lines the skaters up at posResultByRank facing the camera: skater order[i] of
  // DB.Skaters at position i (join order when order is empty).
  void lookAfter(const std::vector<int>& order = {});
  void EndBattle();

  // The pause of a running battle (Escape, the menu button): the clock and every skater
  // stop until Restart.
  void Pause();
  void Restart();
  bool IsPaused() const { return paused_; }
  // The 100 seconds (with the countdown and the 3 s after "FINISH!") are running.
  bool IsBattleRunning() const;
  bool IsPrepared() const { return prepared_; }
  bool IsStarted() const { return started_; }
  bool IsEnded() const { return ended_; }
  // "entry" (skaters coming in), "prepare", "list" (the entry list), "battle", "result".
  std::string Phase() const;

  // What the last finished battle of this run came to (the headless summary reads it).
  struct Report {
    bool done = false;
    struct Row {
      std::string name;
      long score = 0;
      bool player = false;
      std::string cls;
    };
    std::vector<Row> ranking;
    int rankMine = 0;
    int addEx = 0;
    std::string rankHistory;
    std::string classAfter;
    double endedAt = 0;  // game-clock seconds
  };
  static const Report& LastReport();
  static void ClearReport();

  // The display name of a skater (its name plate, else its user name).
  static std::string NameOf(const Skater* s);

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void entryStep();
  void showEntryList();
  void battleGo();
  void onFinish();
  void endFinish();
  Skater* player() const;
  void holdStill();
  bool prepared_ = false;
  bool entryListShown_ = false;
  bool started_ = false;
  bool goDone_ = false;
  bool finishDone_ = false;
  bool ended_ = false;
  bool paused_ = false;
};
