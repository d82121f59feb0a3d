/*
 * Checks how DB works with live skaters in a scene: handing bot identities to AI skaters, finding
 * a skater by its game object and removing the bots. The fixture creates a world first, then
 * skater() builds objects in it and adds them to DB's list, which is what the lookups go through.
 */
#include <memory>

#include "DataFixture.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"

namespace {
struct SceneTest : DataTest {
  std::unique_ptr<eng::World> world;
  void SetUp() override {
    DataTest::SetUp();
    world = std::make_unique<eng::World>();
  }
  void TearDown() override {
    // DB's list holds plain pointers to skater components, so DB goes first and the world that
    // they live in after it.
    DB::resetInstance();
    world.reset();
    DataTest::TearDown();
  }
  Skater* skater(const std::string& name, bool ai, const std::string& botName = "") {
    auto* go = eng::GameObject::create(name);
    auto* s = go->addComponent<Skater>();
    s->IsAi = ai;
    if (ai) {
      s->skai = go->addComponent<SkaterAI>();
      // GetBot("") compares this name with the stock to see which identities are taken.
      s->skai->botInfo.UserName = botName;
    }
    DB::instance().Skaters.push_back(s);
    return s;
  }
};
}  // namespace

TEST_F(SceneTest, GetBotHandsOutTheNextFreeIdentity) {
  DB& db = DB::instance();
  db.SetBotStockByStr("u1;One;" + std::string(WearCode::Default) + ";" + db.dbTrick.StrTrick + ";A/u2;Two;" +
                      WearCode::Default + ";" + db.dbTrick.StrTrick + ";B");
  // A skater that is not an AI takes up no identity, so the first bot is still free.
  skater("player", false);
  EXPECT_EQ(db.GetBot(""), db.BotStock[0].get());
  skater("bot1", true, "u1");
  EXPECT_EQ(db.GetBot(""), db.BotStock[1].get());
  skater("bot2", true, "u2");
  logs.clear();
  EXPECT_EQ(db.GetBot(""), nullptr);
  EXPECT_EQ(countLogs("Error : No BotInfo"), 1);
  // A bot restarting takes its identity back by name.
  EXPECT_EQ(db.GetBot("u1"), db.BotStock[0].get());
}

TEST_F(SceneTest, GetSkaterAndRemoveBots) {
  DB& db = DB::instance();
  Skater* p = skater("player", false);
  Skater* b1 = skater("bot1", true, "u1");
  Skater* other = skater("peer", false);
  Skater* b2 = skater("bot2", true, "u2");
  EXPECT_EQ(db.GetSkater(b1->gameObject()), b1);
  EXPECT_EQ(db.GetSkater(other->gameObject()), other);
  EXPECT_EQ(db.GetSkater(nullptr), nullptr);
  auto* stranger = eng::GameObject::create("stranger");
  EXPECT_EQ(db.GetSkater(stranger), nullptr);

  // Removes only AI skaters. The others keep their order, although the bots stood between and
  // after them.
  db.RemoveBots();
  ASSERT_EQ(db.Skaters.size(), 2u);
  EXPECT_EQ(db.Skaters[0], p);
  EXPECT_EQ(db.Skaters[1], other);
  EXPECT_TRUE(b1->gameObject()->isDestroyed());
  EXPECT_TRUE(b2->gameObject()->isDestroyed());
  EXPECT_FALSE(p->gameObject()->isDestroyed());
}
