// The park scene with 1, 4, 10 or 20 skaters (the player and bots) as the headless
// runner plays it. Counters: "rt" is game time over wall time (frames of 1/60 s), and
// "physics_us" the share of one physics step (the step and its trigger reports).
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
#include "scene/GameScenes.h"
#include "scene/ProgressManager.h"
#include "skater/Skater.h"

namespace {
using Clock = std::chrono::steady_clock;

// Brackets the physics step: the last behaviour's fixed update marks the start, the
// system after physics the end.
Clock::time_point gStepStart;
double gPhysicsSeconds = 0;
long gSteps = 0;

class StepStart : public eng::Behaviour {
 public:
  void fixedUpdate() override { gStepStart = Clock::now(); }
};
class StepEnd : public eng::WorldSystem {
 public:
  void fixedStep(float) override {
    gPhysicsSeconds += std::chrono::duration<double>(Clock::now() - gStepStart).count();
    ++gSteps;
  }
};
}  // namespace

static void BM_ParkSkaters(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "jib-bench-skaters";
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
    world.frame(1.f / 60.f);
    ProgressManager* pm = ProgressManager::instance();
    while (pm && long(DB::instance().Skaters.size()) < state.range(0)) pm->PutBot();
    while (pm && long(DB::instance().Skaters.size()) > state.range(0) && DB::instance().Skaters.size() > 1) {
      eng::GameObject::destroy(DB::instance().Skaters.back()->gameObject());
      DB::instance().Skaters.pop_back();
    }
    world.createObject("bench step start", nullptr)->addComponent<StepStart>();
    world.addSystem(std::make_unique<StepEnd>());
    // Settle the bots into their rides first.
    for (int i = 0; i < 120; ++i) world.frame(1.f / 60.f);
    gPhysicsSeconds = 0;
    gSteps = 0;
    long frame = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
      eng::Input::beginFrame();
      long t = frame++ % 180;
      eng::Input::setAxis("Vertical", t < 120 ? 1.f : 0.f);
      eng::Input::setButton("Jump", t >= 120 && t < 130);
      world.frame(1.f / 60.f);
    }
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["rt"] = wall > 0 ? frame / 60.0 / wall : 0;
    state.counters["physics_us"] = gSteps ? 1e6 * gPhysicsSeconds / gSteps : 0;
    eng::Prefs::close();
  }
  eng::Files::setDataDir("");
  fs::remove_all(dir);
}
BENCHMARK(BM_ParkSkaters)->Arg(1)->Arg(4)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
// A fixed number of frames, for instruction counts that repeat (under callgrind).
BENCHMARK(BM_ParkSkaters)->Name("BM_ParkSkatersFixed")->Arg(10)->Iterations(600)->Unit(benchmark::kMicrosecond);
