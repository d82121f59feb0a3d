// Dressing one skater on the main thread: a bot entering the park (the skater template
// plus its wear code) and a change on the edit screen (one top swapped, one colour).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "appearance/SkaterEdit.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterTemplate.h"

namespace {
struct Scratch {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "jib-bench-dress";
  Scratch() {
    std::filesystem::remove_all(dir);
    eng::Log::setEcho(false);
    eng::Files::setDataDir(dir.string());
    eng::Prefs::open();
    DB::resetInstance();
    skatertemplate::registerAll();
  }
  ~Scratch() {
    eng::Prefs::close();
    eng::Files::setDataDir("");
    std::filesystem::remove_all(dir);
  }
};
const char* kWear = "1,7,9,3,1,6,5,4,6,3,6,4,2,1,0,1,0";
}  // namespace

// A new skater from the template, dressed from a wear code (new body, head, top, pants).
static void BM_DressNewSkater(benchmark::State& state) {
  Scratch s;
  eng::World world;
  eng::installStandardSystems(world);
  auto table = DB::instance().GetHashByStrWear(kWear);
  for (auto _ : state) {
    eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
    auto* edit = go->getComponent<SkaterEdit>();
    edit->IsUI = true;  // no riding set-up: only the dressing is measured
    edit->SetSkater();
    edit->SetAllTex(table);
    eng::GameObject::destroy(go);
    world.frame(1.f / 60.f);
  }
}
BENCHMARK(BM_DressNewSkater)->Unit(benchmark::kMicrosecond);

// One tap on the edit screen: another top model, then another colour (a picture swap).
static void BM_ChangeTopAndColour(benchmark::State& state) {
  Scratch s;
  eng::World world;
  eng::installStandardSystems(world);
  eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
  auto* edit = go->getComponent<SkaterEdit>();
  edit->IsUI = true;
  edit->SetSkater();
  int i = 0;
  for (auto _ : state) {
    edit->ChangeTops(i % 2 ? 7 : 9);
    edit->ChangeColorTops(i % 10);
    ++i;
    world.frame(1.f / 60.f);
  }
}
BENCHMARK(BM_ChangeTopAndColour)->Unit(benchmark::kMicrosecond);
