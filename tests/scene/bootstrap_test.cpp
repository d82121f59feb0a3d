/*
 * Loads the title and the solo park through the scene registry and checks what the first frames
 * leave behind: player, bots, camera, HUD, sound and the error latch. Each test gets a fresh store
 * and world; buildPark makes the scene and frames() then steps it, so switches such as DELETEDATA
 * or gameMode have to be set before that first step. The parts meet in DB, whose skater list and
 * mode flags outlast a scene, and in the log, which the fixture records from SetUp to TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "scene/GameScenes.h"
#include "scene/ProgressManager.h"
#include "skater/Skater.h"
#include "skater/SkaterState.h"
#include "sound/GameSound.h"
#include "startup/HostBridge.h"
#include "tests/support/ScratchData.h"
#include "ui/UIController.h"
#include "ui/UISkate.h"

namespace {

struct BootstrapTest : ::testing::Test {
  std::unique_ptr<eng::World> world;
  std::vector<std::string> lines;
  int handler = -1;

  void SetUp() override {
    eng::Log::setEcho(false);
    testsupport::freshStore(testsupport::emptiedProcessScratchDir("jib_scene_test_"));
    eng::Input::reset();
    eng::UI::reset();
    world = testsupport::standardWorld();
    handler = eng::Log::addHandler([this](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    registerGameScenes();
  }
  void TearDown() override {
    // The handler writes into this fixture, so it comes off before the world is torn down.
    eng::Log::removeHandler(handler);
    world.reset();
    eng::UI::reset();
    eng::Scenes::clearRegistry();
    Host::setHost(nullptr);
    DB::resetInstance();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      eng::Input::beginFrame();
      world->frame(1.0f / 60);
    }
  }
  // Builds the park scene without running its first frame, so a test can set switches.
  ProgressManager* buildPark() {
    // A second call replaces the park, and the manager returned earlier dies with its scene.
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
    return ProgressManager::instance();
  }
  bool logged(const std::string& l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
};

TEST_F(BootstrapTest, ScenesAreRegisteredByNameAndIndex) {
  EXPECT_TRUE(eng::Scenes::has("Splash"));
  EXPECT_TRUE(eng::Scenes::has("SoloPark"));
  eng::Scenes::load(0);
  eng::Scenes::applyPending();
  EXPECT_EQ(eng::Scenes::current(), "Splash");
  eng::Scenes::load(1);
  eng::Scenes::applyPending();
  EXPECT_EQ(eng::Scenes::current(), "SoloPark");
  EXPECT_NE(Host::host(), nullptr);  // the desktop host stands in for the phone's
}

TEST_F(BootstrapTest, OwnParkStartsWithThePlayerAtItsSpawn) {
  DB& db = DB::instance();
  // A leftover value on purpose: the solo park has to set it back to 0.
  db.ParkID = 1;
  db.Skaters.push_back(nullptr);  // a stale list from an earlier scene
  ProgressManager* pm = buildPark();
  ASSERT_NE(pm, nullptr);
  frames(1);

  // Bots are on by default: the player first, then three bots in entry order.
  ASSERT_TRUE(db.IsBot);
  // The player and three bots. The null pushed above must be gone, or there would be five.
  ASSERT_EQ(db.Skaters.size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(db.Skaters[i] && db.Skaters[i]->IsAi) << i;
  Skater* s = db.Skaters[0];
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pm->skater, s);
  EXPECT_EQ(db.ParkID, 0);
  EXPECT_NEAR(s->transform().position().x, 120, 0.5f);
  EXPECT_NEAR(s->transform().position().z, 0, 0.5f);
  // Turned toward the park, so the first push leads into it.
  EXPECT_NEAR(s->yy, 270, 1);
  EXPECT_LT(s->transform().forward().x, -0.99f);
  EXPECT_FALSE(s->IsOtherPeer);
  EXPECT_FALSE(s->IsAi);

  EXPECT_NE(eng::GameObject::findWithTag("Ground"), nullptr);
  eng::GameObject* attach = eng::GameObject::find("Attach");
  ASSERT_NE(attach, nullptr);
  EXPECT_NE(attach->getComponent<GameSound>(), nullptr);
  // The skater uses the sound component on "Attach" and not one of its own.
  EXPECT_EQ(s->sound, attach->getComponent<GameSound>());

  ASSERT_NE(CameraController::instance(), nullptr);
  EXPECT_EQ(CameraController::instance()->skater, s);
  EXPECT_EQ(CameraController::instance()->gameObject()->tag, "MainCamera");
  ASSERT_NE(UIController::instance(), nullptr);
  EXPECT_EQ(UIController::instance()->skater, s);
  EXPECT_TRUE(UIController::instance()->IsSkateShowing());
  ASSERT_NE(s->skeui, nullptr);
  EXPECT_EQ(s->skeui->skater, s);
  EXPECT_FALSE(pm->isReported) << pm->reportText;
}

TEST_F(BootstrapTest, TheHudDrivesThePlayerInThePark) {
  buildPark();
  frames(30);
  Skater* s = DB::instance().Skaters.at(0);
  eng::Input::setAxis("Vertical", 1);
  frames(5);
  EXPECT_EQ(s->VecPush, eng::Vec2(0, 1));
  eng::Input::setAxis("Vertical", 0);
  // Letting go has to reach the player within a single frame, or the push would go on without
  // input.
  frames(1);
  EXPECT_EQ(s->VecPush, eng::Vec2(0));
}

TEST_F(BootstrapTest, TheCameraStaysBehindTheRiderThroughAPushAndAJump) {
  eng::Random::seed(1);  // the same generated park every run: open floor ahead of the spawn
  buildPark();
  frames(2);
  Skater* s = DB::instance().Skaters.at(0);
  eng::Transform& cam = CameraController::instance()->transform();
  bool jumped = false, landed = false;
  int checked = 0;
  auto check = [&] {
    const eng::Vec3 c = s->GetCenterOfBodyPosition();
    // Points from the camera to the rider, so its y is negative while the camera is higher; the
    // height checks turn the sign round.
    const eng::Vec3 toRider = c - cam.position();
    const float flat = glm::length(eng::Vec3{toRider.x, 0, toRider.z});
    EXPECT_GT(flat, 4.4f);
    EXPECT_LT(flat, 5.6f);
    // Above the rider's body (the camera follows before the step moves the rider, so a
    // fast drop shows as a little less).
    EXPECT_GT(-toRider.y, 1.0f);
    EXPECT_LT(-toRider.y, 3.3f);
    // 0.9 is the cosine of about 26 degrees.
    EXPECT_GT(glm::dot(cam.forward(), glm::normalize(toRider)), 0.9f);  // the rider near the middle
    const eng::Vec3 v = s->Rigi->velocity();
    const eng::Vec3 h{v.x, 0, v.z};
    // At low speed the direction of travel says little, so this waits for more than 2; 0.6 allows
    // about 53 degrees between travel and view.
    if (glm::length(h) > 2) { EXPECT_GT(glm::dot(glm::normalize(h), toRider / glm::length(toRider)), 0.6f); }  // behind
    const auto st = s->skst->state;
    jumped |= st == SkaterState::OLLIE;
    // A landing counts only after an ollie has been seen, so an earlier RANDING cannot satisfy the
    // test.
    landed |= jumped && st == SkaterState::RANDING;
    ++checked;
  };
  eng::Input::setAxis("Vertical", 1);
  for (int i = 0; i < 150; ++i) {
    frames(1);
    // The first 31 frames go unchecked, which leaves 119 checks here. With the 150 after the jump
    // that makes 269, above the 250 asked for at the end.
    if (i > 30) check();
  }
  eng::Input::setAxis("Vertical", 0);
  // Written out because frames() calls beginFrame itself and leaves no room to set the button
  // after it. The button is held for 1 + 18 = 19 frames, about 0.3 s, before it is released.
  eng::Input::beginFrame();
  eng::Input::setButton("Jump", true);
  world->frame(1.0f / 60);
  frames(18);
  eng::Input::beginFrame();
  eng::Input::setButton("Jump", false);
  world->frame(1.0f / 60);
  for (int i = 0; i < 150; ++i) {
    frames(1);
    check();
  }
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(landed);
  EXPECT_GT(checked, 250);
}

TEST_F(BootstrapTest, StartButtonOfTheTitleLeadsIntoThePark) {
  eng::Scenes::load(0);
  // Stepping the world carries out the pending load by itself, without applyPending.
  frames(2);
  ASSERT_EQ(eng::Scenes::current(), "Splash");
  EXPECT_EQ(ProgressManager::instance(), nullptr);
  ASSERT_TRUE(eng::UI::press("btnStart"));
  frames(2);
  EXPECT_EQ(eng::Scenes::current(), "SoloPark");
  EXPECT_EQ(eng::UI::find("btnStart"), nullptr);  // the title's widgets went with it
  ASSERT_FALSE(DB::instance().Skaters.empty());
  EXPECT_TRUE(DB::instance().Skaters[0]->IsPlayer());
  EXPECT_NE(eng::UI::find("btnOllie"), nullptr);
  EXPECT_TRUE(logged("HOST: ShowStartVideo"));
  EXPECT_TRUE(logged("HOST: ShowStart"));
}

TEST_F(BootstrapTest, VisitedParkIsAlsoParkZero) {
  struct Case { DB::GameMode mode; bool bots; int parkId; size_t skaters; };
  // Three bots join the player when IsBot is on, none when it is off. The second round also shows
  // that the list starts over, as four skaters drop to one.
  const Case cases[] = {{DB::GameMode::OTHERPARK, true, 0, 4},
                        {DB::GameMode::OTHERPARK, false, 0, 1},
                        {DB::GameMode::MYPARK, false, 0, 1}};
  for (const Case& c : cases) {
    DB::instance().gameMode = c.mode;
    DB::instance().IsBot = c.bots;
    buildPark();
    frames(1);
    EXPECT_EQ(DB::instance().ParkID, c.parkId);
    EXPECT_EQ(DB::instance().Skaters.size(), c.skaters);
  }
}

TEST_F(BootstrapTest, DeleteDataWipesTheStoreAndStartsNothing) {
  eng::Prefs::setString("Language", "ja");
  eng::Prefs::setInt("music", 1);
  // Flushed first, so the wipe has to deal with values already written out.
  eng::Prefs::flush();
  ProgressManager* pm = buildPark();
  // Has to be set between the build and the first frame, which is where the switch takes effect.
  pm->DELETEDATA = true;
  frames(1);
  EXPECT_TRUE(logged("DELETE DATE"));
  EXPECT_FALSE(eng::Prefs::has("Language"));
  EXPECT_FALSE(eng::Prefs::has("music"));
  EXPECT_EQ(pm->skater, nullptr);
  EXPECT_EQ(CameraController::instance()->skater, nullptr);
}

TEST_F(BootstrapTest, OnlyTheFirstErrorOfTheSceneIsLatched) {
  ProgressManager* pm = buildPark();
  frames(1);
  ASSERT_FALSE(pm->isReported) << pm->reportText;
  eng::Log::warning("just a warning");
  EXPECT_FALSE(pm->isReported);
  eng::Log::error("first fault");
  EXPECT_TRUE(pm->isReported);
  // The latch keeps the message, a fixed separator and the stack trace, which is empty here.
  EXPECT_EQ(pm->reportText, "first fault ------------- STACKTRACE: ");
  eng::Log::error("second fault");
  EXPECT_EQ(pm->reportText, "first fault ------------- STACKTRACE: ");

  // A new scene starts a new latch; the old handler is gone with its scene.
  ProgressManager* next = buildPark();
  frames(1);
  EXPECT_FALSE(next->isReported);
}

}  // namespace
