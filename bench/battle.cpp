// A whole headless battle: the room filling up, the entry list, the 100 seconds with
// ten skaters in the battle park and the result, with the same seeded bots each time.
// Prints how many times faster than real time the battle runs (the 100 seconds alone,
// and the whole run from the scene load), as the counters "x_battle" and "x_whole".
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "data/DB.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/world.h"
#include "scene/BattleManager.h"
#include "scene/GameScenes.h"
#include "scene/TimeManager.h"

namespace {
using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

static void BM_HeadlessBattle(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("jib-bench-battle-" + std::to_string(::getpid()));
  eng::Log::setEcho(false);
  eng::App::setHeadless(true);
  eng::App::setScreenSize(1920, 1080);
  double battleGame = 0, battleWall = 0, wholeGame = 0, wholeWall = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    eng::Files::setDataDir(dir.string());
    eng::Random::seed(7);
    DB::resetInstance();
    eng::World world;
    eng::installStandardSystems(world);
    eng::Clock::useGameTime(1798142400000LL);
    eng::Prefs::open();
    registerGameScenes();
    const auto t0 = Clock::now();
    eng::Scenes::load("Battle");
    eng::Scenes::applyPending();
    long frames = 0;
    bool inBattle = false;
    Clock::time_point tb;
    long fb = 0;
    // At most 15 game minutes: a battle that never ends shows as a slow one.
    while (frames < 60 * 900) {
      eng::Input::beginFrame();
      world.frame(1.f / 60.f);
      ++frames;
      BattleManager* bm = BattleManager::instance();
      if (!bm) break;
      if (!inBattle && bm->IsStarted()) {
        inBattle = true;
        tb = Clock::now();
        fb = frames;
      }
      if (bm->IsEnded()) break;
    }
    if (inBattle) {
      battleWall += since(tb);
      battleGame += (frames - fb) / 60.0;
    }
    wholeWall += since(t0);
    wholeGame += frames / 60.0;
    eng::Prefs::close();
    eng::Scenes::clearRegistry();
  }
  state.counters["x_battle"] = battleWall > 0 ? battleGame / battleWall : 0;
  state.counters["x_whole"] = wholeWall > 0 ? wholeGame / wholeWall : 0;
  state.counters["battle_wall_s"] = battleWall / double(state.iterations());
  state.counters["game_s"] = wholeGame / double(state.iterations());
  eng::Files::setDataDir("");
  fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessBattle)->Unit(benchmark::kSecond)->Iterations(2);
