/*
 * Checks the table of park objects and how owned units are counted. A row has Stock, the units
 * owned, and Remain, those not yet placed; placing and removing change Remain, while buying raises
 * both. DB keeps the same counts as a text of kind and count pairs, so a purchase has to update
 * that text through UnlockJibSave and the live table through BuyJib. The last test covers where
 * the park texts come from.
 */
#include <set>

#include "DataFixture.h"
#include "engine/resources.h"

using DBJibTest = DataTest;

TEST_F(DBJibTest, CatalogRows) {
  DBJib j;
  ASSERT_EQ(j.defaultJibStockInfoes.size(), 138u);
  std::set<int> kinds;
  for (const auto& r : j.defaultJibStockInfoes) {
    kinds.insert(r.IdPrefab);
    EXPECT_EQ(r.Remain, r.Stock) << r.IdPrefab;
  }
  EXPECT_EQ(kinds.size(), 138u);
  // Gaps in the numbering: a kind without a row gives null, so callers have to check the result.
  for (int k : {45, 50, 55, 58, 100, 499, 550}) EXPECT_EQ(j.GetStockInfo(k), nullptr) << k;
  // Kind 59 comes after 62 in the table.
  int i62 = -1, i59 = -1, i63 = -1;
  // Rows are not sorted by kind, so a row's index says nothing about its kind; look rows up with
  // GetStockInfo.
  for (int i = 0; i < 138; ++i) {
    int k = j.defaultJibStockInfoes[i].IdPrefab;
    if (k == 62) i62 = i;
    if (k == 59) i59 = i;
    if (k == 63) i63 = i;
  }
  EXPECT_EQ(i59, i62 + 1);
  EXPECT_EQ(i63, i59 + 1);
  struct C {
    int id, cost, stock;
    float size;
  } cases[] = {{0, 0, 999, 4},   {2, 0, 999, 12},  {14, 0, 999, 9},  {19, 0, 999, 11}, {40, 0, 999, 34},
               {42, 10, 5, 8},   {43, 10, 5, 8},   {56, 0, 999, 48}, {57, 0, 999, 56}, {59, 200, 0, 2},
               {60, 60, 1, 4},   {64, 100, 0, 20}, {67, 10, 10, 10}, {69, 10, 5, 12},  {99, 0, 999, 4},
               {503, 0, 999, 32}, {509, 0, 999, 26}, {511, 100, 1, 56}, {549, 0, 999, 12}};
  for (const auto& c : cases) {
    JibStockInfo* r = j.GetStockInfo(c.id);
    ASSERT_NE(r, nullptr) << c.id;
    EXPECT_EQ(r->Cost, c.cost) << c.id;
    EXPECT_EQ(r->Stock, c.stock) << c.id;
    EXPECT_FLOAT_EQ(r->Size, c.size) << c.id;
  }
}

TEST_F(DBJibTest, PlacingUsesUnitsAndTheNextOneCosts) {
  DBJib j;
  EXPECT_EQ(j.GetStockInfo(42)->Remain, 5);
  // Owned units are placed for free. Once the five are used up, the price becomes the row's cost
  // of 10.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(j.GetPrice(42), 0);
    j.DecrementUnlockJib(42);
  }
  EXPECT_EQ(j.GetStockInfo(42)->Remain, 0);
  EXPECT_EQ(j.GetPrice(42), 10);
  EXPECT_EQ(j.GetPrice(59), 200);
  EXPECT_EQ(j.GetPrice(0), 0);
  for (int i = 0; i < 3; ++i) j.DecrementUnlockJib(0);
  EXPECT_EQ(j.GetPrice(0), 0);  // unlimited
  j.IncrementUnlockJib(42);
  EXPECT_EQ(j.GetStockInfo(42)->Remain, 1);
  for (int i = 0; i < 3; ++i) j.DecrementUnlockJib(67);
  EXPECT_EQ(j.GetStockInfo(67)->Remain, 7);
  // Sets Remain back to Stock, as if nothing were placed: 67 returns to 10 and 42 to 5.
  j.ResetDeployNum();
  EXPECT_EQ(j.GetStockInfo(67)->Remain, 10);
  EXPECT_EQ(j.GetStockInfo(42)->Remain, 5);
  j.SetUnlock(64, 3);
  EXPECT_EQ(j.GetStockInfo(64)->Stock, 3);
  EXPECT_EQ(j.GetStockInfo(64)->Remain, 3);
  // Kinds without a row are logged and ignored.
  j.BuyJib(45);
  j.DecrementUnlockJib(58);
  EXPECT_EQ(countLogs("has no row"), 2);
  // -1 means that there is no such kind, while 0 means free.
  EXPECT_EQ(j.GetPrice(45), -1);
}

TEST_F(DBJibTest, BuyingAnObjectThroughDB) {
  DB& db = DB::instance();
  db.CurrentCoin = 100;
  db.dbJib.DecrementUnlockJib(60);  // the one owned is placed
  ASSERT_EQ(db.dbJib.GetPrice(60), 60);
  int ok = 0;
  // The callback runs after a successful payment and adds the unit to the live table. Stock goes
  // from 1 to 2 and Remain from 0 to 1, because the first unit is still placed.
  db.UnlockJibSave(60, 60, [&] {
    ++ok;
    db.dbJib.BuyJib(60);
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(db.CurrentCoin, 40);
  EXPECT_EQ(db.dbJib.GetStockInfo(60)->Stock, 2);
  EXPECT_EQ(db.dbJib.GetStockInfo(60)->Remain, 1);
  db.dbJib.DecrementUnlockJib(60);
  EXPECT_EQ(db.dbJib.GetStockInfo(60)->Remain, 0);
  EXPECT_NE(db.StrUnlockJib.find(",60,2,61,1,"), std::string::npos) << db.StrUnlockJib;
  // A kind that is not in the list changes no count but is still paid.
  std::string list = db.StrUnlockJib;
  // The price is the caller's argument, so 5 coins go even though the list has no entry to raise:
  // 40 becomes 35.
  db.UnlockJibSave(30, 5);
  EXPECT_EQ(db.StrUnlockJib, list);
  EXPECT_EQ(db.CurrentCoin, 35);
  // The first even-position match counts, never an odd (count) position equal to the kind.
  db.SetStrJib("5,42,42,1");
  // Here 42 stands at position 1 as the count of kind 5 and at position 2 as a kind. Only the
  // latter matches, so its count goes from 1 to 2.
  db.UnlockJibSave(42, 0);
  EXPECT_EQ(db.StrUnlockJib, "5,42,42,2");
}

// The text is kept as given, even the unreadable count for 60. That pair is logged and its row
// keeps the initial stock of 1, while the pairs after it are still applied.
TEST_F(DBJibTest, SetStrJibRestoresCounts) {
  DB& db = DB::instance();
  db.SetStrJib("42,7,59,2,64,0,60,x,511,3");
  EXPECT_EQ(db.StrUnlockJib, "42,7,59,2,64,0,60,x,511,3");
  EXPECT_EQ(db.dbJib.GetStockInfo(42)->Stock, 7);
  EXPECT_EQ(db.dbJib.GetStockInfo(42)->Remain, 7);
  EXPECT_EQ(db.dbJib.GetStockInfo(59)->Stock, 2);
  EXPECT_EQ(db.dbJib.GetStockInfo(64)->Stock, 0);  // count 0 leaves the row alone
  EXPECT_EQ(db.dbJib.GetStockInfo(60)->Stock, 1);
  EXPECT_EQ(db.dbJib.GetStockInfo(511)->Stock, 3);
  EXPECT_EQ(countLogs("malformed"), 1);
}

TEST_F(DBJibTest, ParkTexts) {
  // Registered texts outlive this test, so the entry is emptied at the start and again at the end.
  eng::Resources::registerText(DBJib::BattleParkResource, "");
  DBJib j;
  j.JsonParkMy = "my";
  j.JsonParkOther = "other";
  EXPECT_EQ(j.GetJsonPark(0), "my");
  // A number other than 1 or 2, such as 7, falls back to the player's own park.
  EXPECT_EQ(j.GetJsonPark(7), "my");
  EXPECT_EQ(j.GetJsonPark(1), "other");
  EXPECT_EQ(j.GetJsonPark(2), "");
  // The battle park is taken from the park content once it is registered.
  eng::Resources::registerText(DBJib::BattleParkResource, "{\"idmg\":2}");
  EXPECT_EQ(j.GetJsonPark(2), "{\"idmg\":2}");
  EXPECT_EQ(j.JsonParkBattle, "{\"idmg\":2}");
  eng::Resources::registerText(DBJib::BattleParkResource, "");
}
