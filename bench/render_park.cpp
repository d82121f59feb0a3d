// Frame time of the desktop renderer at 1280 x 720: the World's frame, the 3D scene, the
// UI and the buffer swap, with vsync off and glFinish so the GPU (or Mesa's software
// rasteriser) work is counted. Needs an X display: run under `xvfb-run -a -s "-screen 0
// 1280x720x24"`. Counters: median_ms and fps (from the median), drawn / culled renderers.
//   RenderBench: a park-sized scene made here (200 ramps, boxes, ledges and rails; four
//                skaters of about 20 parts each; sun with shadows; glow objects; labels).
//   SoloPark:    the game's own park scene as the game builds it.
#ifdef JIB_HAVE_RENDER
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "app/desktop_shell.h"
#include "app/headless.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scenes.h"

namespace {

void runScene(benchmark::State& state, const std::string& scene, bool game) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  eng::Log::setEcho(false);
  // A throw-away data folder: the game writes its park file and preferences there.
  eng::Files::setDataDir("/tmp/jib_bench_render_" + std::to_string(::getpid()));
  app::DesktopOptions opt;
  opt.width = 1280;
  opt.height = 720;
  opt.startGame = [&]() {
    if (game) {
      app::startDesktopGame(scene, 1, std::nullopt);
    } else {
      eng::Scenes::load(scene);
      eng::Scenes::applyPending();
    }
  };
  app::DesktopShell shell;
  if (!shell.open(opt, false, false) || eng::Scenes::current() != scene) {
    shell.close();
    state.SkipWithError(("scene " + scene + " could not be opened").c_str());
    return;
  }
  for (int i = 0; i < 20; ++i) {  // warm up: uploads, first shadow map, text textures
    shell.pumpEvents();
    shell.runFrame(1.f / 60.f);
    shell.present();
  }
  glFinish();
  std::vector<double> ms;
  long rebuilds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    shell.pumpEvents();
    shell.runFrame(1.f / 60.f);
    shell.present();
    glFinish();
    rebuilds += shell.stats().batchRebuilds;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  double med = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["median_ms"] = med;
  state.counters["fps"] = med > 0 ? 1000.0 / med : 0;
  state.counters["drawn"] = shell.stats().drawn;
  state.counters["culled"] = shell.stats().culled;
  state.counters["renderers"] = shell.stats().objects;
  state.counters["batched"] = shell.stats().batched;
  state.counters["batchDraws"] = shell.stats().batchDraws;
  state.counters["rebuilds"] = double(rebuilds);
  state.counters["triangles"] = double(shell.stats().triangles);
  state.counters["figureDraws"] = shell.stats().rigs;
  state.counters["shadowDraws"] = shell.stats().shadowDraws;
  shell.close();
}

void BM_RenderBenchScene(benchmark::State& state) { runScene(state, "RenderBench", false); }
void BM_RenderSoloPark(benchmark::State& state) { runScene(state, "SoloPark", true); }

}  // namespace

BENCHMARK(BM_RenderBenchScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(400);
BENCHMARK(BM_RenderSoloPark)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(400);
#endif  // JIB_HAVE_RENDER
