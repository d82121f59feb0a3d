// The battle overlay: the live ranking of the ten skaters, short messages (entries,
// start), the entry list with each skater's face, name and class and the EX prizes,
// the result list, the pause panel, and the end and leave buttons. BattleManager fills it.
//
// Widgets (under "goUiBattle"):
//   "goRankList" live ranking, rows "txRank1".."txRank10", "txName1".., "txScore1"..
//   "goMessage" with "txMessage"
//   "goEntryList" entry list: "imgEntryFace1".., "txEntryName1".., "txEntryClass1"..,
//       the prizes "txAchieve1".."txAchieve3"; "btnEntryStart" (tap the list to start)
//   "goRankListR" result list: "txNameR1".., "txScoreR1".., "imgResultFace1"..,
//       "txResultClass1"..
//   "btnEnd" (after the result), "btnReplayBattle" (beside it: saves the battle as a
//   replay and opens the replay list), "btnLeave" (before the battle)
//   "goPause" pause panel: "btnResume", "btnPauseLeave"
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/object.h"

namespace eng { class Widget; }
class BattleManager;
class Skater;

class UIBattle : public eng::Behaviour {
 public:
  static constexpr int kRows = 10;
  static inline const eng::Color kWhite{1, 1, 1, 1};
  static inline const eng::Color kCyan{0, 1, 1, 1};

  static UIBattle* instance();

  BattleManager* battleManager = nullptr;

  eng::Widget* root = nullptr;  // "goUiBattle"
  eng::Widget* goRankList = nullptr;
  std::array<eng::Widget*, kRows> txRanks{}, txNames{}, txScores{};
  eng::Widget* goRankListR = nullptr;
  std::array<eng::Widget*, kRows> txNamesR{}, txScoresR{}, imgResultFaces{}, txResultClass{}, txRanksR{};
  eng::Widget* goEntryList = nullptr;
  std::array<eng::Widget*, kRows> imgEntryFaces{}, txEntryNames{}, txEntryClass{}, imgEntryFrames{};
  std::array<eng::Widget*, 3> txAchieves{};
  eng::Widget* btnEntryStart = nullptr;
  eng::Widget* goMessage = nullptr;
  eng::Widget* txMessage = nullptr;
  eng::Widget* btnEnd = nullptr;
  eng::Widget* btnReplayBattle = nullptr;
  eng::Widget* btnLeave = nullptr;
  eng::Widget* goPause = nullptr;
  eng::Widget* btnResume = nullptr;
  eng::Widget* btnPauseLeave = nullptr;

  // Seconds a message stays up.
  static constexpr float kMessageSeconds = 3.0f;

  void Init();
  void SetList(int r, const std::string& name, const std::string& score);
  void SetColor(int ind, const eng::Color& c);
  void ShowMes(const std::string& mes, const eng::Color& c);
  void ResetListBySkaters();
  void LoadEntryThumbnail();
  void ShowEntryList(bool isshow);
  bool IsShowEntryList() const;
  void RemoveList();
  void ShowEndButton();
  void ShowResult(const std::vector<int>& rankOrder);
  void ShowPause(bool isShow);
  bool IsShowPause() const;

  // Button handlers.
  void endBattle();
  void leaveBattle();

  // The picture shown for a skater: none (the default face "Texture/ui/thm0") for the
  // default wear or a wear code that does not parse, else a portrait in the colours of
  // its wear, one per wear code.
  static std::shared_ptr<eng::Texture> FaceFor(const Skater* s);
  // A frame colour of its own for each wear code.
  static eng::Color FrameColorFor(const std::string& wear);

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void build();
  void stopPlayer();
  std::vector<std::shared_ptr<eng::Texture>> entryFaces_;  // face picture by position in DB.Skaters
  bool dialogUpLastFrame_ = false;
};
