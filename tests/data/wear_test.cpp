/*
 * Exercises how DB stores the player's clothing. A wear code is 17 comma-separated numbers, and DB
 * keeps it in step as text (StrWear), as a list (TexturesInt) and as a map by name (Textures).
 * Purchases set flags in a table of six rows by twenty columns, which has its own text form in
 * StrUnlockWear. Bad input does not stop the game: a refused code gives the default wear, while a
 * refused unlock text leaves the table as it was.
 */
#include "DataFixture.h"
#include "engine/resources.h"

using WearTest = DataTest;

TEST_F(WearTest, CodeRoundTrip) {
  DB& db = DB::instance();
  db.SetTextures(WearCode::DefaultRecord());
  EXPECT_EQ(db.StrWear, "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0");
  auto t = db.GetHashByStrWear(WearCode::Default);
  EXPECT_EQ(t.size(), 17u);
  EXPECT_EQ(t["TexHeads"], 2);
  // The default code holds a single 4, at index 12, so this ties ColorPants to the 13th part.
  EXPECT_EQ(t["ColorPants"], 4);
  EXPECT_EQ(t["TypeKnit"], 0);

  db.SetStrWear("4,9,8,6,3,9,9,4,9,5,7,6,5,2,1,2,3", ClothingTables::InitialUnlockText);
  EXPECT_EQ(db.StrWear, "4,9,8,6,3,9,9,4,9,5,7,6,5,2,1,2,3");
  EXPECT_EQ(db.TexturesInt[0], 4);
  EXPECT_EQ(db.TexturesInt[16], 3);
  const auto& keys = WearCode::Keys();
  // Keys() lists the names in code order, so part i must sit under keys[i] in the map.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(db.Textures[keys[i]], db.TexturesInt[i]) << keys[i];
  EXPECT_EQ(db.Textures["TexTopsInner"], 6);
  EXPECT_EQ(db.Textures["ColorBousi"], 9);
  // The player's appearance is untouched by reading another code.
  db.GetHashByStrWear(WearCode::DefaultWoman);
  EXPECT_EQ(db.StrWear, "4,9,8,6,3,9,9,4,9,5,7,6,5,2,1,2,3");

  EXPECT_TRUE(DB::IsWearDefault("0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0"));
  EXPECT_FALSE(DB::IsWearDefault("0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0 "));
  EXPECT_FALSE(DB::IsWearDefault(WearCode::DefaultWoman));
}

TEST_F(WearTest, MalformedCodesAreRefused) {
  DB& db = DB::instance();
  for (const char* bad : {"", "1,2,3", "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0", "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,x",
                          "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,-1,0", "0,2,,1,2,0,0,2,2,1,0,0,4,0,0,0,0"}) {
    EXPECT_FALSE(WearCode::Parse(bad).has_value()) << bad;
    // Emptied for each code, so the count of 1 below belongs to this one read.
    logs.clear();
    auto t = db.GetHashByStrWear(bad);
    EXPECT_EQ(t["TexHeads"], 2) << bad;  // the default wear
    EXPECT_EQ(countLogs("malformed"), 1) << bad;
    db.SetStrWear(bad, db.StrUnlockWear);
    EXPECT_EQ(db.StrWear, WearCode::Default) << bad;
  }
  // Parts past the 17th are ignored, as the code has always been read.
  auto r = WearCode::Parse("1,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0,99");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[0], 1);
  db.SetTextures(std::vector<int>{1, 2, 3});
  EXPECT_EQ(db.StrWear, WearCode::Default);
}

TEST_F(WearTest, BuyingClothing) {
  DB& db = DB::instance();
  db.CurrentCoin = 2000;
  EXPECT_FALSE(db.GetItem(0, 0));  // owned
  EXPECT_EQ(db.CurrentCoin, 2000);
  EXPECT_TRUE(db.GetItem(5, 1));
  // Item 1 of type 5 costs 1500, and 2000 - 1500 leaves 500.
  EXPECT_EQ(db.CurrentCoin, 500);
  EXPECT_EQ(db.ClothUnlocks[5][1], 1);
  auto rows = db.StrUnlockWear;
  // The last colon starts the sixth row, type 5; its first two flags are now owned.
  EXPECT_EQ(rows.substr(rows.rfind(':') + 1, 4), "1,1,");
  // Five colons split six rows, and 114 commas are 19 in each, so 20 columns.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ':'), 5);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ','), 114);
  EXPECT_FALSE(db.GetItem(5, 1));
  EXPECT_EQ(db.CurrentCoin, 500);
  EXPECT_TRUE(db.GetItem(3, 10));  // price 0
  EXPECT_EQ(db.CurrentCoin, 500);
  // Types run from 0 to 5 and items from 0 to 19; outside that the purchase is refused.
  EXPECT_FALSE(db.GetItem(6, 0));
  EXPECT_FALSE(db.GetItem(0, 20));
  EXPECT_FALSE(db.GetItem(-1, 0));

  struct P {
    int ty, te, price;
  } prices[] = {{0, 2, 500}, {0, 5, 0}, {1, 6, 700}, {1, 9, 500}, {2, 1, 100}, {2, 9, 1500},
                {3, 3, 1000}, {3, 4, 0}, {4, 5, 500}, {5, 0, 100}, {5, 9, 1500}, {5, 19, 0}};
  for (auto p : prices) EXPECT_EQ(db.ClothPrices[p.ty][p.te], p.price) << p.ty << "," << p.te;
}

TEST_F(WearTest, UnlockText) {
  EXPECT_EQ(ClothingTables::ToUnlockText(ClothingTables::InitialUnlocks()), ClothingTables::InitialUnlockText);
  auto m = ClothingTables::ParseUnlockText(ClothingTables::InitialUnlockText);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, ClothingTables::InitialUnlocks());
  std::string seven = std::string(ClothingTables::InitialUnlockText) + ":0";
  std::string shortRow = std::string(ClothingTables::InitialUnlockText);
  // Drops the last comma and flag, which leaves the last row with 19 columns.
  shortRow.resize(shortRow.size() - 2);
  for (const std::string& bad : {std::string(""), seven, shortRow, std::string("1,1")})
    EXPECT_FALSE(ClothingTables::ParseUnlockText(bad).has_value()) << bad;

  DB& db = DB::instance();
  std::string u = ClothingTables::InitialUnlockText;
  // Flags are one digit with commas between, so character 4 is column 2 of the first row.
  u[4] = '1';  // body 2
  db.SetStrWear(WearCode::Default, u);
  EXPECT_EQ(db.ClothUnlocks[0][2], 1);
  EXPECT_EQ(db.StrUnlockWear, u);
  db.SetStrWear(WearCode::Default, "garbage");
  EXPECT_EQ(db.StrUnlockWear, u);  // kept
}

TEST_F(WearTest, DefaultFace) {
  DB& db = DB::instance();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(db.GetDefaultFace(), nullptr);
  EXPECT_EQ(countLogs("default face"), 1);
  auto tex = std::make_shared<eng::Texture>();
  tex->path = "Texture/ui/thm0";
  eng::Resources::registerTexture("Texture/ui/thm0", tex);
  // The earlier misses were not remembered: once the texture is registered the next call finds it.
  EXPECT_EQ(db.GetDefaultFace(), tex);
  eng::Resources::registerTexture("Texture/ui/thm0", std::make_shared<eng::Texture>());
  EXPECT_EQ(db.GetDefaultFace(), tex);  // cached
}
