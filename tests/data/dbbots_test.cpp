/*
 * Checks the bot list and the park data that DB keeps beside the player's own values. Bots travel
 * as one text, which SetBotStockByStr splits into nine slots and GetStrBotStock joins again, so
 * many checks compare the text after a round trip. The remaining tests cover the move counter, the
 * park-list timer, visitor rewards, the park file, spawn points and warp pairs, with the fixture's
 * clock deciding what is due.
 */
#include <regex>
#include <set>

#include "DataFixture.h"

namespace {
constexpr int64_t kMin = 60 * 1000;
}

using DBBots = DataTest;

TEST_F(DBBots, BuiltInStockHoldsNineWellFormedBots) {
  DB& db = DB::instance();
  // Sets drop duplicates, so their sizes at the end tell how many different values the nine bots
  // have.
  std::set<std::string> names, classes, wears;
  std::set<std::vector<int>> airSets;
  for (const auto& b : db.BotStock) {
    ASSERT_NE(b, nullptr);
    names.insert(b->UserName);
    classes.insert(b->Class);
    wears.insert(b->StrWear);
    EXPECT_TRUE(WearCode::Parse(b->StrWear).has_value()) << b->StrWear;
    bool ok = false;
    DBTrick::ParseTrickStr(b->StrTrick, &ok);
    EXPECT_TRUE(ok) << b->UserName;
    // Grinds are left out and queue order is kept, so two bots with the same air tricks in another
    // order would count as different.
    std::vector<int> air;
    for (TrickInfo* t : db.dbTrick.GetTrickQueueByStr(b->StrTrick))
      if (t->Type != TrickInfo::TrickType::GRIND) air.push_back(t->ID);
    EXPECT_GE(air.size(), 5u);
    airSets.insert(air);
    EXPECT_FALSE(b->UserDisplayName.empty());
  }
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(airSets.size(), 9u);
  EXPECT_GE(wears.size(), 8u);
  for (const char* c : {"S", "A", "B", "C", "D", "E", "F", "G"}) EXPECT_TRUE(classes.count(c)) << c;
  EXPECT_EQ(db.GetStrBotStock(), DB::DefaultBotStock());
}

// A slash separates bots and a semicolon the five fields: id, display name, wear, tricks and
// class. Slots without a bot become null.
TEST_F(DBBots, StockText) {
  DB& db = DB::instance();
  std::string two = "u1;One;" + std::string(WearCode::Default) + ";" + db.dbTrick.StrTrick + ";A/u2;Two;" +
                    WearCode::DefaultWoman + ";" + db.dbTrick.StrTrick + ";";
  db.SetBotStockByStr(two);
  ASSERT_NE(db.BotStock[0], nullptr);
  ASSERT_NE(db.BotStock[1], nullptr);
  for (int i = 2; i < 9; ++i) EXPECT_EQ(db.BotStock[i], nullptr);
  EXPECT_EQ(db.BotStock[0]->UserName, "u1");
  EXPECT_EQ(db.BotStock[0]->UserDisplayName, "One");
  EXPECT_EQ(db.BotStock[0]->Class, "A");
  EXPECT_EQ(db.BotStock[1]->Class, "N");  // empty class
  EXPECT_EQ(db.GetBot("u2"), db.BotStock[1].get());
  EXPECT_EQ(db.GetBot("nobody"), nullptr);
  EXPECT_EQ(db.GetBot(""), db.BotStock[0].get());  // no bot skater yet

  // Up to nine bots come back unchanged; a tenth is not taken.
  std::string nine, ten;
  for (int i = 0; i < 10; ++i) {
    std::string b = "n" + std::to_string(i) + ";D" + std::to_string(i) + ";" + WearCode::Default + ";" +
                    db.dbTrick.StrTrick + ";B";
    if (i < 9) nine += (i ? "/" : "") + b;
    ten += (i ? "/" : "") + b;
  }
  db.SetBotStockByStr(nine);
  EXPECT_EQ(db.GetStrBotStock(), nine);
  db.SetBotStockByStr(ten);
  EXPECT_EQ(db.GetStrBotStock(), nine);

  // Broken parts are skipped, the rest is kept.
  db.SetBotStockByStr("only;three;fields/ok;Ok;w;t;C//");
  // The first part has three fields and is dropped with a log line, and the empty parts at the end
  // add no bot. The middle one is kept although w and t are no real wear or trick text: loading
  // checks the shape, not the content.
  EXPECT_EQ(db.GetStrBotStock(), "ok;Ok;w;t;C");
  EXPECT_EQ(countLogs("skipped"), 1);
}

// Calls add up instead of replacing the value, and one call adds at most 100: 250 counts as 100,
// and 5 more make 105. The cap is on the step, not on the total.
TEST_F(DBBots, ParkMoveCounter) {
  DB& db = DB::instance();
  EXPECT_EQ(db.GetParkMove(), 0);
  db.SetParkMove(250);
  EXPECT_EQ(db.GetParkMove(), 100);
  db.SetParkMove(5);
  EXPECT_EQ(db.GetParkMove(), 105);
  EXPECT_EQ(Prefstash::ReadEncInt("PARK_MOVE", 0), 105);
  EXPECT_NE(eng::Prefs::getString("PARK_MOVE"), "105");
}

TEST_F(DBBots, ParkListClock) {
  DB& db = DB::instance();
  EXPECT_EQ(db.dateLastUpdateParkList, DB::NEVER);
  EXPECT_TRUE(db.IsTimeUpdateParkList());
  db.SetTimeUpdateParkList(true);
  EXPECT_FALSE(db.IsTimeUpdateParkList());
  int64_t t0 = now;
  // Ten minutes exactly is not yet due; eleven is.
  setNow(t0 + 10 * kMin);
  EXPECT_FALSE(db.IsTimeUpdateParkList());
  setNow(t0 + 11 * kMin);
  EXPECT_TRUE(db.IsTimeUpdateParkList());
  db.SetTimeUpdateParkList(true);
  db.SetTimeUpdateParkList(false);
  EXPECT_TRUE(db.IsTimeUpdateParkList());
  db.SetTimeUpdateParkList(true);
  db.ResetUpdateParkListTime();
  EXPECT_TRUE(db.IsTimeUpdateParkList());
}

// Visits at or after the given time count. From 11:00 that is b and c, so 7 + 9 = 16 EX on top of
// the 200 passed in, and 40 + 2 visitors.
TEST_F(DBBots, VisitorsCountFromTheLastLogin) {
  DB& db = DB::instance();
  const std::string w = WearCode::Default, t = db.dbTrick.StrTrick;
  db.Visitors.emplace_back("a", "A", w, t, 5, "03/15/2024 10:00:00", false);
  db.Visitors.emplace_back("b", "B", w, t, 7, "03/15/2024 11:00:00", true);
  db.Visitors.emplace_back("c", "C", w, t, 9, "3/15/2024 12:00:00", false);
  EXPECT_EQ(db.Visitors[2].VisitTime, "03/15/2024 12:00:00");  // normalised
  db.GetVisitor(*eng::Clock::parseDate("03/15/2024 11:00:00"), 200, 40);
  EXPECT_EQ(db.VisitAddEx, 16);
  EXPECT_EQ(db.VisitAddVisitor, 2);
  EXPECT_EQ(db.CurrentEx, 216);
  EXPECT_EQ(db.CurrentVisitor, 42);
  // No visit is that late, so both gains return to 0 and the totals become just the values passed
  // in.
  db.GetVisitor(*eng::Clock::parseDate("03/16/2024 00:00:00"), 1, 1);
  EXPECT_EQ(db.VisitAddEx, 0);
  EXPECT_EQ(db.VisitAddVisitor, 0);
  EXPECT_EQ(db.CurrentEx, 1);

  // A date that cannot be parsed is replaced by the current time and logged.
  VisitorInfo bad("x", "X", w, t, 1, "yesterday", false);
  EXPECT_EQ(bad.VisitTime, eng::Clock::formatDate(now));
  EXPECT_EQ(countLogs("not a date"), 1);
}

TEST_F(DBBots, ParkFileSpawnAndWarps) {
  DB& db = DB::instance();
  db.UserID = "abc123";
  EXPECT_EQ(db.GetParkJsonName(), "pj_abc123.json");
  EXPECT_EQ(db.GetParkJsonPath(), dir + "/pj_abc123.json");
  // A park file that does not exist yet reads as empty text.
  EXPECT_EQ(db.GetParkJsonBytes(), "");
  eng::Files::writeText(db.GetParkJsonPath(), "{\"idmg\":0}");
  EXPECT_EQ(db.GetParkJsonBytes(), "{\"idmg\":0}");
  db.UserID = "";
  EXPECT_EQ(db.GetParkJsonName(), "pj_.json");

  // Positions are random, so many draws are checked against the bounds; the height is fixed.
  for (int i = 0; i < 200; ++i) {
    eng::Vec3 p = db.GetRandomPosition();
    EXPECT_EQ(p.y, 8);
    EXPECT_GE(p.x, -100);
    EXPECT_LE(p.x, 100);
    EXPECT_GE(p.z, -100);
    EXPECT_LE(p.z, 100);
  }
  db.SetWarps({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  EXPECT_EQ(db.WarpPositions.size(), 4u);
  // Warps pair up by neighbouring index, 0 with 1 and 2 with 3, and the pairing works in both
  // directions.
  EXPECT_EQ(DB::GetWarpPartner(0), 1);
  EXPECT_EQ(DB::GetWarpPartner(1), 0);
  EXPECT_EQ(DB::GetWarpPartner(2), 3);
  EXPECT_EQ(DB::GetWarpPartner(3), 2);
}
