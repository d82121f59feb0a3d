// Park building costs: generating a park, deploying the battle park into a fresh scene,
// and changing parks (objects parked below and reused).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "data/DB.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/world.h"
#include "park/JibList.h"
#include "park/ParkEditor.h"
#include "park/ParkGenerator.h"

namespace {

struct Scene {
  std::unique_ptr<eng::World> world;
  ParkEditor* ed = nullptr;
  Scene() {
    // Runs once per process, so all Scenes share one data folder and one opened Prefs, while each
    // Scene gets its own world and editor.
    static bool once = [] {
      auto dir = std::filesystem::temp_directory_path() / "jib-bench-park";
      std::filesystem::create_directories(dir);
      eng::Files::setDataDir(dir.string());
      eng::Log::setEcho(false);
      eng::Prefs::open();
      return true;
    }();
    (void)once;
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    ed = eng::GameObject::create("ParkEditor")->addComponent<ParkEditor>();
  }
};

void BM_GenerateAndWritePark(benchmark::State& st) {
  for (auto _ : st) {
    // Built inside the loop, so setting up and tearing down the world counts towards the measured
    // time.
    Scene s;
    // Reseeding on each pass restarts the random sequence, so passes are not timed on different
    // draws.
    eng::Random::seed(7);
    DB::instance().gameMode = DB::GameMode::MYPARK;
    DB::instance().dbJib.ResetDeployNum();
    s.ed->generator->Generate(false);
    s.ed->jibList->ReserveAllJib(0);
    benchmark::DoNotOptimize(s.ed->jibList->BuildJson());
  }
}
BENCHMARK(BM_GenerateAndWritePark)->Unit(benchmark::kMillisecond);

void BM_DeployBattlePark(benchmark::State& st) {
  for (auto _ : st) {
    Scene s;
    DB& db = DB::instance();
    // DB is a singleton that outlives the Scene, so the mode left by another benchmark has to be
    // overwritten here.
    db.gameMode = DB::GameMode::BATTLE;
    s.ed->deployPark(db.dbJib.GetJsonPark(2));
    s.world->frame(1.0f / 60);  // colliders enter the physics world
  }
}
BENCHMARK(BM_DeployBattlePark)->Unit(benchmark::kMillisecond);

void BM_ChangeParkReusingObjects(benchmark::State& st) {
  // One Scene serves all passes, unlike the benchmarks above: objects from the previous change
  // must still exist to be reused.
  Scene s;
  DB& db = DB::instance();
  db.gameMode = DB::GameMode::OTHERPARK;
  db.dbJib.JsonParkOther = db.dbJib.GetJsonPark(2);
  // Deploys once untimed, so even the first timed ChangePark starts from a filled park.
  s.ed->deployPark(db.dbJib.JsonParkOther);
  db.ParkID = 1;
  for (auto _ : st) {
    s.ed->ChangePark();
    s.world->frame(1.0f / 60);
  }
}
BENCHMARK(BM_ChangeParkReusingObjects)->Unit(benchmark::kMillisecond);

}  // namespace
