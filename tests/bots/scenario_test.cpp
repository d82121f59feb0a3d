// The park scene with bots on: three bots ride the generated park for 30 s of game time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "data/DB.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "scene/GameScenes.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"
#include "startup/HostBridge.h"

namespace {

// Measurements gathered over one ride. The minimum starts very high and the maximum at 0, so the
// first samples replace them.
struct Ride {
  std::vector<eng::Vec3> end;  // each bot's last position
  int jumps = 0;               // steps entering OLLIE, all bots
  int grindSteps = 0;
  float minY = 1e9f, maxAbsXZ = 0;
  float travelled[3] = {0, 0, 0};
  size_t skaters = 0;
};

// Plays one ride from a clean start and returns its measurements. Data folder, prefs, DB, input,
// UI and clock are process-wide, so they are set up afresh here and put back at the end; otherwise
// a second ride with the same seed could differ, and later tests would inherit the state.
Ride ride(uint64_t seed) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / ("jib_bots_scene_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  eng::Log::setEcho(false);
  eng::Files::setDataDir(dir.string());
  eng::Random::seed(seed);
  eng::Prefs::open();
  eng::Prefs::deleteAll();
  DB::resetInstance();
  eng::Input::reset();
  eng::UI::reset();
  Ride r;
  {
    // The world lives in this inner block, so it is destroyed before the DB and UI are reset
    // below.
    auto world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    eng::Clock::useGameTime(*eng::Clock::parseDate("03/15/2024 12:00:00"));
    registerGameScenes();
    DB::instance().IsBot = true;
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
    // One frame runs before the skater list is read, and the bots found then are followed for the
    // whole ride.
    world->frame(1 / 60.f);
    auto& list = DB::instance().Skaters;
    r.skaters = list.size();
    std::vector<Skater*> bots;
    for (Skater* s : list)
      if (s && s->IsAi) bots.push_back(s);
    std::vector<int> prev(bots.size(), -1);
    std::vector<eng::Vec3> last(bots.size());
    for (size_t i = 0; i < bots.size(); ++i) last[i] = bots[i]->transform().position();
    for (int f = 0; f < 30 * 60; ++f) {
      eng::Input::beginFrame();
      world->frame(1 / 60.f);
      for (size_t i = 0; i < bots.size(); ++i) {
        Skater* s = bots[i];
        int st = s->State();
        // Counts the change into OLLIE, not the steps spent in it, so a jump lasting 40 steps adds
        // 1. The grind count below does add every step.
        if (st == SkaterState::OLLIE && prev[i] != SkaterState::OLLIE) ++r.jumps;
        if (s->grind && s->grind->grindType != SkaterGrind::NONE) ++r.grindSteps;
        prev[i] = st;
        eng::Vec3 p = s->transform().position();
        // 180 steps at 60 per second skip the first 3 seconds.
        if (f > 180) r.minY = std::min(r.minY, p.y);  // after the drop in
        r.maxAbsXZ = std::max({r.maxAbsXZ, std::fabs(p.x), std::fabs(p.z)});
        // Sums the path step by step, so a bot that circles back to its start still counts as
        // having ridden.
        if (i < 3) r.travelled[i] += glm::length(p - last[i]);
        last[i] = p;
      }
    }
    for (Skater* s : bots) r.end.push_back(s->transform().position());
    eng::Scenes::clearRegistry();
  }
  Host::setHost(nullptr);
  DB::resetInstance();
  eng::UI::reset();
  eng::Prefs::close();
  eng::Clock::useRealTime();
  eng::Files::setDataDir("");
  fs::remove_all(dir);
  return r;
}

}  // namespace

TEST(BotScenario, ThreeBotsRideTheParkAndStayInIt) {
  Ride a = ride(3);
  ASSERT_EQ(a.skaters, 4u);
  ASSERT_EQ(a.end.size(), 3u);
  EXPECT_GT(a.jumps, 0);
  EXPECT_GT(a.minY, -1.f);        // nobody fell through the floor
  // The centre is at 0, so a floor 600 wide ends at 300 on each side.
  EXPECT_LT(a.maxAbsXZ, 300.f);   // the floor is 600 wide
  for (float d : a.travelled) EXPECT_GT(d, 30.f);  // every bot rides
  std::printf("jumps %d, grind steps %d, travelled %.0f %.0f %.0f\n", a.jumps, a.grindSteps, a.travelled[0],
              a.travelled[1], a.travelled[2]);

  // The same seed gives the same ride.
  Ride b = ride(3);
  ASSERT_EQ(b.end.size(), 3u);
  // Positions are compared exactly, without a tolerance, so any unseeded randomness or state left
  // over from the first ride would show up here.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a.end[i], b.end[i]) << "bot " << i;
  EXPECT_EQ(a.jumps, b.jumps);
}
