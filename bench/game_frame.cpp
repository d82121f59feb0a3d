// One frame of the park scene as the headless runner plays it: the generated park,
// the player's skater pushing and jumping, every system of the loop.
#include <benchmark/benchmark.h>

#include "ParkBench.h"

static void BM_ParkSceneFrame(benchmark::State& state) {
  ParkBench park("frame");
  for (auto _ : state) park.frame();
}
BENCHMARK(BM_ParkSceneFrame)->Unit(benchmark::kMicrosecond);
