/*
 * Checks what DB loads from the preference store and how it changes and saves its counters. The
 * start tests write stored text first, then build DB through instance() or restart(), because
 * loading happens while the object is made, and compare its fields with the text. The economy
 * tests start from an empty store, change fields directly or through methods, and read the result
 * back through Prefstash. Time comes from the fixture's settable clock, so recovery, login days
 * and release waits are exact. A restart replaces the DB object, so references taken earlier must
 * not be used afterwards.
 */
#include <cstdlib>
#include <regex>

#include "DataFixture.h"

namespace {
// Takes the parse result without checking it, so the text has to be a well-formed date.
int64_t at(const char* text) { return *eng::Clock::parseDate(text); }
constexpr int64_t kMin = 60 * 1000;

// Keys whose values are stored encrypted. The garbage test damages them by position: even indexes
// get undecryptable Base64, odd ones get plain text, so inserting a key changes the kind of damage
// for those after it.
const char* kEncKeys[] = {"STAMINA",      "START_RECOVER", "PHASE_RENTAL", "SUGGEST_RENTAL", "LAST_RELEASE",
                          "RENTAL_TRICKS", "PARK_MOVE",     "COIN",         "FREE_X",         "CHARGED_X",
                          "EX",           "RANK_HISTORY",  "TRICKS",       "UNLOCK_WEAR",    "UNLOCK_JIB",
                          "LOGIN_COUNT",  "LOGIN_DAY"};
}  // namespace

using DBStart = DataTest;

// The store is empty here, so the values come from defaults and are partly written back during the
// load. The second start must leave the recover date alone because full stamina has nothing to
// recover.
TEST_F(DBStart, FirstRunWritesFullStaminaAndTheFixedRecoverDate) {
  DB& db = DB::instance();
  EXPECT_EQ(db.CurrentSta, 100);
  EXPECT_EQ(Prefstash::ReadEncString("STAMINA"), "100");
  EXPECT_EQ(Prefstash::ReadEncString("START_RECOVER"), "02/01/2019 00:00:00");
  EXPECT_EQ(db.StartRecover, at("02/01/2019 00:00:00"));
  // Defaults of everything else.
  EXPECT_EQ(db.CurrentCoin, 0);
  EXPECT_EQ(db.GetTotalX(), 0);
  EXPECT_EQ(db.CurrentEx, 100);
  // Ten slots, newest first; -1 marks a slot without a result.
  EXPECT_EQ(db.CurrentRankHistory, "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
  EXPECT_EQ(db.PhaseRental, 0);
  EXPECT_EQ(db.gameMode, DB::GameMode::MYPARK);
  EXPECT_EQ(db.StrWear, "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0");
  EXPECT_EQ(db.StrUnlockJib, DB::DefaultStrUnlockJib);
  EXPECT_EQ(eng::Prefs::getString("Sound"), "True");
  EXPECT_EQ(eng::Prefs::getString("Bot"), "True");
  EXPECT_TRUE(db.IsSound);
  EXPECT_TRUE(db.IsBot);
  EXPECT_EQ(db.UtcMilSec, double(now));
  EXPECT_EQ(db.LoginCount, 1);
  // A second start finds full stamina and does not touch the clock.
  DB& again = restart();
  EXPECT_EQ(again.CurrentSta, 100);
  EXPECT_EQ(Prefstash::ReadEncString("START_RECOVER"), "02/01/2019 00:00:00");
}

// Whole minutes since START_RECOVER are added to the stored stamina and the sum is capped at 100.
// For the first row 30.5 minutes count as 30, so 40 becomes 70; 50 after 90 minutes would be 140
// and stops at 100.
TEST_F(DBStart, StaminaRecoversOnePointPerWholeMinuteAway) {
  struct C {
    int stored;
    int64_t ago;  // ms before now of the last stamina change
    int expect;
  } cases[] = {
      {40, 30 * kMin + 30000, 70},
      {99, 20000, 99},           // minutesLeft 100: nothing added
      {10, 200 * kMin, 100},     // long away: full
      {0, 101 * kMin, 100},
      {50, 90 * kMin, 100},      // capped
      {50, -30 * kMin, 50},      // clock set back: nothing taken away
  };
  for (const auto& c : cases) {
    // The old DB has to go before the keys are written, otherwise instance() would return the
    // object loaded for the previous row.
    DB::resetInstance();
    eng::Prefs::deleteAll();
    Prefstash::WriteEnc("STAMINA", c.stored);
    // Dates are stored to the second. The offsets are whole seconds too, so formatting loses
    // nothing and the minute count stays exact.
    Prefstash::WriteEnc("START_RECOVER", eng::Clock::formatDate(now - c.ago));
    DB& db = DB::instance();
    EXPECT_EQ(db.CurrentSta, c.expect) << c.stored << " " << c.ago;
    // The recovery clock moves to now even if no point was added: the row with 99 gives up its 20
    // seconds.
    EXPECT_EQ(db.StartRecover, now) << "the partial minute is lost";
    EXPECT_EQ(Prefstash::ReadEncInt("STAMINA", -1), c.expect);
    EXPECT_EQ(Prefstash::ReadEncString("START_RECOVER"), eng::Clock::formatDate(now));
  }
}

// Month 13, day 45 and hour 99 cannot be parsed. Taking now instead gives zero minutes away, so
// the stored 40 is neither refilled nor lost.
TEST_F(DBStart, BadStoredDatesCountAsNow) {
  Prefstash::WriteEnc("STAMINA", 40);
  Prefstash::WriteEnc("START_RECOVER", std::string("13/45/2020 99:00:00"));
  DB& db = DB::instance();
  EXPECT_EQ(db.CurrentSta, 40);  // no time away
  EXPECT_EQ(countLogs("is not a date"), 1);
}

// Unreadable values must fall back to defaults in memory without being overwritten, so the
// player's stored text is still there after a failed load.
TEST_F(DBStart, GarbageInEveryEncryptedFieldGivesDefaultsAndStaysStored) {
  std::map<std::string, std::string> garbage;
  int i = 0;
  for (const char* k : kEncKeys) {
    // Alternate between text that is not Base64 and Base64 that does not decrypt.
    garbage[k] = (i++ % 2) ? std::string("#garbage ") + k : PrefstashCrypto::Base64Encode(Bytes(32, uint8_t(i)));
    // Written straight to Prefs, past the encryption, so that reading it through Prefstash fails.
    eng::Prefs::setString(k, garbage[k]);
  }
  eng::Prefs::setString("Wear", "1,2,x");
  eng::Prefs::setString("UserID", "../../etc/passwd");
  eng::Prefs::setString("Inactive", "5,abc,999");
  eng::Prefs::flush();

  DB& db = DB::instance();
  EXPECT_EQ(db.CurrentSta, 100);
  EXPECT_EQ(db.CurrentCoin, 0);
  EXPECT_EQ(db.CurrentFreeX, 0);
  EXPECT_EQ(db.CurrentChargedX, 0);
  EXPECT_EQ(db.CurrentEx, 100);
  EXPECT_EQ(db.CurrentRankHistory, DB::DefaultRankHistory);
  EXPECT_EQ(db.PhaseRental, 0);
  // A first run would give 1. Here the damaged count and day stay in the store, and this start is
  // not counted.
  EXPECT_EQ(db.LoginCount, 0);
  EXPECT_EQ(db.dbTrick.Tricks, DBTrick().Tricks);
  EXPECT_EQ(db.StrWear, WearCode::Default);
  EXPECT_EQ(db.StrUnlockWear, ClothingTables::InitialUnlockText);
  EXPECT_EQ(db.StrUnlockJib, DB::DefaultStrUnlockJib);
  EXPECT_EQ(db.dbJib.GetStockInfo(60)->Stock, 1);
  // An unreadable release date counts as no release: the park is closed and may be released at
  // once.
  EXPECT_TRUE(db.IsParkClose());
  EXPECT_TRUE(db.IsParkReleaseDate());
  EXPECT_EQ(db.GetParkMove(), 0);
  // The id becomes part of the park file name, so one with slashes and dots is replaced by a new
  // alphanumeric id.
  EXPECT_TRUE(std::regex_match(db.UserID, std::regex("[A-Za-z0-9]+")));
  EXPECT_EQ(db.GetParkJsonPath(), dir + "/pj_" + db.UserID + ".json");
  db.EndRental();  // nothing readable to give back
  EXPECT_EQ(db.dbTrick.Tricks, DBTrick().Tricks);

  for (const auto& [k, v] : garbage) {
    if (k == "PHASE_RENTAL") {
      // EndRental above settled the rental on purpose; the damaged text was kept first.
      EXPECT_EQ(eng::Prefs::getString("PHASE_RENTAL.unreadable"), v);
      continue;
    }
    EXPECT_EQ(eng::Prefs::getString(k), v) << k;
  }
  EXPECT_EQ(eng::Prefs::getString("Wear"), "1,2,x");
  EXPECT_GE(countLogs("is not Base64"), 1);
  EXPECT_GE(countLogs("does not decrypt"), 1);
  EXPECT_EQ(countLogs("user id"), 1);
}

// Changes the state through nearly all saving paths, takes a snapshot, restarts and compares. The
// order matters: the owned tricks are copied after the first draw but before the rental starts,
// which gives EndRental a state to return to.
TEST_F(DBStart, ARestartGivesBackEveryKeptValue) {
  DB& db = DB::instance();
  db.FluctCoin(5000);
  db.AddX(50, true);
  db.AddX(300, false);
  db.AddEx(20, 10000);
  db.UpdRankHistory(3);
  db.UpdRankHistory(1);
  db.dbTrick.GetGachaResult(11, 100);
  std::vector<int> ownedBeforeRental = db.dbTrick.Tricks;
  // Starts the rental, so the draw that follows yields rented copies that have to go back at its
  // end.
  db.AskRentalSuggest(1);
  db.dbTrick.GetGachaResult(11, 0);
  ASSERT_TRUE(db.dbTrick.IsCanTrickDeactive(110));
  // Switching a trick off makes its count negative instead of clearing it, so the number of copies
  // survives. SaveInactives then writes the list that the restart reads.
  db.dbTrick.TrickActivate(110, false);
  db.dbTrick.SaveInactives(false);
  EXPECT_TRUE(db.GetItem(5, 1));
  WearCode::Record rec = {1, 6, 8, 3, 1, 6, 1, 1, 3, 2, 6, 1, 2, 0, 1, 1, 0};
  db.SetTextures(rec);
  // Pays 60 coins and raises the count in the saved list; BuyJib raises the live table row. Both
  // are needed for the snapshot to show the same stock of 2 that the restart loads.
  db.UnlockJibSave(60, 60);
  db.dbJib.BuyJib(60);
  db.ChangeName("Rider");
  db.SetParkMove(7);
  db.SetLastRelease();
  db.FluctStamina(-30);
  db.CurrentCoin += 11;  // a direct change, saved by the next operation
  db.consumStamina();

  struct Snap {
    int coin, fx, cx, ex, sta, phase, move, stock60, login;
    std::string ranks, wear, unlockWear, unlockJib, id, name, rentalStart;
    std::vector<int> tricks;
    // Filled from IsParkClose(), so false means that the park has been released.
    bool open;
  };
  // Copies the values out, because the DB they come from is gone after the restart.
  auto snap = [](DB& d) {
    return Snap{d.CurrentCoin,
                d.CurrentFreeX,
                d.CurrentChargedX,
                d.CurrentEx,
                d.CurrentSta,
                d.PhaseRental,
                d.GetParkMove(),
                d.dbJib.GetStockInfo(60)->Stock,
                d.LoginCount,
                d.CurrentRankHistory,
                d.StrWear,
                d.StrUnlockWear,
                d.StrUnlockJib,
                d.UserID,
                d.UserDisplayName,
                eng::Clock::formatDate(d.RentalStartTime),
                d.dbTrick.Tricks,
                d.IsParkClose()};
  };
  Snap before = snap(db);
  // 5000 earned, 1500 for the clothing item, 60 for the park object and 11 added directly leave
  // 3451.
  EXPECT_EQ(before.coin, 5000 - 1500 - 60 + 11);
  EXPECT_EQ(before.ranks, "1,3,-1,-1,-1,-1,-1,-1,-1,-1");
  EXPECT_LT(before.tricks[110], 0);

  DB& db2 = restart();
  Snap after = snap(db2);
  EXPECT_EQ(after.coin, before.coin);
  EXPECT_EQ(after.fx, before.fx);
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.ex, before.ex);
  // FluctStamina(-30) leaves 70, which is stored; consumStamina takes one more, and 69 is not a
  // multiple of 5, so the store still says 70.
  EXPECT_EQ(before.sta, 69);
  EXPECT_EQ(after.sta, 70);  // stamina is stored at multiples of 5 only
  EXPECT_EQ(after.phase, 1);
  EXPECT_EQ(after.rentalStart, before.rentalStart);
  EXPECT_EQ(after.move, 7);
  EXPECT_EQ(after.stock60, 2);
  EXPECT_EQ(after.login, before.login);
  EXPECT_EQ(after.ranks, before.ranks);
  EXPECT_EQ(after.wear, "1,6,8,3,1,6,1,1,3,2,6,1,2,0,1,1,0");
  EXPECT_EQ(db2.TexturesInt, rec);
  // The named texture map is rebuilt from the record: TexTops is its third number.
  EXPECT_EQ(db2.Textures["TexTops"], 8);
  EXPECT_EQ(after.unlockWear, before.unlockWear);
  EXPECT_EQ(db2.ClothUnlocks[5][1], 1);
  EXPECT_EQ(after.unlockJib, before.unlockJib);
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.name, "Rider");
  EXPECT_EQ(after.tricks, before.tricks);
  EXPECT_FALSE(after.open);
  // The switched-off trick is out of the queue, and the rental can still be returned.
  for (TrickInfo* t : db2.dbTrick.queueTrickA) EXPECT_NE(t->ID, 110);
  EXPECT_FALSE(db2.IsParkReleaseDate());  // released moments ago
  // Works from the reloaded state alone, which shows that the restart kept enough to tell rented
  // copies from owned ones.
  db2.EndRental();
  EXPECT_EQ(db2.PhaseRental, 2);
  EXPECT_EQ(eng::Prefs::getString("Inactive"), "");
  // The rented copies went back; every owned trick is switched on again.
  EXPECT_EQ(db2.dbTrick.Tricks, ownedBeforeRental);
}

// These values decrypt or read well but break a rule of their field. A bad one must give that
// field its default, leave the stored text as it was and log something.
TEST_F(DBStart, ReadableButMalformedStoredValuesKeepTheirDefaults) {
  // Both lists get the full NumTricks entries, so their length is not what makes them fail. The
  // first owns only trick 126, which is no air trick; the second starts with a count of -1.
  std::string noAir = "0", withNegative = "-1";
  for (int i = 1; i < DBTrick::NumTricks; ++i) {
    noAir += i == 126 ? ",1" : ",0";
    withNegative += i == 110 ? ",1" : ",0";
  }
  // The rows cover text that is no whole number, values out of range (stamina 250 is above 100,
  // and 99999999999 does not fit a 32-bit int), and lists of the wrong length, such as Wear with
  // 16 numbers instead of 17.
  struct C {
    const char* key;
    std::string value;
    bool enc;
  } cases[] = {
      {"STAMINA", "abc", true},
      {"STAMINA", "250", true},
      {"PHASE_RENTAL", "7", true},
      {"COIN", "12abc", true},
      {"EX", "1.5", true},
      {"CHARGED_X", "99999999999", true},
      {"RANK_HISTORY", "1,2,3", true},
      {"RANK_HISTORY", "0,0,0,0,0,0,0,0,0,0", true},
      {"TRICKS", "1,2", true},
      {"TRICKS", noAir, true},        // 150 whole numbers, but no air trick to jump with
      {"TRICKS", withNegative, true},  // copies are never below 0
      {"UNLOCK_WEAR", "1,1:0", true},
      {"UNLOCK_JIB", "42,x,43", true},
      {"LOGIN_COUNT", "-3", true},
      {"Inactive", "110,114,120,122", false},  // every air trick off
      {"Wear", "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0", false},
  };
  // Built without the store, so it shows the starting tricks to compare against.
  DBTrick initial;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    DB::resetInstance();
    eng::Prefs::deleteAll();
    if (c.enc)
      Prefstash::WriteEnc(c.key, c.value);
    else
      eng::Prefs::setString(c.key, c.value);
    // The raw text, still encrypted where enc is set, so the later comparison would notice a
    // rewrite.
    std::string stored = eng::Prefs::getString(c.key);
    // Cleared just before the load, so a message found at the end can only come from it.
    logs.clear();
    DB& db = DB::instance();
    EXPECT_EQ(db.CurrentSta, 100);
    EXPECT_EQ(db.PhaseRental, 0);
    EXPECT_EQ(db.CurrentCoin, 0);
    EXPECT_EQ(db.CurrentEx, 100);
    EXPECT_EQ(db.GetTotalX(), 0);
    EXPECT_EQ(db.CurrentRankHistory, DB::DefaultRankHistory);
    EXPECT_EQ(db.dbTrick.Tricks, initial.Tricks);
    EXPECT_EQ(db.dbTrick.queueTrickA.size(), 4u);
    EXPECT_EQ(db.StrUnlockWear, ClothingTables::InitialUnlockText);
    EXPECT_EQ(db.StrUnlockJib, DB::DefaultStrUnlockJib);
    EXPECT_EQ(db.StrWear, WearCode::Default);
    EXPECT_EQ(eng::Prefs::getString(c.key), stored) << "the stored text is left alone";
    EXPECT_FALSE(logs.empty());
  }
}

// The id is made on the first start and then reused. A stored id is kept only if it can serve in a
// file name: letters, digits, dash and underscore pass, while slashes, spaces, dots alone and
// non-ASCII text do not.
TEST_F(DBStart, IdentityIsMadeOnceAndCheckedOnRead) {
  DB& db = DB::instance();
  std::string id = db.UserID;
  EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9]{16}"))) << id;
  EXPECT_TRUE(std::regex_match(db.UserDisplayName, std::regex("Skater[0-9]{4}"))) << db.UserDisplayName;
  EXPECT_EQ(db.GetParkJsonName(), "pj_" + id + ".json");
  EXPECT_EQ(restart().UserID, id);

  struct C {
    std::string stored;
    bool kept;
  } cases[] = {{"ok-id_9", true}, {"a/b", false},  {"x y", false}, {"..", false}, {"名前", false},
               {std::string(200, 'k'), true},      // "pj_" + 200 + ".json" is still a file name
               {std::string(300, 'k'), false}};
  // With 200 letters the name has 3 + 200 + 5 = 208 characters; with 300 it has 308, more than the
  // 255 that common file systems allow.
  for (const auto& c : cases) {
    eng::Prefs::setString("UserID", c.stored);
    eng::Prefs::flush();
    DB& d = restart();
    if (c.kept) {
      EXPECT_EQ(d.UserID, c.stored);
    } else {
      EXPECT_NE(d.UserID, c.stored);
      EXPECT_TRUE(std::regex_match(d.UserID, std::regex("[A-Za-z0-9]{16}")));
      // The replacement is saved as well, so the next start finds a valid id.
      EXPECT_EQ(eng::Prefs::getString("UserID"), d.UserID);
    }
  }
}

// setNow moves now itself, so the steps add up: 15:00 on the same day, 15:00 on the next day, then
// three days later. The last step adds one login, since days without a start are not counted.
TEST_F(DBStart, LoginCountCountsDistinctDays) {
  EXPECT_EQ(DB::instance().LoginCount, 1);
  setNow(now + 3 * 60 * kMin);
  EXPECT_EQ(restart().LoginCount, 1);
  setNow(now + 24 * 60 * kMin);
  EXPECT_EQ(restart().LoginCount, 2);
  setNow(now + 3 * 24 * 60 * kMin);
  EXPECT_EQ(restart().LoginCount, 3);
  DB& db = DB::instance();
  // With true the time taken at start is returned, with false the current clock. Reading the
  // current clock does not move the kept time, which is why it is 5 seconds behind at the end.
  EXPECT_EQ(db.GetUtcTime(true), now);
  setNow(now + 5000);
  EXPECT_EQ(db.GetUtcTime(false), now);
  EXPECT_EQ(db.GetUtcTime(true), now - 5000);
}

// The system locale is consulted only when no language is stored. German is not offered and falls
// back to English, and that choice is stored too.
TEST_F(DBStart, PlainSettings) {
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(DB::instance().Lang, "ja");
  EXPECT_EQ(eng::Prefs::getString("Language"), "ja");
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(restart().Lang, "ja");  // the stored choice wins
  eng::Prefs::deleteKey("Language");
  EXPECT_EQ(restart().Lang, "en");
  EXPECT_EQ(eng::Prefs::getString("Language"), "en");
  // The environment belongs to the whole process, so the locale is removed again before later
  // tests run.
  unsetenv("LC_ALL");

  eng::Prefs::setString("Sound", "False");
  eng::Prefs::setString("Bot", "true");  // only "True" is true
  DB& db = restart();
  EXPECT_FALSE(db.IsSound);
  EXPECT_FALSE(db.IsBot);
}

using DBEconomy = DataTest;

// Stamina is held between 0 and 100: 95 + 10 stops at 100, and -250 stops at 0.
TEST_F(DBEconomy, StaminaChangesAndWhenTheyAreStored) {
  DB& db = DB::instance();
  db.CurrentSta = 95;
  setNow(now + 1000);
  db.FluctStamina(10);
  EXPECT_EQ(db.CurrentSta, 100);
  EXPECT_EQ(db.StartRecover, now);
  EXPECT_EQ(Prefstash::ReadEncString("START_RECOVER"), eng::Clock::formatDate(now));
  db.FluctStamina(-250);
  EXPECT_EQ(db.CurrentSta, 0);
  EXPECT_EQ(Prefstash::ReadEncInt("STAMINA", -1), 0);
  db.consumStamina();
  EXPECT_EQ(db.CurrentSta, 0);

  // 6 drops to 5, a multiple of 5, so it is written. The next step goes from 7 to 6: StartRecover
  // moves in memory, but neither stored text changes.
  db.CurrentSta = 6;
  db.consumStamina();
  EXPECT_EQ(Prefstash::ReadEncInt("STAMINA", -1), 5);
  std::string stored = eng::Prefs::getString("STAMINA");
  std::string clock = eng::Prefs::getString("START_RECOVER");
  db.CurrentSta = 7;
  setNow(now + 60000);
  db.consumStamina();
  EXPECT_EQ(db.CurrentSta, 6);
  EXPECT_EQ(db.StartRecover, now);
  EXPECT_EQ(eng::Prefs::getString("STAMINA"), stored);
  EXPECT_EQ(eng::Prefs::getString("START_RECOVER"), clock);
}

// In the first row 30 is paid with the 10 free and 20 of the 50 charged, leaving 30. The third row
// shows that a shortfall goes to the charged pocket, which drops to -5.
TEST_F(DBEconomy, PayXTakesTheFreePocketFirst) {
  DB& db = DB::instance();
  struct C {
    int fx, cx, pay, efx, ecx;
  } cases[] = {{10, 50, 30, 0, 30}, {40, 5, 30, 10, 5}, {0, 5, 10, 0, -5}, {10, 10, 10, 0, 10}};
  for (const auto& c : cases) {
    db.CurrentFreeX = c.fx;
    db.CurrentChargedX = c.cx;
    int called = 0;
    // The first callback adds 1 and the second 100, so a total of 1 proves that the first ran once
    // and the second did not run.
    db.PayX(c.pay, true, [&] { ++called; }, [&] { called += 100; });
    EXPECT_EQ(db.CurrentFreeX, c.efx);
    EXPECT_EQ(db.CurrentChargedX, c.ecx);
    EXPECT_EQ(called, 1);
  }
  db.CurrentFreeX = db.CurrentChargedX = 0;
  db.AddX(5, true);
  db.AddX(7, false);
  EXPECT_EQ(db.CurrentFreeX, 5);
  EXPECT_EQ(db.CurrentChargedX, 7);
  EXPECT_EQ(db.GetTotalX(), 12);
  db.FluctCoin(-3);
  EXPECT_EQ(db.CurrentCoin, -3);
}

// The rows fit points / 4 plus sumscore / 2000, both truncated and capped at 5. For 23 and 3999
// that is 5 + 1 = 6; for -7 and 25000 it is -1 + 5 = 4.
TEST_F(DBEconomy, ExPerRidingMinute) {
  DB& db = DB::instance();
  struct C {
    int points, sumscore, add;
  } cases[] = {{-7, 25000, 4}, {20, 10000, 10}, {23, 3999, 6}, {7, 0, 1}, {3, 1999, 0}, {100, 100000, 10}};
  for (const auto& c : cases) {
    int ex = db.CurrentEx;
    EXPECT_EQ(db.AddEx(c.points, c.sumscore), c.add) << c.points << " " << c.sumscore;
    EXPECT_EQ(db.CurrentEx, ex + c.add);
  }
}

// An empty slot counts as 10, so a single 3 gives 3 + 9 * 10 = 93. A history without results also
// sums to 100 but gets N, not G, so the sum alone does not decide the class.
TEST_F(DBEconomy, ClassLettersFromTheRankHistory) {
  struct C {
    const char* history;
    int sum;
    const char* cls;
  } cases[] = {
      {"1,1,1,1,1,1,1,1,1,1", 10, "S"},
      {"2,1,1,1,1,1,1,1,1,1", 11, "A"},
      {"2,2,2,2,2,2,2,2,1,1", 18, "B"},
      {"3,3,3,3,3,3,3,3,3,3", 30, "C"},
      {"5,5,5,5,5,5,5,5,5,5", 50, "D"},
      {"6,6,6,6,6,6,6,6,6,6", 60, "E"},
      {"8,8,8,8,8,8,8,8,8,8", 80, "F"},
      {"3,-1,-1,-1,-1,-1,-1,-1,-1,-1", 93, "G"},
      {"10,10,10,10,10,10,10,10,10,10", 100, "G"},
      {"-1,-1,-1,-1,-1,-1,-1,-1,-1,-1", 100, "N"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DB::GetSumRank(c.history), c.sum) << c.history;
    EXPECT_EQ(DB::GetClass(c.history), c.cls) << c.history;
  }
  DB& db = DB::instance();
  db.UpdRankHistory(4);
  EXPECT_EQ(db.CurrentRankHistory, "4,-1,-1,-1,-1,-1,-1,-1,-1,-1");
  // Pushes 1 to 10, then 1 and 2. Only the newest ten stay, so the earlier 4 and the first 1 and 2
  // drop out.
  for (int i = 0; i < 12; ++i) db.UpdRankHistory(i % 10 + 1);
  EXPECT_EQ(db.CurrentRankHistory, "2,1,10,9,8,7,6,5,4,3");
}

TEST_F(DBEconomy, ParkReleaseClock) {
  DB& db = DB::instance();
  EXPECT_TRUE(db.IsParkClose());
  EXPECT_TRUE(db.IsParkReleaseDate());
  db.SetTimeUpdateParkList(true);
  db.SetLastRelease();
  EXPECT_TRUE(db.IsTimeUpdateParkList());  // the park-list clock was reset
  EXPECT_FALSE(db.IsParkClose());
  EXPECT_FALSE(db.IsParkReleaseDate());
  // Exactly 60 minutes is still too early; the wait ends only once more than an hour has passed.
  setNow(now + 60 * kMin);
  EXPECT_FALSE(db.IsParkReleaseDate());
  setNow(now + 1000);
  EXPECT_TRUE(db.IsParkReleaseDate());
}

TEST_F(DBEconomy, RentalPhases) {
  DB& db = DB::instance();
  db.AskRentalSuggest(-1);
  EXPECT_EQ(restart().PhaseRental, -1);
  DB& d = DB::instance();
  // Moves the clock away from the start time, so the rental start can only match if it was taken
  // at this call.
  setNow(now + 90000);
  d.AskRentalSuggest(1);
  EXPECT_EQ(d.RentalStartTime, now);
  EXPECT_EQ(Prefstash::ReadEncString("SUGGEST_RENTAL"), eng::Clock::formatDate(now));
  d.EndRentalFix();
  EXPECT_EQ(d.PhaseRental, 2);
  EXPECT_EQ(Prefstash::ReadEncInt("PHASE_RENTAL", 0), 2);
}

// Shops and battles change the public fields directly. SaveState, and operations that save, such
// as consumStamina, must notice the difference and write it.
TEST_F(DBEconomy, DirectChangesAreSavedByTheNextOperation) {
  DB& db = DB::instance();
  db.CurrentChargedX += 10;  // as a shop credits X
  db.SaveState();
  EXPECT_EQ(Prefstash::ReadEncInt("CHARGED_X", 0), 10);
  db.CurrentEx += 25;  // as a battle prize
  db.consumStamina();
  EXPECT_EQ(Prefstash::ReadEncInt("EX", 0), 125);
  // Nothing changed: nothing written.
  std::string stored = eng::Prefs::getString("EX");
  db.SaveState();
  EXPECT_EQ(eng::Prefs::getString("EX"), stored);
}
