// The store under damage: values that do not read, crashes between writes, hostile
// numbers, a lost user id. Nothing the player had may be lost or turned into nonsense.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DataFixture.h"
#include "data/TextUtil.h"

namespace {
namespace fs = std::filesystem;
constexpr int64_t kMin = 60 * 1000;
constexpr int64_t kDay = 24 * 60 * kMin;

// Base64 that decodes but does not decrypt, and text that is not Base64 at all.
std::string undecryptable() { return PrefstashCrypto::Base64Encode(Bytes(32, 7)); }

void writeSettingsFile(const std::string& json) {
  std::ofstream f(eng::Files::dataPath(PrefstashCrypto::SettingsFileName));
  f << json;
}

Bytes block(uint8_t seed) {
  Bytes b(1024);
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 13 + seed);
  return b;
}
}  // namespace

using StoreSafety = DataTest;

TEST_F(StoreSafety, DamagedLastReleaseReadsAsNeverReleased) {
  struct Case {
    const char* what;
    bool encrypted;  // false: the raw stored text is set
    std::string text;
  };
  const Case cases[] = {{"not a date", true, "13/45/2020 99:00:00"},
                        {"empty-looking", true, " "},
                        {"does not decrypt", false, undecryptable()},
                        {"not Base64", false, "#garbage"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Prefs::deleteAll();
    if (c.encrypted)
      Prefstash::WriteEnc("LAST_RELEASE", c.text);
    else
      eng::Prefs::setString("LAST_RELEASE", c.text);
    std::string stored = eng::Prefs::getString("LAST_RELEASE");
    DB& db = restart();
    logs.clear();
    EXPECT_TRUE(db.IsParkClose());
    EXPECT_TRUE(db.IsParkReleaseDate());
    EXPECT_TRUE(db.IsParkReleaseDate());
    if (c.encrypted) EXPECT_EQ(countLogs("last release"), 1) << "one line, not one per call";
    // A release writes the new time; the damaged text is kept aside, not lost.
    db.SetLastRelease();
    EXPECT_FALSE(db.IsParkClose());
    EXPECT_FALSE(db.IsParkReleaseDate());
    EXPECT_EQ(eng::Prefs::getString("LAST_RELEASE.unreadable"), stored);
    setNow(now + 61 * kMin);
    EXPECT_TRUE(db.IsParkReleaseDate());
    setNow(now - 61 * kMin);
  }
}

TEST_F(StoreSafety, DamagedRentalStartCountsAsEnded) {
  for (bool decrypts : {true, false}) {
    SCOPED_TRACE(decrypts ? "not a date" : "does not decrypt");
    eng::Prefs::deleteAll();
    Prefstash::WriteEnc("PHASE_RENTAL", 1);
    if (decrypts)
      Prefstash::WriteEnc("SUGGEST_RENTAL", std::string("yesterday-ish"));
    else
      eng::Prefs::setString("SUGGEST_RENTAL", undecryptable());
    eng::Prefs::flush();
    // Starting every hour must not keep the rental alive.
    for (int start = 0; start < 3; ++start) {
      setNow(now + kMin * 60);
      DB& db = restart();
      EXPECT_EQ(db.PhaseRental, 1);
      EXPECT_TRUE(db.IsRentalOver());
    }
    EXPECT_GE(countLogs("rental"), 1);
    DB& db = DB::instance();
    db.EndRentalFix();
    EXPECT_EQ(restart().PhaseRental, 2);
  }
  // A sound start: over only after a day.
  eng::Prefs::deleteAll();
  DB& db = restart();
  db.AskRentalSuggest(1);
  EXPECT_FALSE(db.IsRentalOver());
  setNow(now + kDay + 1000);
  EXPECT_TRUE(restart().IsRentalOver());
}

TEST_F(StoreSafety, ALostUserIdAdoptsTheExistingParkFile) {
  const std::string newest = "newestPark", older = "olderPark";
  DB::instance();  // made with a fresh id
  eng::Prefs::deleteAll();
  eng::Prefs::flush();
  // Only the first name is a park file of this game.
  ASSERT_TRUE(eng::Files::writeText(dir + "/pj_" + older + ".json", "{}"));
  ASSERT_TRUE(eng::Files::writeText(dir + "/pj_" + newest + ".json", "{}"));
  ASSERT_TRUE(eng::Files::writeText(dir + "/pj_bad name.json", "{}"));
  ASSERT_TRUE(eng::Files::writeText(dir + "/pj_x.json.tmp-1", "{}"));
  auto t = fs::last_write_time(dir + "/pj_" + older + ".json");
  fs::last_write_time(dir + "/pj_" + newest + ".json", t + std::chrono::seconds(10));
  fs::last_write_time(dir + "/pj_bad name.json", t + std::chrono::seconds(20));

  DB& db = restart();
  EXPECT_EQ(db.UserID, newest);
  EXPECT_EQ(eng::Prefs::getString("UserID"), newest);
  EXPECT_EQ(countLogs("taking \"" + newest + "\""), 1);
  EXPECT_TRUE(eng::Files::exists(dir + "/pj_" + older + ".json")) << "the other parks stay";
  EXPECT_EQ(restart().UserID, newest);

  // A damaged id is kept aside and the park is still found.
  eng::Prefs::setString("UserID", "../../etc");
  eng::Prefs::flush();
  EXPECT_EQ(restart().UserID, newest);
  EXPECT_EQ(eng::Prefs::getString("UserID.unreadable"), "../../etc");

  // No park file: a fresh id.
  fs::remove(dir + "/pj_" + older + ".json");
  fs::remove(dir + "/pj_" + newest + ".json");
  eng::Prefs::deleteKey("UserID");
  eng::Prefs::flush();
  DB& fresh = restart();
  EXPECT_NE(fresh.UserID, newest);
  EXPECT_EQ(fresh.UserID.size(), 16u);
}

TEST_F(StoreSafety, ProgramSettingsWinOverTheBuiltInKeysAndTheFileOverBoth) {
  const std::string pass(100, 'p');
  // Set by the program before the first use: the values are written under them.
  PrefstashCrypto::PublicKey2Str = pass;
  PrefstashCrypto::PublicKey = block(1);
  Prefstash::WriteEnc("A", 42);
  EXPECT_EQ(PrefstashCrypto::PublicKey2Str, pass);
  auto raw = PrefstashCrypto::Base64Decode(eng::Prefs::getString("A"));
  ASSERT_TRUE(raw);
  EXPECT_EQ(PrefstashCrypto::BytesToText(PrefstashCrypto::DecryptWithAES(*raw, pass, block(1))), "42");

  // The settings file names only the key block: the program's pass phrase stays.
  PrefstashCrypto::ResetSettings();
  writeSettingsFile(R"({"PublicKey": ")" + PrefstashCrypto::Base64Encode(block(2)) + "\"}");
  PrefstashCrypto::PublicKey2Str = pass;
  PrefstashCrypto::PublicKey = block(1);
  Prefstash::WriteEnc("B", 7);
  EXPECT_EQ(PrefstashCrypto::PublicKey2Str, pass);
  EXPECT_EQ(PrefstashCrypto::PublicKey, block(2));
  raw = PrefstashCrypto::Base64Decode(eng::Prefs::getString("B"));
  ASSERT_TRUE(raw);
  EXPECT_EQ(PrefstashCrypto::BytesToText(PrefstashCrypto::DecryptWithAES(*raw, pass, block(2))), "7");

  // Nothing set: the built-in pair.
  fs::remove(eng::Files::dataPath(PrefstashCrypto::SettingsFileName));
  PrefstashCrypto::ResetSettings();
  Prefstash::WriteEnc("C", 1);
  EXPECT_EQ(PrefstashCrypto::PublicKey2Str, PrefstashCrypto::DefaultPublicKey2Str());
  EXPECT_EQ(PrefstashCrypto::PublicKey, PrefstashCrypto::DefaultPublicKey());
}

TEST_F(StoreSafety, ValuesThatBelongTogetherAreOneTransaction) {
  long before = eng::Prefs::commitCount();
  DB& db = DB::instance();  // first run: stamina, its clock, settings, id, login
  EXPECT_EQ(eng::Prefs::commitCount() - before, 1) << "start-up";
  EXPECT_TRUE(Prefstash::ReadEncString("START_RECOVER").size() > 0);
  EXPECT_TRUE(Prefstash::ReadEncString("LOGIN_DAY").size() > 0);

  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"FluctStamina", [&] { db.FluctStamina(-7); }},
      {"consumStamina to a multiple of 5", [&] {
         while (db.CurrentSta % 5 != 1) db.consumStamina();
         db.consumStamina();
       }},
      {"PayX from both pockets", [&] {
         db.CurrentFreeX = 5;
         db.CurrentChargedX = 50;
         db.PayX(30);
       }},
      {"clothing bought", [&] {
         for (int ty = 0; ty < ClothingTables::Rows; ++ty)
           for (int te = 0; te < ClothingTables::Cols; ++te)
             if (db.ClothUnlocks[ty][te] != 1) {
               ASSERT_TRUE(db.GetItem(ty, te));
               return;
             }
       }},
      {"rental asked", [&] { db.AskRentalSuggest(1); }},
      {"paid draw", [&] {
         db.CurrentFreeX = 100;
         db.dbTrick.GetGachaResult(11, 100);
       }},
  };
  for (const auto& s : steps) {
    before = eng::Prefs::commitCount();
    s.run();
    // consumStamina's loop commits at its own multiples of 5; only the last step counts.
    if (std::string(s.what).rfind("consumStamina", 0) == 0) continue;
    EXPECT_EQ(eng::Prefs::commitCount() - before, 1) << s.what;
  }
  EXPECT_EQ(Prefstash::ReadEncInt("CHARGED_X", -1), 25);

  // A new day counts the login and its day together.
  setNow(now + kDay);
  before = eng::Prefs::commitCount();
  DB& next = restart();
  EXPECT_EQ(eng::Prefs::commitCount() - before, 1);
  EXPECT_EQ(next.LoginCount, 2);
}

TEST_F(StoreSafety, StaleParkTemporariesAreClearedAtStart) {
  // A process id no system hands out, one of a process that runs, and ours from a past run.
  const std::string dead = dir + "/pj_abc.json.tmp-999999999";
  const std::string live = dir + "/pj_abc.json.tmp-" + std::to_string(::getppid());
  const std::string ours = dir + "/pj_abc.json.tmp-" + std::to_string(::getpid());
  const std::string keep[] = {dir + "/pj_abc.json", dir + "/notes.txt.tmp-999999999", dir + "/pj_abc.json.tmp-x1"};
  for (const auto& p : {dead, live, ours}) ASSERT_TRUE(eng::Files::writeText(p, "{"));
  for (const auto& p : keep) ASSERT_TRUE(eng::Files::writeText(p, "{}"));
  fs::create_directories(dir + "/elsewhere");
  ASSERT_TRUE(eng::Files::writeText(dir + "/elsewhere/t", "x"));
  fs::create_symlink(dir + "/elsewhere/t", dir + "/pj_l.json.tmp-999999998");

  DB::instance();
  EXPECT_FALSE(eng::Files::exists(dead));
  EXPECT_FALSE(eng::Files::exists(ours));
  EXPECT_TRUE(eng::Files::exists(live)) << "a running process is writing it";
  for (const auto& p : keep) EXPECT_TRUE(eng::Files::exists(p)) << p;
  EXPECT_TRUE(eng::Files::exists(dir + "/elsewhere/t"));
}

TEST_F(StoreSafety, AWrongKeyNeverDestroysTheStoredValues) {
  {
    DB& db = DB::instance();
    db.FluctStamina(-60);  // 40
    db.FluctCoin(1234);
    db.UpdRankHistory(3);
  }
  const std::string coin = eng::Prefs::getString("COIN");
  const std::string sta = eng::Prefs::getString("STAMINA");
  const std::string ranks = eng::Prefs::getString("RANK_HISTORY");

  // A start with a wrong settings file: everything reads as default and is then written.
  writeSettingsFile(R"({"PublicKey2Str": ")" + std::string(100, 'w') + "\"}");
  {
    DB& db = restart();
    EXPECT_EQ(db.CurrentCoin, 0);
    db.FluctCoin(5);
    db.FluctStamina(-1);
    db.UpdRankHistory(9);
    db.SaveState();
    eng::Prefs::flush();
  }
  EXPECT_EQ(eng::Prefs::getString("COIN.unreadable"), coin);
  EXPECT_EQ(eng::Prefs::getString("STAMINA.unreadable"), sta);
  EXPECT_EQ(eng::Prefs::getString("RANK_HISTORY.unreadable"), ranks);

  // A second wrong key writes again; the first two texts stay kept.
  writeSettingsFile(R"({"PublicKey2Str": ")" + std::string(100, 'v') + "\"}");
  {
    DB& db = restart();
    db.FluctCoin(7);
    eng::Prefs::flush();
  }
  EXPECT_EQ(eng::Prefs::getString("COIN.unreadable"), coin);
  EXPECT_TRUE(eng::Prefs::has("COIN.unreadable-2"));

  // The right key again: the kept values come back.
  fs::remove(eng::Files::dataPath(PrefstashCrypto::SettingsFileName));
  DB& back = restart();
  EXPECT_EQ(back.CurrentCoin, 1234);
  EXPECT_EQ(back.CurrentSta, 40);
  EXPECT_EQ(back.CurrentRankHistory, "3,-1,-1,-1,-1,-1,-1,-1,-1,-1");
}

TEST_F(StoreSafety, ValuesThatDecryptButDoNotParseAreKeptBeforeTheyAreWrittenOver) {
  DB::instance();
  Prefstash::WriteEnc("STAMINA", 40);
  Prefstash::WriteEnc("START_RECOVER", std::string("13/45/2020 99:00:00"));
  Prefstash::WriteEnc("LOGIN_DAY", std::string("garbage"));
  Prefstash::WriteEnc("COIN", std::string("lots"));
  eng::Prefs::setString("Wear", "1,2,x");
  eng::Prefs::flush();
  const std::map<std::string, std::string> before = {{"START_RECOVER", eng::Prefs::getString("START_RECOVER")},
                                                     {"LOGIN_DAY", eng::Prefs::getString("LOGIN_DAY")},
                                                     {"COIN", eng::Prefs::getString("COIN")},
                                                     {"Wear", "1,2,x"}};
  DB& db = restart();
  db.FluctCoin(1);
  db.FluctStamina(1);
  db.SetTextures(WearCode::DefaultRecord());
  eng::Prefs::flush();
  for (const auto& [k, v] : before) EXPECT_EQ(eng::Prefs::getString(k + ".unreadable"), v) << k;
  EXPECT_EQ(db.CurrentCoin, 1);
}

TEST_F(StoreSafety, HostileNumbersAreClampedAndTheArithmeticSaturates) {
  DB::instance();
  std::vector<int> counts(DBTrick::NumTricks, INT_MAX);
  Prefstash::WriteEnc("TRICKS", TextUtil::joinInts(counts));
  Prefstash::WriteEnc("COIN", INT_MAX);
  Prefstash::WriteEnc("FREE_X", INT_MIN);
  Prefstash::WriteEnc("CHARGED_X", INT_MAX);
  Prefstash::WriteEnc("EX", INT_MAX);
  Prefstash::WriteEnc("LOGIN_COUNT", INT_MAX);
  Prefstash::WriteEnc("LOGIN_DAY", std::string("01/01/2000"));
  Prefstash::WriteEnc("RANK_HISTORY", std::string("2147483647,2147483647,2147483647,2147483647,2147483647,"
                                                  "2147483647,2147483647,2147483647,2147483647,2147483647"));
  eng::Prefs::flush();
  DB& db = restart();
  EXPECT_LE(db.CurrentCoin, DB::MaxMoney);
  EXPECT_GE(db.CurrentFreeX, DB::MinMoney);
  EXPECT_LE(db.LoginCount, DB::MaxCount);
  EXPECT_EQ(db.CurrentRankHistory, DB::DefaultRankHistory);
  EXPECT_EQ(db.GetClass(db.CurrentRankHistory), "N");

  int score = db.dbTrick.GetScore(110);
  EXPECT_GT(score, 0);
  EXPECT_LE(score, int(1e9));
  for (int i = 0; i < 3; ++i) db.FluctCoin(INT_MAX);
  EXPECT_GT(db.CurrentCoin, 0);
  db.AddX(INT_MAX, false);
  EXPECT_GT(db.CurrentChargedX, 0);
  db.CurrentFreeX = INT_MAX;  // as a shop credits directly
  EXPECT_EQ(db.GetTotalX(), INT_MAX);
  db.PayX(INT_MAX);
  EXPECT_GE(db.CurrentChargedX, INT_MIN + 1);
  EXPECT_GT(db.AddEx(20, 10000), 0);
  EXPECT_GT(db.CurrentEx, 0);
  EXPECT_EQ(DB::GetSumRank("2147483647,2147483647,2147483647"), INT_MAX);
  db.dbTrick.GetGachaResult(11, 0);  // copies saturate
  for (int v : db.dbTrick.Tricks) EXPECT_LE(std::abs(v), DBTrick::MaxCopies);
}
