/*
 * Checks who a bot becomes when it is spawned: its name, its appearance code and the tricks it may
 * do. The game mode decides the source, which is the player's own trick queue, the next entry of
 * the battle stock, or the record of the visited park's owner. The mode and that source must be in
 * the DB before bot() is called, since the bot takes its identity while spawning. The other tests
 * cover reading a catalog code from an object name and the spread of random appearances.
 */
#include <map>

#include "BotFixture.h"
#include "skater/SkaterEdit.h"

TEST_F(BotTest, TypeCodeReadsTheCatalogDigits) {
  // A valid name is two groups of three digits joined by an underscore, and the second group is
  // the code. A short group, a letter among the digits or an empty name gives -1.
  struct C { const char* name; int code; } cases[] = {
      {"012_025", 25}, {"000_005", 5}, {"999_511", 511}, {"01_025", -1}, {"012_0x5", -1}, {"", -1}, {"col", -1}};
  for (const C& c : cases) EXPECT_EQ(SkaterAI::TypeCode(c.name), c.code) << c.name;
}

TEST_F(BotTest, OwnParkBotRidesThePlayersQueueAndHidesItsPlates) {
  DB::instance().gameMode = DB::GameMode::MYPARK;
  Skater* s = bot({10, 0, 10});
  ASSERT_TRUE(s && ai(s));
  // Held by reference, so the insert below changes the DB's own queue, which the bot is expected
  // to follow within two frames.
  auto& q = DB::instance().dbTrick.queueTrickA;
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(s->queueBotAir, q);
  EXPECT_FALSE(s->txmName->gameObject()->activeSelf());
  EXPECT_FALSE(s->txmRank->gameObject()->activeSelf());
  // The player changes the queue: the bot's next jump uses the new one.
  TrickInfo* first = DB::instance().dbTrick.GetTrickInfo(1);
  q.insert(q.begin(), first);
  frames(2);
  ASSERT_FALSE(s->queueBotAir.empty());
  EXPECT_EQ(s->queueBotAir.front(), first);
  EXPECT_EQ(s->queueBotAir.size(), q.size());
  // The appearance was chosen and handed to the driver.
  ASSERT_TRUE(s->skedi);
  int body = s->skedi->textures.at("Persons");
  EXPECT_GE(body, 0);
  EXPECT_LE(body, 6);
}

TEST_F(BotTest, BattleBotTakesTheNextFreeStockIdentity) {
  DB& db = DB::instance();
  db.gameMode = DB::GameMode::BATTLE;
  // Two bots: the first wears the default code (body 5), the second its own code.
  std::string tricks(DBTrick::NumTricks * 2 - 1, ',');
  std::vector<int> counts(DBTrick::NumTricks, 0);
  counts[0] = 1;    // an air trick
  counts[126] = 2;  // a grind trick
  std::string ts;
  for (int i = 0; i < DBTrick::NumTricks; ++i) ts += (i ? "," : "") + std::to_string(counts[i]);
  const std::string wear2 = "0,3,2,2,1,1,1,3,2,4,5,6,1,0,1,0,0";
  // A slash separates the bots, and semicolons separate user name, display name, wear code, trick
  // counts and class. The second entry ends with an empty class, which is read back as "N".
  db.SetBotStockByStr("botA;Alpha;" + std::string(WearCode::Default) + ";" + ts + ";B/botB;Beta;" + wear2 + ";" + ts + ";");
  Skater* a = bot({10, 0, 10});
  Skater* b = bot({-10, 0, 10});
  ASSERT_TRUE(ai(a) && ai(b));
  EXPECT_EQ(ai(a)->botInfo.UserName, "botA");
  EXPECT_EQ(ai(b)->botInfo.UserName, "botB");
  EXPECT_EQ(a->UserName, "botA");
  EXPECT_EQ(a->UserClass, "B");
  EXPECT_EQ(b->UserClass, "N");
  EXPECT_EQ(b->UserWear, wear2);
  EXPECT_EQ(a->txmName->text, "Alpha");
  EXPECT_TRUE(a->txmName->gameObject()->activeSelf());
  // The jump queue leaves the grind tricks out.
  ASSERT_EQ(a->queueBotAir.size(), 1u);
  EXPECT_NE(a->queueBotAir[0]->Type, TrickInfo::TrickType::GRIND);
  EXPECT_EQ(a->skedi->textures.at("Persons"), 5);
  EXPECT_EQ(b->skedi->textures, db.GetHashByStrWear(wear2));
  // A third bot finds the stock used up: logged, no identity.
  Skater* c = bot({0, 0, -10});
  EXPECT_TRUE(ai(c)->botInfo.UserName.empty());
  EXPECT_EQ(countLogs("Error : No BotInfo"), 1);
}

TEST_F(BotTest, VisitedParkBotWearsTheOwnersCodeAndTricks) {
  DB& db = DB::instance();
  db.gameMode = DB::GameMode::OTHERPARK;
  std::string ts;
  for (int i = 0; i < DBTrick::NumTricks; ++i) ts += (i ? "," : "") + std::string(i == 126 ? "1" : i == 3 ? "2" : "0");
  db.CurrentParkOwnerName = "owner1";
  // The owner name here equals CurrentParkOwnerName, which ties the record to the park being
  // visited.
  db.ListParkInfoNew = {{"owner1", "Owner", WearCode::DefaultWoman, ts}};
  Skater* s = bot({10, 0, 10});
  EXPECT_EQ(s->skedi->textures.at("Persons"), 6);
  // Unfiltered: the grind trick stays in.
  bool hasGrind = false;
  for (TrickInfo* t : s->queueBotAir) hasGrind |= t->Type == TrickInfo::TrickType::GRIND;
  EXPECT_TRUE(hasGrind);
  EXPECT_FALSE(s->txmName->gameObject()->activeSelf());
}

TEST_F(BotTest, RandomAvatarFollowsTheBodyTable) {
  Skater* s = bot({10, 0, 10});
  std::map<int, int> bodies;
  // With 4000 draws, a share of 0.25 has a standard deviation of about 0.007, so the 0.03
  // tolerance leaves more than four deviations of room for chance.
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    ai(s)->SetAvatarRandom();
    const auto& t = s->skedi->textures;
    int b = t.at("Persons");
    ++bodies[b];
    if (b <= 1) {
      EXPECT_LE(t.at("TexHeads"), 9);
      EXPECT_LE(t.at("TexTops"), 9);
      EXPECT_LE(t.at("TexPants"), 3);
      EXPECT_LE(t.at("ColorPerson"), 9);
    } else if (b <= 4) {
      EXPECT_LE(t.at("ColorPerson"), 4);
    }
  }
  const std::map<int, double> share = {{0, 0.25}, {1, 0.25}, {2, 0.1}, {3, 0.1}, {4, 0.1}, {5, 0.1}, {6, 0.1}};
  // Indexing the map adds a zero count for a body that was never drawn, so a missing body fails
  // the check as a share of 0.
  for (auto [b, p] : share) EXPECT_NEAR(bodies[b] / double(n), p, 0.03) << "body " << b;
  EXPECT_EQ(st(s), SkaterState::IDLE);
}
