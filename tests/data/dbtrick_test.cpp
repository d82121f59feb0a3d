/*
 * Exercises the trick table from its fixed catalogue to the random draws that fill it. The state
 * under test is a list of 150 signed counts: positive means owned and switched on, negative means
 * owned but switched off, and the magnitude is the number of copies. Scores, queues and the saved
 * comma-separated string are all checked against these counts. Some tests use a standalone table,
 * while those about draws go through the DB singleton, because a draw also touches its stamina and
 * X balance. A free draw is remembered in the preferences, so it has to come before the rental
 * return that reads the list back.
 */
#include <set>

#include "DataFixture.h"

namespace {
std::vector<int> ids(const std::vector<TrickInfo*>& q) {
  std::vector<int> v;
  for (auto* t : q) v.push_back(t->ID);
  return v;
}
std::string trickStr(std::vector<int> v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}
}  // namespace

using DBTrickTest = DataTest;

TEST_F(DBTrickTest, Catalog) {
  DBTrick t;
  ASSERT_EQ(t.TrickInfoes.size(), 150u);
  // Position and ID agree for 0 to 147, but the last two positions hold IDs 998 and 999. Code that
  // indexes the list by ID would therefore miss them.
  for (int i = 0; i < 148; ++i) EXPECT_EQ(t.TrickInfoes[i].ID, i);
  EXPECT_EQ(t.TrickInfoes[148].ID, 998);
  EXPECT_EQ(t.TrickInfoes[149].ID, 999);
  // One row per star and type combination of interest. The badge is not unique to a type: OTHER
  // (999) shows the same "F" as FLIP, and GRIND uses two letters.
  struct C {
    int id, star;
    TrickInfo::TrickType type;
    int score;
    const char* name;
    const char* motion;
    const char* badge;
  } cases[] = {
      {0, 5, TrickInfo::TrickType::NOLLIE, 950, "360前体转身", "DragonFlip", "N"},
      {2, 5, TrickInfo::TrickType::GRAB, 850, "超级帅哥", "SuperDude", "G"},
      {9, 4, TrickInfo::TrickType::ONEFOOT, 650, "空中行走", "AirWalk", "O"},
      {40, 3, TrickInfo::TrickType::GRAB, 450, "STALE TO INDY", "StailToIndy", "G"},
      {80, 2, TrickInfo::TrickType::NOLLIE, 300, "DOUBLE HEEL FLIP", "HeelFlipDouble", "N"},
      {110, 1, TrickInfo::TrickType::FLIP, 100, "KICK FLIP", "KickFlip", "F"},
      {119, 1, TrickInfo::TrickType::GRAB, 50, "Stalefish抓板", "Stalefish", "G"},
      {123, 5, TrickInfo::TrickType::GRIND, 900, "翘板滑行", "GrindCasper", "GS"},
      {129, 1, TrickInfo::TrickType::GRIND, 200, "次桥", "Grind", "GS"},
      {133, 1, TrickInfo::TrickType::FLIP, 50, "豚跃", "Ollie", "F"},
      {147, 1, TrickInfo::TrickType::GRIND, 200, "骑肋", "Grind", "GS"},
      {999, 1, TrickInfo::TrickType::OTHER, 50, "棺材跳", "coffin", "F"},
  };
  for (const auto& c : cases) {
    TrickInfo* i = t.GetTrickInfo(c.id);
    ASSERT_NE(i, nullptr) << c.id;
    EXPECT_EQ(i->Star, c.star) << c.id;
    EXPECT_EQ(i->Type, c.type) << c.id;
    EXPECT_EQ(i->Score, c.score) << c.id;
    EXPECT_EQ(i->Name, c.name) << c.id;
    EXPECT_EQ(i->MotionName, c.motion) << c.id;
    EXPECT_EQ(i->GetTypeText(), c.badge) << c.id;
  }
  // 148 is a valid position but not an ID, so a null here proves that the lookup matches IDs and
  // does not index.
  EXPECT_EQ(t.GetTrickInfo(148), nullptr);
  EXPECT_EQ(t.GetTrickInfo(-1), nullptr);
}

TEST_F(DBTrickTest, InitialQueuesAndTheirCursor) {
  DBTrick t;
  EXPECT_EQ(ids(t.queueTrickA), (std::vector<int>{110, 114, 120, 122}));
  EXPECT_EQ(ids(t.queueTrickG), (std::vector<int>{126, 127, 128, 129}));
  EXPECT_EQ(t.StrTrick, t.GetStrTrick());
  // This peek must leave the cursor alone, or the walk below would not start at 110.
  EXPECT_EQ(t.GetTrickNextNext()->ID, 110);
  std::vector<int> seen;
  // With true, the call hands out the current entry and then steps on. Four steps over four
  // entries bring the cursor back to 0.
  for (int i = 0; i < 4; ++i) seen.push_back(t.GetTrickNextA(true)->ID);
  EXPECT_EQ(seen, (std::vector<int>{110, 114, 120, 122}));
  EXPECT_EQ(t.currentQueueA, 0);
  EXPECT_EQ(t.GetTrickNextA(false)->ID, 110);
  EXPECT_EQ(t.currentQueueA, 0);
  struct G {
    // Orientations 1, 2 and 3 pick the first three grind tricks. The others tried here, including
    // 4 and -2, fall back to the last one, 129.
    int ori, id;
  } grinds[] = {{1, 126}, {2, 127}, {3, 128}, {0, 129}, {4, 129}, {-2, 129}};
  for (auto g : grinds) EXPECT_EQ(t.GetTrickNextG(g.ori)->ID, g.id);
  // An empty air queue gives no trick instead of reading past the list.
  t.queueTrickA.clear();
  EXPECT_EQ(t.GetTrickNextA(true), nullptr);
  EXPECT_EQ(t.GetTrickNextNext(), nullptr);
}

TEST_F(DBTrickTest, Scores) {
  DBTrick t;
  EXPECT_EQ(t.GetMinusNum(), 0);
  EXPECT_EQ(t.GetScore(110), 100);
  // Two extra copies raise the base score of 100 to 120.
  t.Tricks[110] = 3;
  EXPECT_EQ(t.GetScore(110), 120);
  EXPECT_EQ(t.GetScore(998), 50);
  EXPECT_EQ(t.GetScore(999), 50);
  EXPECT_EQ(t.GetScore(149), 0);  // no trick has that ID
  EXPECT_EQ(t.GetScore(-4), 0);

  // Eleven air tricks owned, eight switched on.
  DBTrick u;
  for (int p : {1, 3, 5, 7, 9, 11, 13}) u.Tricks[p] = 1;  // with the four initial: 11 owned
  for (int p : {1, 3, 5}) u.Tricks[p] = -1;                // 8 active
  // Owned tricks count up to a limit of ten, so 11 owned and 8 active give 10 - 8 = 2. Each
  // missing trick takes a tenth off, which turns 100 into 80.
  EXPECT_EQ(u.GetMinusNum(), 2);
  EXPECT_EQ(u.GetScore(110), 80);
  EXPECT_EQ(u.GetScore(7), 600);  // 750 × 0.8
  // Fewer than ten owned: the missing actives count.
  DBTrick w;
  // A negative count is still an owned trick: four owned minus three active leaves 1.
  w.Tricks[110] = -1;
  EXPECT_EQ(w.GetMinusNum(), 1);
  // Ten or more active: no minus.
  for (int p = 14; p < 24; ++p) w.Tricks[p] = 1;
  // Now 13 are active, and 10 - 13 would be negative, so the result is held at 0.
  EXPECT_EQ(w.GetMinusNum(), 0);
  // Five owned, four on: factor 0.9.
  DBTrick h;
  h.Tricks[9] = 1;
  h.Tricks[110] = -1;  // a = 5, b = 4 -> minus 1, factor 0.9
  EXPECT_EQ(h.GetScore(9), 585);
}

TEST_F(DBTrickTest, SwitchingTricksOnAndOff) {
  DBTrick t;
  t.TrickActivate(126, false);  // grind tricks stay on
  EXPECT_EQ(t.Tricks[126], 1);
  EXPECT_FALSE(t.IsCanTrickDeactive(126));
  // Switching off three of the four initial air tricks leaves 122 as the last active one, which
  // sets up the refusal below.
  for (int id : {110, 114, 120}) t.TrickActivate(id, false);
  EXPECT_EQ(t.Tricks[110], -1);
  EXPECT_EQ(t.CountActiveAir(), 1);
  EXPECT_FALSE(t.IsCanTrickDeactive(122));
  t.TrickActivate(122, false);  // the last air trick is refused
  EXPECT_EQ(t.Tricks[122], 1);
  t.TrickActivate(110, true);
  EXPECT_EQ(t.Tricks[110], 1);
  t.TrickActivate(110, true);  // already on
  EXPECT_EQ(t.Tricks[110], 1);
  t.TrickActivate(5, true);  // not owned: stays 0
  EXPECT_EQ(t.Tricks[5], 0);

  // Trick 110 was switched on again above, so the negative counts left are 20, 114 and 120. They
  // are saved in table order, without their number of copies.
  t.Tricks[20] = -3;
  t.SaveInactives(false);
  EXPECT_EQ(eng::Prefs::getString("Inactive"), "20,114,120");
  DBTrick fresh;
  // The saved list holds IDs and no counts, so loading has to flip the sign of whatever is owned:
  // 3 copies become -3, not -1.
  fresh.Tricks[20] = 3;
  fresh.SetInactiveTricks();
  EXPECT_EQ(fresh.Tricks[20], -3);
  EXPECT_EQ(fresh.Tricks[114], -1);
  EXPECT_EQ(fresh.Tricks[120], -1);
  EXPECT_EQ(fresh.Tricks[110], 1);

  // With true, the tricks are switched back on with their copies intact (-3 becomes 3). The key
  // stays in the store with an empty text.
  t.SaveInactives(true);
  EXPECT_EQ(eng::Prefs::getString("Inactive"), "");
  EXPECT_TRUE(eng::Prefs::has("Inactive"));
  EXPECT_EQ(t.Tricks[20], 3);
  EXPECT_EQ(t.Tricks[114], 1);

  // The three unusable entries are skipped without spoiling the valid 110 after them, and together
  // they produce a single log line.
  eng::Prefs::setString("Inactive", "abc,-3,500,110");
  DBTrick bad;
  bad.SetInactiveTricks();
  EXPECT_EQ(bad.Tricks[110], -1);
  EXPECT_EQ(countLogs("\"Inactive\""), 1);
}

TEST_F(DBTrickTest, TrickStrings) {
  DBTrick t;
  std::vector<int> v(150, 0);
  v[5] = -1;
  v[7] = 2;
  v[126] = 1;
  v[149] = 1;
  // Two copies of trick 7 give one queue entry, the switched-off trick 5 is left out, and position
  // 149 comes back as ID 999.
  EXPECT_EQ(ids(t.GetTrickQueueByStr(trickStr(v))), (std::vector<int>{7, 126, 999}));
  t.SetTricksByStr(trickStr(v));
  EXPECT_EQ(t.Tricks, v);
  EXPECT_EQ(t.StrTrick, trickStr(v));
  t.setStrTrick();
  EXPECT_EQ(t.StrTrick, trickStr(v));
  // A short or damaged string never shrinks the table; bad values count as 0.
  EXPECT_EQ(ids(t.GetTrickQueueByStr("0,0,1,x,1")), (std::vector<int>{2, 4}));
  t.SetTricksByStr("1,2");
  EXPECT_EQ(t.Tricks.size(), 150u);
  EXPECT_EQ(t.Tricks[1], 2);
  EXPECT_EQ(t.Tricks[2], 0);
  EXPECT_GE(countLogs("not 150 whole numbers"), 2);
}

TEST_F(DBTrickTest, RentalDrawGroups) {
  for (uint64_t seed : {1ull, 7ull, 99ull, 2024ull}) {
    DB::resetInstance();
    eng::Prefs::deleteAll();
    eng::Random::seed(seed);
    DB& db = DB::instance();
    // Starting at 50 leaves room to see the 10 stamina that the draw adds.
    db.CurrentSta = 50;
    std::vector<int> before = db.dbTrick.Tricks;
    // A price of 0 marks the rental draw. Its slots are fixed by rarity: the last is a five-star
    // (0 to 2), the one before it a four-star (3 to 13), and the first nine are common.
    db.dbTrick.GetGachaResult(11, 0);
    auto& r = db.dbTrick.GachaResults;
    ASSERT_EQ(r.size(), 11u);
    EXPECT_GE(r[10], 0);
    EXPECT_LE(r[10], 2);
    EXPECT_GE(r[9], 3);
    EXPECT_LE(r[9], 13);
    for (int i = 0; i < 9; ++i) {
      EXPECT_GE(r[i], 14);
      EXPECT_LE(r[i], 122);
    }
    EXPECT_EQ(db.CurrentSta, 60);
    EXPECT_EQ(db.GetTotalX(), 0);
    std::string listed;
    for (int i = 0; i < 11; ++i) listed += (i ? "," : "") + std::to_string(r[i]);
    EXPECT_EQ(Prefstash::ReadEncString("RENTAL_TRICKS"), listed);
    // Adding one per result, not per distinct ID, matters because the same trick can come up twice
    // in a draw.
    for (int id : r) before[id] += 1;
    EXPECT_EQ(db.dbTrick.Tricks, before);
    EXPECT_EQ(db.dbTrick.StrTrick, db.dbTrick.GetStrTrick());
  }
}

TEST_F(DBTrickTest, PaidDrawsCostXAndFollowTheOdds) {
  DB& db = DB::instance();
  db.CurrentFreeX = 60;
  db.CurrentChargedX = 100;
  eng::Prefs::deleteKey("RENTAL_TRICKS");
  // Free X is spent first: 60 of the 100 come from there and the other 40 from the charged
  // balance, leaving 60.
  db.dbTrick.GetGachaResult(11, 100);
  EXPECT_EQ(db.CurrentFreeX, 0);
  EXPECT_EQ(db.CurrentChargedX, 60);
  EXPECT_FALSE(eng::Prefs::has("RENTAL_TRICKS"));  // only the rental is remembered
  db.dbTrick.GetGachaResult(1, 10);
  EXPECT_EQ(db.CurrentChargedX, 50);
  EXPECT_EQ(db.dbTrick.GachaResults.size(), 1u);

  // Many draws: every result is a drawable trick, five-stars are rare.
  int five = 0, four = 0, common = 0;
  for (int i = 0; i < 60; ++i) {
    db.dbTrick.GetGachaResult(11, 100);
    for (int id : db.dbTrick.GachaResults) {
      ASSERT_GE(id, 0);
      ASSERT_LE(id, 122);
      (id <= 2 ? five : id <= 13 ? four : common) += 1;
    }
  }
  EXPECT_GT(five, 0);
  EXPECT_LT(five, four);
  EXPECT_LT(four, common);
  // 660 is 60 draws of 11 results, so more than 561 of them must be common.
  EXPECT_GT(double(common) / 660, 0.85);

  // A switched-off trick stays switched off when drawn again.
  for (int p = 0; p <= 122; ++p) db.dbTrick.Tricks[p] = -2;
  db.dbTrick.GetGachaResult(1, 10);
  // A draw increases the magnitude and keeps the sign, hence -3 and not -1.
  EXPECT_EQ(db.dbTrick.Tricks[db.dbTrick.GachaResults[0]], -3);
}

TEST_F(DBTrickTest, ReturningTheRental) {
  DB& db = DB::instance();
  DBTrick& t = db.dbTrick;
  t.Tricks[20] = 2;   // drawn twice from 0
  t.Tricks[30] = -2;  // owned once before, switched off, drawn once
  t.Tricks[40] = 1;   // drawn once from 0
  t.Tricks[50] = -3;  // switched off, owned twice before, drawn once
  t.Tricks[60] = 3;
  // Trick 20 is listed twice and gives back two copies. The entries "x" and 9999 name no trick and
  // are skipped, with one log line for both.
  Prefstash::WriteEnc("RENTAL_TRICKS", std::string("20,20,30,40,50,x,9999"));
  eng::Prefs::setString("Inactive", "30,50");
  bool ok = false;
  t.ReturnRental([&] { ok = true; });
  EXPECT_TRUE(ok);
  EXPECT_EQ(t.Tricks[20], 0);
  EXPECT_EQ(t.Tricks[30], 1);  // -1 becomes 1
  EXPECT_EQ(t.Tricks[40], 0);
  EXPECT_EQ(t.Tricks[50], 2);  // every owned trick is on afterwards
  EXPECT_EQ(t.Tricks[60], 3);
  // Since the return switches the remaining tricks on, the old list "30,50" has to be emptied as
  // well, or the next load would switch them off again.
  EXPECT_EQ(eng::Prefs::getString("Inactive"), "");
  EXPECT_EQ(countLogs("RENTAL_TRICKS"), 1);

  // Nothing stored: nothing returned, the action still runs.
  eng::Prefs::deleteKey("RENTAL_TRICKS");
  std::vector<int> before = t.Tricks;
  int calls = 0;
  db.EndRental([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.Tricks, before);
  EXPECT_EQ(db.PhaseRental, 2);
}

TEST_F(DBTrickTest, FullRentalRoundTripLeavesTheOldTricks) {
  DB& db = DB::instance();
  std::vector<int> start = db.dbTrick.Tricks;
  db.AskRentalSuggest(1);
  db.dbTrick.GetGachaResult(11, 0);
  db.EndRental();
  // Exact equality holds because the starting tricks are all on. One that began at -1 would come
  // back as 1.
  EXPECT_EQ(db.dbTrick.Tricks, start);
}
