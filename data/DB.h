// The game data singleton: the player's state and economy, the trick and park object
// data, bots, visitors, park lists, warps and the player's appearance. Created on first
// use, it reads the preference store and lives for the whole run, across scene loads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appearance/ClothingTables.h"
#include "appearance/WearCode.h"
#include "data/BotInfo.h"
#include "data/DBJib.h"
#include "data/DBTrick.h"
#include "engine/math.h"

class Skater;
namespace eng {
class GameObject;
struct Texture;
}  // namespace eng

class DB {
 public:
  enum class GameMode { MYPARK = 0, OTHERPARK = 1, BATTLE = 2 };
  using Action = std::function<void()>;

  // Milliseconds since the Unix epoch; date-times below are held in this form.
  static constexpr int64_t UNIX_EPOCH = 0;
  // "Never" for dateLastUpdateParkList.
  static constexpr int64_t NEVER = std::numeric_limits<int64_t>::min();
  static constexpr int MinuteMs = 60 * 1000;
  static constexpr int64_t DayMs = 24LL * 60 * 60 * 1000;
  static constexpr const char* DefaultRankHistory = "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  static constexpr const char* FirstRunRecover = "02/01/2019 00:00:00";
  // Sane ranges for numbers read from the store; anything beyond is clamped, so the sums
  // made from them cannot overflow.
  static constexpr int MaxMoney = 999999999;  // COIN, X, EX
  static constexpr int MinMoney = -MaxMoney;  // a balance may go below 0 if a caller skips its check
  static constexpr int MaxCount = 1000000;    // login days
  static constexpr int MaxRank = 1000;        // one battle rank
  // a + b clamped to the int range.
  static int SatAdd(int a, int64_t b);
  static constexpr const char* DefaultStrUnlockJib =
      "42,5,43,5,59,0,60,1,61,1,62,1,63,1,64,0,65,1,66,0,67,10,68,5,69,5,70,0,71,0,72,0,73,0,74,0,"
      "75,0,76,0,77,0,78,0,79,0,511,1,512,0,513,0,514,0,515,0,516,0,517,0,518,0,519,0,520,0,521,0";

  // Store keys. Encrypted fields:
  static constexpr const char* KeyStamina = "STAMINA";
  static constexpr const char* KeyStartRecover = "START_RECOVER";
  static constexpr const char* KeyPhaseRental = "PHASE_RENTAL";
  static constexpr const char* KeySuggestRental = "SUGGEST_RENTAL";
  static constexpr const char* KeyLastRelease = "LAST_RELEASE";
  static constexpr const char* KeyRentalTricks = "RENTAL_TRICKS";
  static constexpr const char* KeyParkMove = "PARK_MOVE";
  static constexpr const char* KeyCoin = "COIN";
  static constexpr const char* KeyFreeX = "FREE_X";
  static constexpr const char* KeyChargedX = "CHARGED_X";
  static constexpr const char* KeyEx = "EX";
  static constexpr const char* KeyRankHistory = "RANK_HISTORY";
  static constexpr const char* KeyTricks = "TRICKS";  // copies owned, without the switched-off marks
  static constexpr const char* KeyUnlockWear = "UNLOCK_WEAR";
  static constexpr const char* KeyUnlockJib = "UNLOCK_JIB";
  static constexpr const char* KeyLoginCount = "LOGIN_COUNT";
  static constexpr const char* KeyLoginDay = "LOGIN_DAY";
  // Plain fields:
  static constexpr const char* KeyLanguage = "Language";
  static constexpr const char* KeySound = "Sound";
  static constexpr const char* KeyBot = "Bot";
  static constexpr const char* KeyInactive = "Inactive";
  static constexpr const char* KeyWear = "Wear";
  static constexpr const char* KeyUserID = "UserID";
  static constexpr const char* KeyDisplayName = "DisplayName";

  // The singleton. resetInstance() drops it (tests: a second DB over the same store).
  static DB& instance();
  static bool hasInstance();
  static void resetInstance();

  DB();
  DB(const DB&) = delete;
  DB& operator=(const DB&) = delete;

  // ---- player state and economy
  DBJib dbJib;
  DBTrick dbTrick;
  std::vector<Skater*> Skaters;  // player first; not owned
  GameMode gameMode = GameMode::MYPARK;
  double UtcMilSec = 0;  // login time, ms since UNIX_EPOCH
  int LoginCount = 0;    // distinct days the game was started on
  int CurrentFreeX = 0;
  int CurrentChargedX = 0;
  int CurrentCoin = 0;
  int CurrentSta = 100;
  int CurrentEx = 100;
  std::string CurrentRankHistory = DefaultRankHistory;
  int64_t StartRecover = 0;  // last stamina change
  std::string Lang = "ja";
  bool IsSound = true;
  bool IsBot = true;
  std::string UserID;
  int ParkID = 0;
  std::string UserDisplayName;
  std::vector<eng::Vec3> WarpPositions;
  bool IsWide = false;
  float WideMargin = 0;
  int PhaseRental = 0;
  int64_t RentalStartTime = 0;  // 0 = none
  double GapDeviceTime = 0;     // ms subtracted from visit times for display

  int GetTotalX() const { return SatAdd(CurrentFreeX, CurrentChargedX); }
  void PayX(int num, bool isSave = true, Action actSuccess = nullptr, Action actFailed = nullptr);
  void AddX(int num, bool isFree, Action actSuccess = nullptr, Action actFailed = nullptr);
  void FluctCoin(int num);
  int AddEx(int points, int sumscore);
  void FluctStamina(int num);
  void consumStamina();
  void ChangeName(const std::string& name);

  static int GetSumRank(const std::string& history);
  static std::string GetClass(const std::string& history);
  void UpdRankHistory(int newrank);

  int64_t GetUtcTime(bool isLoginTime) const;

  void AskRentalSuggest(int res);
  // Renting (phase 1) and the day is over: the end dialogs are due.
  bool IsRentalOver() const;
  void EndRental(Action actSuccess = nullptr, Action actFailed = nullptr);
  void EndRentalFix();

  bool IsParkReleaseDate();
  void SetLastRelease();
  bool IsParkClose();

  // The first skater in Skaters on that object, or nullptr.
  Skater* GetSkater(const eng::GameObject* object);

  // Writes every kept value that changed since the last save (coins, X, EX, ranks,
  // tricks, unlocks, wear, name). Every operation that changes them calls it; code that
  // changes the fields directly may call it too.
  void SaveState();

  // ---- park objects
  std::string StrUnlockJib = DefaultStrUnlockJib;
  void UnlockJibSave(int id, int cost, Action actSuccess = nullptr, Action actFailed = nullptr);
  void SetStrJib(const std::string& text);

  // ---- bots, visitors and park lists
  std::array<std::shared_ptr<BotInfo>, 9> BotStock;  // nullptr = empty slot
  std::vector<VisitorInfo> Visitors;
  int CurrentVisitor = 0;
  int VisitAddEx = 0;
  int VisitAddVisitor = 0;
  // Entry: 0 owner's user name, 1 display name, 2 wear code, 3 trick string.
  std::vector<std::vector<std::string>> ListParkInfoNew;
  std::vector<std::vector<std::string>> ListParkInfoPick;
  int64_t dateLastUpdateParkList = NEVER;
  std::string CurrentParkOwnerName;

  // User ids of the park files "pj_<id>.json" in the data folder, newest first.
  static std::vector<std::string> ExistingParkIds();

  // Non-empty uname: that bot. Empty: the first bot no bot skater uses. nullptr if none.
  BotInfo* GetBot(const std::string& uname);
  void SetBotStockByStr(const std::string& text);
  std::string GetStrBotStock() const;
  void RemoveBots();
  void GetVisitor(int64_t lastLogin, int ex, int numV);
  bool IsTimeUpdateParkList() const;
  void SetTimeUpdateParkList(bool isSuccess);
  void ResetUpdateParkListTime();
  void SetParkMove(int num);
  int GetParkMove();
  std::string GetParkJsonName() const;
  std::string GetParkJsonPath() const;
  std::string GetParkJsonBytes() const;  // the park file's text; empty when there is none
  eng::Vec3 GetRandomPosition();
  void SetWarps(const std::vector<eng::Vec3>& list);
  // The partner of warp a: a + 1 for even a, a - 1 for odd a.
  static int GetWarpPartner(int a) { return a % 2 == 0 ? a + 1 : a - 1; }

  // The built-in stock of bot identities loaded when DB is made.
  static const std::string& DefaultBotStock();

  // ---- appearance
  std::string StrWear = WearCode::Default;
  WearCode::Record TexturesInt = WearCode::DefaultRecord();
  WearCode::Table Textures = WearCode::ToTable(WearCode::DefaultRecord());
  ClothingTables::Matrix ClothPrices = ClothingTables::Prices();
  ClothingTables::Matrix ClothUnlocks = ClothingTables::InitialUnlocks();
  std::string StrUnlockWear = ClothingTables::InitialUnlockText;
  std::shared_ptr<eng::Texture> defFace;

  void SetTextures(const WearCode::Record& texs);
  void SetTextures(const std::vector<int>& texs);
  void SetStrWear(const std::string& strW, const std::string& strU);
  WearCode::Table GetHashByStrWear(const std::string& strW) const;
  static bool IsWearDefault(const std::string& nw) { return nw == WearCode::Default; }
  std::shared_ptr<eng::Texture> GetDefaultFace();
  bool GetItem(int ty, int te);

 private:
  void readStore();
  void readStamina();
  void readIdentity();
  void readLogin();
  void readKeptState();
  std::string trickCountsText() const;
  void writeStamina();
  std::optional<int64_t> lastRelease();

  int64_t startNowMs_ = 0;
  struct Saved {
    int coin = 0, freeX = 0, chargedX = 0, ex = 100;
    std::string ranks, tricks, unlockWear, unlockJib, wear, displayName;
  } saved_;
  bool loading_ = true;
  bool defFaceMissingLogged_ = false;
  bool lastReleaseBadLogged_ = false;
};
