// The park scene as the headless runner plays it, for the benchmarks: a fresh data folder,
// the generated park, the player's skater pushing and jumping in a loop.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/world.h"
#include "scene/GameScenes.h"

class ParkBench {
 public:
  explicit ParkBench(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("jib-bench-" + name)) {
    std::filesystem::remove_all(dir_);
    eng::Log::setEcho(false);
    eng::Files::setDataDir(dir_.string());
    eng::Random::seed(1);
    eng::App::setHeadless(true);
    world_ = std::make_unique<eng::World>();
    eng::installStandardSystems(*world_);
    eng::Clock::useGameTime(1548979200000LL);
    eng::Prefs::open();
    registerGameScenes();
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
  }
  ~ParkBench() {
    eng::Prefs::close();
    world_.reset();
    eng::Files::setDataDir("");
    std::filesystem::remove_all(dir_);
  }
  ParkBench(const ParkBench&) = delete;
  ParkBench& operator=(const ParkBench&) = delete;

  eng::World& world() { return *world_; }
  long frames() const { return frame_; }

  // One frame of 1/60 s: push for two seconds, then hold and release the jump.
  void frame() {
    eng::Input::beginFrame();
    long t = frame_++ % 180;
    eng::Input::setAxis("Vertical", t < 120 ? 1.f : 0.f);
    eng::Input::setButton("Jump", t >= 120 && t < 130);
    world_->frame(1.f / 60.f);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<eng::World> world_;
  long frame_ = 0;
};
