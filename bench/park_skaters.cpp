// The park scene with 1, 4, 10 or 20 skaters (the player and bots) as the headless
// runner plays it. Counters: "rt" is game time over wall time (frames of 1/60 s), and
// "physics_us" the share of one physics step (the step and its trigger reports).
#include <benchmark/benchmark.h>

#include <chrono>

#include "ParkBench.h"
#include "data/DB.h"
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
  ParkBench park("skaters");
  eng::World& world = park.world();
  world.frame(1.f / 60.f);
  ProgressManager* pm = ProgressManager::instance();
  auto& skaters = DB::instance().Skaters;
  while (pm && long(skaters.size()) < state.range(0)) pm->PutBot();
  while (pm && long(skaters.size()) > state.range(0) && skaters.size() > 1) {
    eng::GameObject::destroy(skaters.back()->gameObject());
    skaters.pop_back();
  }
  world.createObject("bench step start", nullptr)->addComponent<StepStart>();
  world.addSystem(std::make_unique<StepEnd>());
  // Settle the bots into their rides first.
  for (int i = 0; i < 120; ++i) world.frame(1.f / 60.f);
  gPhysicsSeconds = 0;
  gSteps = 0;
  const long first = park.frames();
  auto t0 = Clock::now();
  for (auto _ : state) park.frame();
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  state.counters["rt"] = wall > 0 ? (park.frames() - first) / 60.0 / wall : 0;
  state.counters["physics_us"] = gSteps ? 1e6 * gPhysicsSeconds / gSteps : 0;
}
BENCHMARK(BM_ParkSkaters)->Arg(1)->Arg(4)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
// A fixed number of frames, for instruction counts that repeat (under callgrind).
BENCHMARK(BM_ParkSkaters)->Name("BM_ParkSkatersFixed")->Arg(10)->Iterations(600)->Unit(benchmark::kMicrosecond);
