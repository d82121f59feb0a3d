// A scripted ride in the real park scene: a fresh data folder, the generated park, the
// player pushed forward by the stick as an input script would. The player starts at
// (120, 0, 0) facing the park and rides into the east block's side objects; in the parks
// of these seeds a straight push carries it up a ramp and off its lip, and it must come
// down onto the board, not on its back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/DB.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "park/JibList.h"
#include "park/ParkEditor.h"
#include "scene/GameScenes.h"
#include "skater/Skater.h"
#include "skater/SkaterState.h"

namespace {

using St = SkaterState::State;

// One line of an input script: at game second `t`, stick (x, y) or the jump button.
struct ScriptLine {
  double t;
  const char* command;  // "stick" or "jump"
  float x = 0, y = 0;   // stick values; for "jump" x != 0 means down
};

struct SceneRide : ::testing::Test {
  std::string dir;
  std::unique_ptr<eng::World> world;

  void SetUp() override {
    eng::Log::setEcho(false);
    dir = (std::filesystem::temp_directory_path() / ("jib-park-scene-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::Files::setDataDir(dir);
    eng::Prefs::open();
    eng::Prefs::deleteAll();
    DB::resetInstance();
    eng::Input::reset();
    eng::UI::reset();
    eng::App::setHeadless(true);
    eng::App::setScreenSize(1920, 1080);
    eng::Clock::useGameTime(*eng::Clock::parseDate("03/15/2024 12:00:00"));
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    registerGameScenes();
  }
  void TearDown() override {
    world.reset();
    eng::UI::reset();
    eng::Scenes::clearRegistry();
    DB::resetInstance();
    eng::Prefs::close();
    eng::Input::reset();
    eng::Clock::useRealTime();
    eng::Files::setDataDir("");
    std::filesystem::remove_all(dir);
  }

  struct Sample {
    double t;
    St state;
    eng::Vec3 pos;
    float clearance;  // height above the first solid surface below, not the skater's own
  };

  static float clearanceBelow(Skater* s) {
    eng::Vec3 p = s->transform().position();
    for (const auto& h : eng::Physics::get().raycastAll(p + eng::Vec3{0, 0.5f, 0}, {0, -1, 0}, 50)) {
      if (!h.collider || h.collider->isTrigger()) continue;
      bool own = false;
      for (eng::Transform* t = h.transform(); t; t = t->parent()) own |= t == &s->transform();
      if (own || h.tag() == "Skater") continue;
      return p.y - h.point.y;
    }
    return 99;
  }

  // Runs the scene for `seconds` at 60 frames a second, applying the script like the
  // headless runner does, and samples the player after every frame.
  std::vector<Sample> ride(const std::vector<ScriptLine>& script, double seconds) {
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
    std::vector<Sample> out;
    size_t next = 0;
    const long total = static_cast<long>(seconds * 60);
    for (long f = 0; f < total; ++f) {
      double t = f / 60.0;
      eng::Input::beginFrame();
      while (next < script.size() && script[next].t <= t + 1e-9) {
        const ScriptLine& l = script[next++];
        if (std::string(l.command) == "stick") {
          eng::Input::setAxis("Horizontal", l.x);
          eng::Input::setAxis("Vertical", l.y);
        } else {
          eng::Input::setButton("Jump", l.x != 0);
        }
      }
      world->frame(1.0f / 60);
      if (DB::instance().Skaters.empty() || !DB::instance().Skaters[0]) continue;
      Skater* s = DB::instance().Skaters[0];
      out.push_back({t, s->skst ? s->skst->state : St::DEFAULT, s->transform().position(), clearanceBelow(s)});
    }
    return out;
  }
};

}  // namespace

TEST_F(SceneRide, PushingIntoTheGeneratedParkAirsOffARampAndLands) {
  for (uint64_t seed : {5u, 23u}) {
    SCOPED_TRACE(seed);
    if (seed != 5u) {
      // A new run on a fresh data folder, so the park is generated again.
      TearDown();
      SetUp();
    }
    eng::Random::seed(seed);
    auto samples = ride({{0, "stick", 0, 1}}, 14);
    ASSERT_FALSE(samples.empty());
    ASSERT_TRUE(eng::Files::exists(DB::instance().GetParkJsonPath()));  // the generated park was saved
    ASSERT_TRUE(ParkEditor::instance());
    EXPECT_GT(ParkEditor::instance()->jibList->GetJibsCount(), 30);

    // The flights: runs of AIR / OLLIE. Take the first that rises 0.4 m clear of what is
    // below it, then the state it comes down in.
    int airStart = -1, landed = -1;
    float clear = 0;
    for (size_t k = 0; k < samples.size() && landed < 0; ++k) {
      bool flying = samples[k].state == St::AIR || samples[k].state == St::OLLIE;
      if (!flying) continue;
      size_t e = k;
      float c = 0;
      while (e < samples.size() && (samples[e].state == St::AIR || samples[e].state == St::OLLIE)) {
        c = std::max(c, samples[e].clearance);
        ++e;
      }
      if (c >= 0.4f) {
        airStart = static_cast<int>(k);
        clear = c;
        if (e < samples.size()) landed = static_cast<int>(e);
      }
      k = e;
    }
    ASSERT_GE(airStart, 0) << "never flew off a ramp";
    ASSERT_GE(landed, 0) << "took off at t " << samples[airStart].t << " and never came down";
    if (std::getenv("PARK_DEBUG"))
      std::printf("seed %d air t %.2f y %.2f x %.2f clear %.2f down t %.2f y %.2f state %s\n", int(seed),
                  samples[airStart].t, samples[airStart].pos.y, samples[airStart].pos.x, clear, samples[landed].t,
                  samples[landed].pos.y, SkaterState::Name(samples[landed].state));
    EXPECT_GT(samples[airStart].pos.y, 0.5f) << "took off from the floor, not from a ramp";
    // It comes down on the board: a landing, or straight back to riding.
    St down = samples[landed].state;
    EXPECT_TRUE(down == St::RANDING || down == St::PUSH || down == St::IDLE || down == St::GRIND)
        << SkaterState::Name(down);
    // After the landing it keeps riding on the board for a while.
    for (size_t k = landed; k < samples.size() && k < static_cast<size_t>(landed) + 30; ++k)
      EXPECT_NE(samples[k].state, St::FALLOVER) << "t " << samples[k].t;
    // It rode in from the east towards the park.
    EXPECT_LT(samples[airStart].pos.x, 118.0f);
  }
}
