// One frame of the park scene as the headless runner plays it: the generated park,
// the player's skater pushing and jumping, every system of the loop.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/world.h"
#include "scene/GameScenes.h"

static void BM_ParkSceneFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "jib-bench-frame";
  fs::remove_all(dir);
  eng::Log::setEcho(false);
  eng::Files::setDataDir(dir.string());
  eng::Random::seed(1);
  eng::App::setHeadless(true);
  {
    eng::World world;
    eng::installStandardSystems(world);
    eng::Clock::useGameTime(1548979200000LL);
    eng::Prefs::open();
    registerGameScenes();
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
    long frame = 0;
    for (auto _ : state) {
      eng::Input::beginFrame();
      // Push for two seconds, then hold and release the jump: a ride that never stops.
      long t = frame++ % 180;
      eng::Input::setAxis("Vertical", t < 120 ? 1.f : 0.f);
      eng::Input::setButton("Jump", t >= 120 && t < 130);
      world.frame(1.f / 60.f);
    }
    eng::Prefs::close();
  }
  eng::Files::setDataDir("");
  fs::remove_all(dir);
}
BENCHMARK(BM_ParkSceneFrame)->Unit(benchmark::kMicrosecond);
