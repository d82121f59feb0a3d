// The battle: the clock, the room join, the entries, the ranking, the result and its
// rewards, the pause and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "scene/BattleManager.h"
#include "scene/GameScenes.h"
#include "scene/ProgressManager.h"
#include "scene/TimeManager.h"
#include "skater/Skater.h"
#include "skater/SkaterScore.h"
#include "startup/HostBridge.h"
#include "tests/support/ScratchData.h"
#include "ui/UIBattle.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"

namespace {

// One world step of 1/60 s. seconds() counts in these steps with its own 60, so the two must
// change together or the waits below go wrong.
constexpr float kFrame = 1.0f / 60;

// beginFrame goes ahead of each world frame because no main loop runs here to do it; the input has
// to move on in step with the world.
void frames(eng::World& w, int n) {
  for (int i = 0; i < n; ++i) {
    eng::Input::beginFrame();
    w.frame(kFrame);
  }
}

// Rounds rather than truncates, so a product that lands just below a whole number loses no frame:
// 9.9 s becomes 594 frames and 3.05 s becomes 183.
void seconds(eng::World& w, double s) { frames(w, static_cast<int>(std::lround(s * 60))); }

// One frame with the key going down, one with it going up.
void pressKey(eng::World& w, const std::string& key) {
  // Press and release each get a frame of their own, so the key is up again on return and the next
  // call counts as a new press. The pause test needs this, as it pauses with one call and resumes
  // with the next.
  for (bool held : {true, false}) {
    eng::Input::beginFrame();
    eng::Input::setKey(key, held);
    w.frame(kFrame);
  }
}

// ---------------------------------------------------------------- rewards and the table

TEST(BattleRewards, EntryRewardFollowsTheRankHistory) {
  struct Case {
    const char* history;
    // The EX for first, second and third place, in that order.
    std::array<int, 3> achieves;
  };
  // The expected values follow 3b, 2b and b with b = 19 - (sum - 10) / 10 in whole numbers, where
  // a -1 (no battle) counts as 10. For sum 55, 45 / 10 gives 4, so b = 15 and the places pay 45,
  // 30 and 15.
  const Case cases[] = {
      {"1,1,1,1,1,1,1,1,1,1", {57, 38, 19}},           // sum 10, the best class
      {"-1,-1,-1,-1,-1,-1,-1,-1,-1,-1", {30, 20, 10}},  // sum 100, no battle yet
      {"1,1,1,1,1,10,10,10,10,10", {45, 30, 15}},      // sum 55: b = 15
      {"2,1,1,1,1,1,1,1,1,1", {57, 38, 19}},           // sum 11: (11 - 10) / 10 truncates to 0
      {"2,2,2,2,2,2,2,2,2,2", {54, 36, 18}},           // sum 20
  };
  for (const Case& c : cases) EXPECT_EQ(BattleManager::AchievesFor(c.history), c.achieves) << c.history;
}

// BotsAtOnce turns a draw from 1 to 54 into the number of bots already in the room, 0 to 8. With
// the player that makes nine at most, so one of the ten places is still open for a later bot.
TEST(BattleRoom, BotCountTableCoversEveryDrawWithItsShare) {
  struct Case {
    int r, k;
  };
  // Both ends of each of the nine bands, so a limit shifted by one fails on the exact draw that is
  // printed.
  const Case edges[] = {{1, 0},  {10, 0}, {11, 1}, {19, 1}, {20, 2}, {27, 2}, {28, 3}, {34, 3}, {35, 4},
                        {40, 4}, {41, 5}, {45, 5}, {46, 6}, {49, 6}, {50, 7}, {52, 7}, {53, 8}, {54, 8}};
  for (const Case& c : edges) EXPECT_EQ(ProgressManager::BotsAtOnce(c.r), c.k) << c.r;
  std::array<int, 9> share{};
  // share[k] counts the draws that give k bots. The bands shrink by one each time, from 10 draws
  // for no bot to 2 for eight, and 10 + 9 + ... + 2 = 54 uses up the range.
  for (int r = 1; r <= 54; ++r) share[ProgressManager::BotsAtOnce(r)]++;
  EXPECT_EQ(share, (std::array<int, 9>{10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// A null from FaceFor means "use the default picture" and is a normal result: it covers the
// default wear, an empty one and one that cannot be read.
TEST(BattleFaces, APortraitPerWearAndTheDefaultPictureOtherwise) {
  struct Case {
    const char* wear;
    bool portrait;
  };
  const Case cases[] = {{"0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0", false},  // the default wear
                        {"1,6,8,3,1,6,1,1,3,2,6,1,2,0,1,1,0", true},
                        {"0,8,2,2,3,1,2,4,6,3,0,5,0,0,1,0,1", true},
                        {"0,8,2,x", false},  // damaged: the default picture, no crash
                        {"", false}};
  // Two bare skaters outside a world; UserWear is the one field set before FaceFor is called.
  Skater a, b;
  for (const Case& c : cases) {
    a.UserWear = c.wear;
    EXPECT_EQ(UIBattle::FaceFor(&a) != nullptr, c.portrait) << c.wear;
  }
  a.UserWear = cases[1].wear;
  b.UserWear = cases[2].wear;
  // Both pictures are held at once, so the last check also shows that making the second does not
  // overwrite the first.
  auto fa = UIBattle::FaceFor(&a), fb = UIBattle::FaceFor(&b);
  ASSERT_TRUE(fa && fb);
  EXPECT_EQ(fa, UIBattle::FaceFor(&a));  // one picture per wear
  EXPECT_EQ(fa->image.width, 128);
  EXPECT_NE(fa->image.rgba, fb->image.rgba);
}

// ---------------------------------------------------------------- the clock

struct ClockTest : ::testing::Test {
  // The world owns the "Attach" object and through it the TimeManager, so tm is dead once TearDown
  // has reset the world.
  std::unique_ptr<eng::World> world;
  TimeManager* tm = nullptr;
  // How often each callback ran. go and finish are tested for at least one call, end and wait for
  // an exact count.
  int go = 0, finish = 0, end = 0, wait = 0;
  void SetUp() override {
    eng::Log::setEcho(false);
    eng::UI::reset();
    eng::Time::setTimeScale(1);
    world = testsupport::standardWorld();
    tm = eng::GameObject::create("Attach")->addComponent<TimeManager>();
    // The callbacks write into the fixture, which outlives the world that holds them, and they are
    // in place before the first frame runs.
    tm->ActBattleGo = [this] { ++go; };
    tm->ActOnFinish = [this] { ++finish; };
    tm->ActEndFinish = [this] { ++end; };
    tm->ActBattleWait = [this] { ++wait; };
    frames(*world, 1);
  }
  void TearDown() override {
    world.reset();
    eng::UI::reset();
  }
  // Runs the clock to `t` seconds after StartTimer.
  void runTo(double t) {
    while (TimeManager::now() - tm->startSec < t - 1e-9) frames(*world, 1);
  }
  // A hidden label reads as empty, so a test need not care whether the clock cleared the text or
  // hid it.
  std::string countDown() const { return tm->txCountDown->visible ? tm->txCountDown->text : ""; }
};

// The expected texts fit a run of 103.4 s, a 3.4 s count-in and then 100 s of battle, with each
// shown number rounded up. At 1.5 s the count-in has 1.9 s left and shows 2; at 4.5 s the battle
// has 98.9 s left and shows 99. runTo stops on the first frame at or after the given time, so the
// chosen times keep a few frames away from the switching points.
TEST_F(ClockTest, CountdownGoFinishAndEnd) {
  tm->StartTimer();
  // StartTimer writes this 3 itself, before a frame has run. The frames after it work the label
  // out anew, and 3.4 - 0.2 = 3.2 rounds up to 4.
  EXPECT_EQ(countDown(), "3");
  runTo(0.2);
  EXPECT_EQ(countDown(), "4");  // the first 0.4 seconds
  runTo(1.5);
  EXPECT_EQ(countDown(), "2");
  EXPECT_FALSE(tm->goTimer->visible);
  runTo(3.5);
  EXPECT_EQ(countDown(), "GO!");
  // 103.4 - 3.5 = 99.9 s left, rounded up, so the battle opens on a full 100.
  EXPECT_EQ(tm->LastSec, 100);
  EXPECT_TRUE(tm->goTimer->visible);
  EXPECT_GE(go, 1);
  runTo(4.5);
  EXPECT_EQ(countDown(), "");
  EXPECT_EQ(tm->txTimer->text, "99");
  runTo(100.6);
  EXPECT_EQ(countDown(), "");  // 2.8 left: the red countdown starts below 2.7
  runTo(100.8);
  // 103.4 - 100.8 = 2.6 s left, which is under the 2.7 limit and rounds up to 3.
  EXPECT_EQ(countDown(), "3");
  EXPECT_EQ(tm->txCountDown->textColor.g, 0.15f);  // red
  runTo(103.0);
  EXPECT_EQ(countDown(), "1");  // ceil(0.4) is still 1
  EXPECT_EQ(finish, 0);
  // 0.1 s past the end of the battle. Finish and end are two steps: the first callback has run
  // while FINISH! is up, the second has to wait until that text has had its time.
  runTo(103.5);
  EXPECT_EQ(countDown(), "FINISH!");
  EXPECT_GE(finish, 1);
  EXPECT_EQ(end, 0);
  runTo(106.5);
  EXPECT_FALSE(tm->onTime);
  EXPECT_EQ(end, 1);
  EXPECT_FALSE(tm->goTimer->visible);
  EXPECT_EQ(countDown(), "");
  // One more second of frames, to show that a clock which has switched itself off calls nothing
  // more.
  frames(*world, 60);
  EXPECT_EQ(end, 1);  // once
}

// At 50 s and one frame about 53.4 s are left, shown as 54. If the 20 paused seconds counted, the
// first frame after Restart would show 34 instead.
TEST_F(ClockTest, PauseStopsTheClockAndRestartContinuesWhereItWas) {
  tm->StartTimer();
  runTo(50);
  frames(*world, 1);
  EXPECT_EQ(tm->LastSec, 54);
  tm->Pause();
  EXPECT_TRUE(tm->IsPaused());
  seconds(*world, 20);
  EXPECT_EQ(tm->LastSec, 54);
  tm->Restart();
  frames(*world, 1);
  EXPECT_EQ(tm->LastSec, 54);
  EXPECT_EQ(tm->txCountDown->textColor.r, 0.0f);  // black after a restart
  tm->Restart();  // not paused: nothing
  EXPECT_EQ(tm->LastSec, 54);
}

// The first wait is 10 s, so 9.9 s must pass without a call and 0.2 s more must bring it. When it
// fires, battleInTime goes back to 0 and maxOneWait gets a new length between 5 and 15 s.
TEST_F(ClockTest, EntryWaitsOneAtATimeWithANewWaitEachTime) {
  seconds(*world, 12);
  EXPECT_EQ(wait, 0);  // no entry wait before the player is in the park
  tm->battleParkIn();
  seconds(*world, 9.9);
  EXPECT_EQ(wait, 0);
  seconds(*world, 0.2);
  EXPECT_EQ(wait, 1);
  EXPECT_EQ(tm->battleInTime, 0);
  EXPECT_GE(tm->maxOneWait, 5.0f);
  EXPECT_LE(tm->maxOneWait, 15.0f);
  // 20 s is longer than the longest wait of 15 s, so a wait that had started by itself would show
  // up here.
  seconds(*world, 20);
  EXPECT_EQ(wait, 1);  // the next wait starts with the next battleParkIn
}

// ---------------------------------------------------------------- the battle scene

struct BattleTest : ::testing::Test {
  std::unique_ptr<eng::World> world;
  void SetUp() override {
    eng::Log::setEcho(false);
    // An emptied directory and a fresh store for each test, so the rank history and EX from one
    // battle do not change the rewards expected in the next.
    testsupport::freshStore(testsupport::emptiedProcessScratchDir("jib_battle_test_"));
    eng::Input::reset();
    eng::UI::reset();
    eng::Time::setTimeScale(1);
    world = testsupport::standardWorld();
    registerGameScenes();
    // The tests compare texts such as "Leave the battle?" word for word, so the language has to be
    // fixed.
    DB::instance().Lang = "en";
  }
  // The world goes first, while the UI, the scene registry and the DB that its objects may use are
  // still there. The time scale is global and would outlast a test that stopped in the middle of a
  // pause, so it is put back too.
  void TearDown() override {
    world.reset();
    eng::UI::reset();
    eng::Scenes::clearRegistry();
    Host::setHost(nullptr);
    DB::resetInstance();
    eng::Time::setTimeScale(1);
  }
  // The seed is set before the load because the number of bots in the room is drawn while the
  // scene starts; the same seed gives the same room. applyPending makes the switch at once, and
  // two frames let the scene start before a test looks at it.
  BattleManager* enter(uint64_t seed = 3) {
    eng::Random::seed(seed);
    eng::Scenes::load("Battle");
    eng::Scenes::applyPending();
    frames(*world, 2);
    return BattleManager::instance();
  }
  // Fills the room to ten and runs to the entry list.
  void fillAndList(BattleManager* bm) {
    while (DB::instance().Skaters.size() < 10) bm->progressManager->PutBot();
    // The list comes up kPrepareSeconds after PrepareBattle; the extra 0.1 s, six frames, keeps
    // the checks clear of the limit.
    bm->PrepareBattle();
    seconds(*world, BattleManager::kPrepareSeconds + 0.1);
  }
  // The player's place in the list depends on how many bots came first, so it is searched for.
  // Null when the list holds no player.
  Skater* player() {
    for (Skater* s : DB::instance().Skaters)
      if (s->IsPlayer()) return s;
    return nullptr;
  }
  // Fetched anew on each call, so a scene change between two calls leaves no old pointer in the
  // test.
  UIBattle* ui() { return UIBattle::instance(); }
  UIDialog* dialog() { return UIDialog::instance(); }
  // Every skater's battle score, in DB.Skaters order; then the end of the clock.
  void finishWith(BattleManager* bm, const std::vector<float>& scores) {
    auto& sk = DB::instance().Skaters;
    // Stops at the shorter of the two lists, so a skater without a given score keeps its own.
    for (size_t i = 0; i < sk.size() && i < scores.size(); ++i) sk[i]->score->TotalScoreBattle = scores[i];
    // Elapsed time counts from startSec, so moving it back 107 s goes past the 106.5 s at which
    // ClockTest sees the end, and one frame then runs through finish and end together. The timer
    // must already be running: the callers press btnEntryStart first.
    bm->timeManager->startSec -= 107;
    frames(*world, 1);
  }
};

TEST_F(BattleTest, TheRoomTakesTheFirstBotsThenThePlayerInTheBattlePark) {
  std::vector<std::string> lines;
  // The number of bots is drawn inside enter(), and this test reads it from the log. The handler
  // holds a reference to the local lines, so it is removed as soon as enter() returns.
  int h = eng::Log::addHandler([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
  BattleManager* bm = enter();
  eng::Log::removeHandler(h);
  ASSERT_NE(bm, nullptr);
  DB& db = DB::instance();
  EXPECT_EQ(db.ParkID, 2);
  EXPECT_EQ(db.gameMode, DB::GameMode::BATTLE);
  ASSERT_TRUE(std::find(lines.begin(), lines.end(), "JOINROOM - PLAYER COUNT : 0") != lines.end());
  auto numYet = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("numYet: ", 0) == 0; });
  ASSERT_NE(numYet, lines.end());
  // Skips the eight characters of "numYet: " and reads the number behind them.
  const size_t k = std::stoul(numYet->substr(8));
  EXPECT_LE(k, 8u);
  // k bots came in before the player, so the player sits at index k, in this list as well as in
  // the rows of the UI.
  ASSERT_EQ(db.Skaters.size(), k + 1);
  for (size_t i = 0; i < k; ++i) EXPECT_TRUE(db.Skaters[i]->IsAi);
  Skater* p = db.Skaters.back();
  EXPECT_TRUE(p->IsPlayer());
  EXPECT_EQ(CameraController::instance()->skater, p);
  EXPECT_EQ(CameraController::instance()->WaitSkateUpdate > 0, k > 0);
  // Every entry has its row, the player's after the bots already in.
  for (size_t i = 0; i < k; ++i) EXPECT_EQ(ui()->txNames[i]->text, BattleManager::NameOf(db.Skaters[i])) << i;
  EXPECT_EQ(ui()->txNames[k]->text, BattleManager::NameOf(p));
  EXPECT_EQ(ui()->txScores[k]->text, "-----");
  EXPECT_TRUE(ui()->goMessage->visible);
  EXPECT_EQ(ui()->txMessage->text, BattleManager::NameOf(p) + " is come in.");
  // Bots come in one at a time after the waits until the room is full.
  seconds(*world, 10.1);
  // The first entry wait is 10 s, so 10.1 s brings one bot: the k from the start, the player and
  // this one.
  EXPECT_EQ(db.Skaters.size(), std::min<size_t>(k + 2, 10));
  EXPECT_EQ(ui()->txMessage->text, BattleManager::NameOf(db.Skaters.back()) + " is come in.");
  // The message stays for about three seconds. The next wait is at least 5 s, so no further entry
  // can put up a new one before this check.
  seconds(*world, 3.05);
  EXPECT_FALSE(ui()->goMessage->visible);
  // Battle bots take the stock identities in order.
  std::vector<std::string> names;
  for (Skater* s : db.Skaters)
    if (s->IsAi) names.push_back(s->UserName);
  // The player was left out of names, so i counts bots alone and can index BotStock from its
  // start.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], db.BotStock[i]->UserName);
}

TEST_F(BattleTest, EntryListThenStartAfterAFewSecondsOrATap) {
  BattleManager* bm = enter();
  fillAndList(bm);
  EXPECT_TRUE(ui()->IsShowEntryList());
  // The leave button and the ranking give way to the entry list; the ranking returns once the
  // battle starts.
  EXPECT_FALSE(ui()->btnLeave->visible);
  EXPECT_FALSE(ui()->goRankList->visible);
  EXPECT_EQ(CameraController::instance()->mode, CameraController::BATTLEPAUSE);
  DB& db = DB::instance();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ui()->txEntryNames[i]->text, BattleManager::NameOf(db.Skaters[i]));
    EXPECT_EQ(ui()->txEntryClass[i]->text, "class - " + db.Skaters[i]->UserClass);
    // The line-up in join order.
    EXPECT_NEAR(glm::distance(db.Skaters[i]->transform().position(), bm->posResultByRank[i]), 0, 0.5f) << i;
  }
  // A fresh store holds ten -1 entries, which sum to 100, so b = 10 and the three places pay 30,
  // 20 and 10.
  EXPECT_EQ(ui()->txAchieves[0]->text, "30EX");
  EXPECT_EQ(ui()->txAchieves[2]->text, "10EX");
  // Faces: the default picture for the default wear, a portrait of its own otherwise.
  for (int i = 0; i < 10; ++i) {
    const bool def = db.Skaters[i]->UserWear == "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0";
    EXPECT_EQ(ui()->imgEntryFaces[i]->texture == nullptr, def) << i;
  }
  EXPECT_FALSE(bm->IsStarted());
  // The press starts the battle inside the call; the checks after it run without a frame in
  // between.
  ASSERT_TRUE(eng::UI::press("btnEntryStart"));
  EXPECT_TRUE(bm->IsStarted());
  EXPECT_FALSE(ui()->IsShowEntryList());
  EXPECT_TRUE(ui()->goRankList->visible);
  EXPECT_EQ(CameraController::instance()->mode, CameraController::SKATE);
  EXPECT_TRUE(bm->timeManager->onTime);
}

TEST_F(BattleTest, RankingByScoreWithTiesInEntryOrderAndThePlayerInCyan) {
  BattleManager* bm = enter();
  fillAndList(bm);
  auto& sk = DB::instance().Skaters;
  std::vector<float> scores = {10, 50, 50, 0, 7.5f, 8.5f, 1, 2, 3, 4};
  for (size_t i = 0; i < sk.size(); ++i) sk[i]->score->TotalScoreBattle = scores[i];
  bm->ReList();
  const std::vector<int> order = bm->GetRankOrder();
  // GetRankOrder returns indexes into DB.Skaters, best first. The tie at 50 keeps the join order,
  // 1 before 2. Index 5 with 8.5 comes ahead of index 4 with 7.5 although both show as 8, so the
  // order has to come from the scores and not from the shown texts.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 5, 4, 9, 8, 7, 6, 3}));
  EXPECT_EQ(ui()->txNames[0]->text, BattleManager::NameOf(sk[1]));
  EXPECT_EQ(ui()->txNames[1]->text, BattleManager::NameOf(sk[2]));
  EXPECT_EQ(ui()->txScores[3]->text, "8");  // 8.5 halves to even
  EXPECT_EQ(ui()->txScores[4]->text, "8");  // 7.5 halves to even
  const int pi = static_cast<int>(std::find(sk.begin(), sk.end(), player()) - sk.begin());
  // Places in order count from 0, rankMine counts from 1.
  const int rank = static_cast<int>(std::find(order.begin(), order.end(), pi) - order.begin()) + 1;
  EXPECT_EQ(bm->rankMine, rank);
  for (int r = 0; r < 10; ++r) {
    const bool cyan = r == rank - 1;
    EXPECT_EQ(ui()->txNames[r]->textColor.r, cyan ? 0.0f : 1.0f) << r;
  }
  // txmRank may be null; where it exists, its text is the same one-based rank as rankMine.
  EXPECT_EQ(player()->txmRank ? player()->txmRank->text : std::to_string(rank), std::to_string(rank));
}

TEST_F(BattleTest, AnEleventhEntryChangesNothing) {
  BattleManager* bm = enter();
  fillAndList(bm);
  auto& sk = DB::instance().Skaters;
  // Listing the first skater twice brings the count to eleven without building another one.
  sk.push_back(sk.front());  // more than ten in the list
  const std::string row = ui()->txNames[0]->text, mes = ui()->txMessage->text;
  bm->Entry(0, "Intruder");
  EXPECT_EQ(ui()->txNames[0]->text, row);
  EXPECT_EQ(ui()->txMessage->text, mes);
  // Takes the double entry out again, so teardown does not meet the same skater twice.
  sk.pop_back();
}

TEST_F(BattleTest, ResetListBySkatersFillsOnlyTheSkatersPresent) {
  BattleManager* bm = enter();
  // The draw may have brought in fewer or more than four skaters, so the first loop fills the list
  // up and the second cuts it down to exactly four.
  auto& sk = DB::instance().Skaters;
  while (sk.size() < 4) bm->progressManager->PutBot();
  while (sk.size() > 4) {
    eng::GameObject::destroy(sk.front()->gameObject());
    sk.erase(sk.begin());
  }
  ui()->ResetListBySkaters();
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(ui()->txRanks[r]->text, std::to_string(r + 1));
    // Rows follow the list order; the names past the last skater, and the scores of all ten rows,
    // read "-----".
    EXPECT_EQ(ui()->txNames[r]->text, r < 4 ? BattleManager::NameOf(sk[r]) : "-----") << r;
    EXPECT_EQ(ui()->txScores[r]->text, "-----");
  }
}

TEST_F(BattleTest, SecondPlaceWithTheBestClassGets38ExAndACyanRow) {
  // Ten first places sum to 10, so b = 19 and second place pays 2 x 19 = 38 EX.
  DB::instance().CurrentRankHistory = "1,1,1,1,1,1,1,1,1,1";
  BattleManager* bm = enter();
  fillAndList(bm);
  ASSERT_TRUE(eng::UI::press("btnEntryStart"));
  auto& sk = DB::instance().Skaters;
  std::vector<float> scores(10, 1);
  const size_t pi = std::find(sk.begin(), sk.end(), player()) - sk.begin();
  scores[pi] = 500;
  // The next skater in the list beats the player's 500, which makes the player second; % 10 wraps
  // round when the player is the last of the ten.
  scores[(pi + 1) % 10] = 900;
  const int exBefore = DB::instance().CurrentEx;
  finishWith(bm, scores);
  ASSERT_TRUE(bm->IsEnded());
  EXPECT_EQ(bm->rankMine, 2);
  EXPECT_EQ(bm->AddEx, 38);
  EXPECT_EQ(DB::instance().CurrentEx, exBefore + 38);
  // The new rank goes in at the front and the oldest drops off the end, so the history stays ten
  // long.
  EXPECT_EQ(DB::instance().CurrentRankHistory, "2,1,1,1,1,1,1,1,1,1");
  EXPECT_TRUE(ui()->goRankListR->visible);
  EXPECT_FALSE(ui()->goRankList->visible);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(ui()->txNamesR[r]->textColor.r, r == 1 ? 0.0f : 1.0f) << r;
  EXPECT_EQ(ui()->txNamesR[1]->text, BattleManager::NameOf(player()));
  EXPECT_EQ(ui()->txScoresR[1]->text, "500");
  // The line-up by rank: the winner at the first place.
  EXPECT_NEAR(glm::distance(sk[(pi + 1) % 10]->transform().position(), bm->posResultByRank[0]), 0, 0.5f);
  // Back during the result does nothing.
  pressKey(*world, "Escape");
  EXPECT_FALSE(dialog()->IsDialogActive());
  EXPECT_TRUE(ui()->btnEnd->visible);
  // End: the EX notice, then home.
  ASSERT_TRUE(eng::UI::press("btnEnd"));
  ASSERT_TRUE(dialog()->IsDialogActive());
  EXPECT_EQ(dialog()->txQuestion->text, "Got 38 EX");
  ASSERT_TRUE(eng::UI::press("btnOk"));
  eng::Scenes::applyPending();
  EXPECT_EQ(DB::instance().gameMode, DB::GameMode::MYPARK);
  EXPECT_EQ(eng::Scenes::current(), "SoloPark");
  // The manager goes with its scene, and instance() must not keep pointing at it.
  EXPECT_EQ(BattleManager::instance(), nullptr);
  // The history now sums to 11, and class A still covers that.
  EXPECT_EQ(DB::GetClass(DB::instance().CurrentRankHistory), "A");
}

TEST_F(BattleTest, FourthPlaceGoesIntoTheHistoryWithoutEx) {
  BattleManager* bm = enter();
  fillAndList(bm);
  ASSERT_TRUE(eng::UI::press("btnEntryStart"));
  auto& sk = DB::instance().Skaters;
  const size_t pi = std::find(sk.begin(), sk.end(), player()) - sk.begin();
  std::vector<float> scores(10, 0);
  // Three others get 100, 200 and 300 against the player's 50, and the remaining six stay at 0.
  // That puts the player fourth, one place past the last reward.
  for (int j = 1; j <= 3; ++j) scores[(pi + j) % 10] = 100.0f * j;
  scores[pi] = 50;
  const int exBefore = DB::instance().CurrentEx;
  finishWith(bm, scores);
  EXPECT_EQ(bm->rankMine, 4);
  EXPECT_EQ(bm->AddEx, 0);
  EXPECT_EQ(DB::instance().CurrentEx, exBefore);
  // A battle without a reward still enters the history; the -1 entries stand for battles not yet
  // played.
  EXPECT_EQ(DB::instance().CurrentRankHistory, "4,-1,-1,-1,-1,-1,-1,-1,-1,-1");
  // No EX: the end button goes home at once.
  ASSERT_TRUE(eng::UI::press("btnEnd"));
  EXPECT_FALSE(dialog()->IsDialogActive());
  eng::Scenes::applyPending();
  EXPECT_EQ(DB::instance().gameMode, DB::GameMode::MYPARK);
}

TEST_F(BattleTest, EscapeAndTheMenuButtonPauseEverythingUntilResumed) {
  BattleManager* bm = enter();
  fillAndList(bm);
  ASSERT_TRUE(eng::UI::press("btnEntryStart"));
  // Well past the 3.4 s count-in, so the pause falls into the running battle.
  seconds(*world, 10);
  Skater* p = player();
  // Gives the player speed, so a body that went on moving during the pause would fail the position
  // check.
  p->Rigi->setVelocity({3, 0, 0});
  pressKey(*world, "Escape");
  ASSERT_TRUE(bm->IsPaused());
  EXPECT_TRUE(ui()->IsShowPause());
  EXPECT_TRUE(bm->timeManager->IsPaused());
  EXPECT_FALSE(UIController::instance()->IsSkateShowing());
  const eng::Vec3 pos = p->transform().position();
  const int last = bm->timeManager->LastSec;
  const double elapsed = bm->timeManager->nowSec;
  seconds(*world, 5);
  EXPECT_EQ(p->transform().position(), pos);  // the skaters stand still
  EXPECT_EQ(bm->timeManager->LastSec, last);
  pressKey(*world, "Escape");
  EXPECT_FALSE(bm->IsPaused());
  EXPECT_FALSE(ui()->IsShowPause());
  EXPECT_TRUE(UIController::instance()->IsSkateShowing());
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  seconds(*world, 1.5);
  // 1.5 s is 90 frames. The key press that resumes adds two more at most, about 0.03 s, which the
  // tolerance of 0.05 takes in.
  EXPECT_NEAR(bm->timeManager->nowSec, elapsed + 1.5, 0.05);  // the 5 paused seconds do not count
  // The menu button pauses too; "leave" asks first and No keeps the pause.
  ASSERT_TRUE(eng::UI::press("btnMenu"));
  ASSERT_TRUE(bm->IsPaused());
  ASSERT_TRUE(eng::UI::press("btnPauseLeave"));
  ASSERT_TRUE(dialog()->IsDialogActive());
  EXPECT_EQ(dialog()->txQuestion->text, "Leave the battle?");
  ASSERT_TRUE(eng::UI::press("btnNo"));
  EXPECT_TRUE(bm->IsPaused());
  ASSERT_TRUE(eng::UI::press("btnResume"));
  EXPECT_FALSE(bm->IsPaused());
}

TEST_F(BattleTest, LeavingMidBattleRecordsNoRankAndNoEx) {
  BattleManager* bm = enter();
  fillAndList(bm);
  ASSERT_TRUE(eng::UI::press("btnEntryStart"));
  seconds(*world, 5);
  const int ex = DB::instance().CurrentEx;
  ASSERT_TRUE(eng::UI::press("btnMenu"));
  ASSERT_TRUE(eng::UI::press("btnPauseLeave"));
  ASSERT_TRUE(eng::UI::press("btnYes"));
  eng::Scenes::applyPending();
  frames(*world, 1);
  // The battle was left from its pause, so the time scale has to be back at 1 or the park would
  // stand still.
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(DB::instance().gameMode, DB::GameMode::MYPARK);
  // Unlike a fourth place, leaving puts no entry into the history.
  EXPECT_EQ(DB::instance().CurrentRankHistory, "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
  EXPECT_EQ(DB::instance().CurrentEx, ex);
}

TEST_F(BattleTest, LeaveButtonBeforeTheBattleAsksAndGoesHome) {
  enter();
  ASSERT_TRUE(ui()->btnLeave->visible);
  // Before the battle starts Escape asks about leaving straight away; during the battle the same
  // key pauses instead.
  pressKey(*world, "Escape");
  ASSERT_TRUE(dialog()->IsDialogActive());
  EXPECT_EQ(dialog()->txQuestion->text, "Leave the battle?");
  ASSERT_TRUE(eng::UI::press("btnYes"));
  eng::Scenes::applyPending();
  EXPECT_EQ(DB::instance().gameMode, DB::GameMode::MYPARK);
  EXPECT_EQ(eng::Scenes::current(), "SoloPark");
}

TEST_F(BattleTest, GoOtherParkTwoEntersABattle) {
  eng::Scenes::load("SoloPark");
  eng::Scenes::applyPending();
  frames(*world, 2);
  ASSERT_NE(UIController::instance(), nullptr);
  // Park 2 is the battle park. The test sets no mode itself, so the switch to BATTLE has to come
  // out of this call and the scene it loads.
  UIController::instance()->GoOtherPark(2);
  eng::Scenes::applyPending();
  frames(*world, 2);
  EXPECT_EQ(DB::instance().gameMode, DB::GameMode::BATTLE);
  EXPECT_EQ(DB::instance().ParkID, 2);
  ASSERT_NE(BattleManager::instance(), nullptr);
  EXPECT_NE(player(), nullptr);
}

}  // namespace
