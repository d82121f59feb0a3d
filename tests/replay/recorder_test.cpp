// The recorder inside a running park scene, the replay list and the sandbox of an
// in-game replay: what is recorded, when a ride ends, saving, listing and deleting.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include "data/DB.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "replay/Recorder.h"
#include "replay/Session.h"
#include "scene/GameScenes.h"
#include "startup/HostBridge.h"
#include "tests/support/ScratchData.h"
#include "ui/UIBattle.h"
#include "ui/UIController.h"
#include "ui/UIReplay.h"

namespace fs = std::filesystem;

namespace {
struct RecorderTest : ::testing::Test {
  std::unique_ptr<eng::World> world;
  std::string dir;
  void SetUp() override {
    eng::Log::setEcho(false);
    dir = testsupport::emptiedProcessScratchDir("jib_replay_rec_");
    testsupport::freshStore(dir);
    eng::Input::reset();
    eng::UI::reset();
    world = testsupport::standardWorld();
    replay::install(*world);
    registerGameScenes();
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
  }
  void TearDown() override {
    replay::Session::finish();
    world.reset();
    eng::UI::reset();
    eng::Scenes::clearRegistry();
    Host::setHost(nullptr);
    DB::resetInstance();
  }
  // Frames as the game's loop runs them: the input of a frame is set after its edges are cleared.
  void frames(int n, const std::function<void()>& input = nullptr) {
    for (int i = 0; i < n; ++i) {
      eng::Input::beginFrame();
      if (input && i == 0) input();
      world->frame(1.0f / 60);
    }
  }
  replay::Recorder& rec() { return *replay::Recorder::instance(); }
  // Plays r to its end in a fresh World, as a replay started anew does.
  void replayInAFreshWorld(const replay::Replay& r) {
    world.reset();
    eng::UI::reset();
    eng::Input::reset();
    world = testsupport::standardWorld();
    replay::install(*world);
    std::string why;
    replay::Session* s = replay::Session::begin(r, why);
    ASSERT_TRUE(s) << why;
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
    while (!s->done()) s->step(*world);
    EXPECT_TRUE(s->matched()) << s->finalChecksum() << " vs " << r.checksum;
  }
};
}  // namespace

TEST_F(RecorderTest, KeepsOnlyTheChangesOfTheControlInputAndTheHudPresses) {
  frames(10);
  ASSERT_TRUE(rec().recording());
  frames(30, [] { eng::Input::setAxis("Vertical", 1); });  // held: one change, not thirty
  frames(1, [] {
    eng::Input::setKey("F", true);
    eng::Input::setKey("F", false);  // a tap inside one frame keeps both edges
    ASSERT_TRUE(eng::UI::press("btnReturn"));
  });
  auto r = rec().snapshot();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frameCount(), 41);
  ASSERT_EQ(r->frames.size(), 2u);
  EXPECT_EQ(r->frames[0].index, 10);
  EXPECT_EQ(r->frames[0].ops[0].text(), "stick 0 1");
  std::vector<std::string> last;
  for (auto& op : r->frames[1].ops) last.push_back(op.text());
  EXPECT_EQ(last, (std::vector<std::string>{"key F down", "key F up", "click btnReturn"}));
  EXPECT_EQ(r->checksum, replay::sceneChecksum());
  EXPECT_EQ(r->player.userId, DB::instance().UserID);
  EXPECT_FALSE(r->park.empty());
}

TEST_F(RecorderTest, TheRideEndsWhenTheMenuOpensAndIsKeptAsTheLastRide) {
  frames(20);
  ASSERT_TRUE(eng::UI::press("btnMenu"));
  frames(5);
  ASSERT_TRUE(UIController::instance()->IsMenu());
  EXPECT_FALSE(rec().recording());
  auto r = rec().snapshot();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frameCount(), 21);  // up to the frame in which the menu opened
}

TEST_F(RecorderTest, TheListSavesListsAndDeletesReplaysAndKnowsDamagedOnes) {
  frames(90);
  EXPECT_TRUE(UIReplay::ListReplays().empty());
  // The replay key opens the list over the riding.
  frames(1, [] { eng::Input::setKey(UIReplay::kKey, true); });
  frames(1, [] { eng::Input::setKey(UIReplay::kKey, false); });
  EXPECT_TRUE(UIReplay::IsListOpen());
  ASSERT_TRUE(eng::UI::press("btnReplaySave"));
  auto list = UIReplay::ListReplays();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].damaged);
  EXPECT_NEAR(list[0].seconds, 92 / 60.0, 1e-9);
  EXPECT_EQ(list[0].name.rfind("ride-", 0), 0u);
  EXPECT_NE(list[0].park.find("own park"), std::string::npos);
  EXPECT_EQ(fs::path(list[0].path).parent_path(), fs::path(dir) / "replays");
  EXPECT_NE(eng::UI::find("txReplayRow0")->text.find(list[0].name), std::string::npos);

  std::ofstream(fs::path(dir) / "replays" / "zz-broken.jibreplay") << "{\"format\":";
  list = UIReplay::ListReplays();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].damaged);  // sorted by name, newest first
  UIReplay::OpenList();
  EXPECT_FALSE(eng::UI::find("btnReplayPlay0")->visible);  // a damaged one can only be deleted
  EXPECT_TRUE(eng::UI::find("btnReplayDelete0")->visible);
  ASSERT_TRUE(eng::UI::press("btnReplayDelete0"));
  EXPECT_EQ(UIReplay::ListReplays().size(), 1u);
  // Without the desktop's player, PLAY says where replays play.
  ASSERT_TRUE(eng::UI::press("btnReplayPlay0"));
  EXPECT_FALSE(UIReplay::LastMessage().empty());
}

TEST_F(RecorderTest, AReplaySandboxLeavesThePlayersDataAsItWas) {
  frames(30);
  auto r = rec().snapshot();
  ASSERT_TRUE(r);
  DB::instance().CurrentCoin = 777;  // the live state is saved before the replay takes over
  std::string why;
  ASSERT_TRUE(replay::Session::begin(*r, why)) << why;
  EXPECT_NE(eng::Files::dataDir(), dir);
  EXPECT_EQ(replay::Session::playerDataDir(), dir);
  EXPECT_EQ(DB::instance().CurrentCoin, r->player.coin);
  DB::instance().CurrentCoin = 5;
  DB::instance().SaveState();
  eng::Prefs::flush();
  replay::Session::finish();
  EXPECT_EQ(eng::Files::dataDir(), dir);
  EXPECT_EQ(DB::instance().CurrentCoin, 777);
}

// A park scene loaded again in the same World (as after leaving a battle or the title
// screen) records a ride that a fresh World replays to the same end.
TEST_F(RecorderTest, ARideOfAParkSceneLoadedAgainReplaysInAFreshWorld) {
  frames(60, [] { eng::Input::setAxis("Vertical", 1); });
  frames(1, [] { eng::Input::setAxis("Vertical", 0); });
  eng::Scenes::load("SoloPark");
  frames(2);
  ASSERT_TRUE(rec().recording());
  frames(40, [] { eng::Input::setAxis("Vertical", 1); });
  frames(1, [] { eng::Input::setButton("Jump", true); });
  frames(40, [] { eng::Input::setButton("Jump", false); });
  auto r = rec().snapshot();
  ASSERT_TRUE(r);
  replayInAFreshWorld(*r);
}

// The REPLAY buttons: on the main menu it opens the list; on the battle result it saves
// the battle recorded so far (as "battle-…", listed with its mode) and opens the list.
TEST_F(RecorderTest, TheMenusReplayButtonOpensTheList) {
  frames(20);
  ASSERT_TRUE(eng::UI::press("btnMenu"));
  frames(5);
  ASSERT_TRUE(UIController::instance()->IsMenu());
  EXPECT_FALSE(UIReplay::IsListOpen());
  ASSERT_TRUE(eng::UI::press("btnReplay"));
  EXPECT_TRUE(UIReplay::IsListOpen());
  // The ride the menu ended is the one to save.
  ASSERT_TRUE(eng::UI::press("btnReplaySave"));
  auto list = UIReplay::ListReplays();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].mode, "ride");
  EXPECT_NE(eng::UI::find("txReplayRow0")->text.find("RIDE"), std::string::npos);
}

TEST_F(RecorderTest, ABattleIsRecordedAndItsResultsReplayButtonSavesIt) {
  eng::Scenes::load("Battle");
  frames(120, [] { eng::Input::setAxis("Vertical", 1); });
  ASSERT_NE(UIBattle::instance(), nullptr);
  ASSERT_TRUE(rec().recording());
  auto r = rec().snapshot();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mode, "battle");
  EXPECT_EQ(r->gameMode, int(DB::GameMode::BATTLE));
  EXPECT_EQ(r->frameCount(), 119);  // from the frame the battle scene started in
  // A battle has no menu to end its recording: it runs on to the end of its scene.
  EXPECT_FALSE(eng::UI::find("btnReplayBattle")->visible);
  UIBattle::instance()->ShowEndButton();  // as the result does
  EXPECT_TRUE(eng::UI::find("btnReplayBattle")->visible);
  frames(10);
  ASSERT_TRUE(rec().recording());
  ASSERT_TRUE(eng::UI::press("btnReplayBattle"));
  EXPECT_TRUE(UIReplay::IsListOpen());
  auto list = UIReplay::ListReplays();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name.rfind("battle-", 0), 0u);
  EXPECT_EQ(list[0].mode, "battle");
  EXPECT_NEAR(list[0].seconds, 129 / 60.0, 1e-9);
  EXPECT_EQ(list[0].park, "battle park");
  const std::string row = eng::UI::find("txReplayRow0")->text;
  EXPECT_EQ(row.rfind("BATTLE", 0), 0u) << row;

  // Replayed, the battle ends as it was recorded, and the result's button stays away.
  std::string why;
  auto saved = replay::load(list[0].path, why);
  ASSERT_TRUE(saved) << why;
  replayInAFreshWorld(*saved);
  EXPECT_EQ(DB::instance().gameMode, DB::GameMode::BATTLE);
  ASSERT_NE(UIBattle::instance(), nullptr);
  UIBattle::instance()->ShowEndButton();
  EXPECT_FALSE(eng::UI::find("btnReplayBattle")->visible);
}
