// A world with the standard systems, a fresh DB over a scratch data folder, and a
// small skater that is not simulated (the tests set its state by hand).
#pragma once

#include <gtest/gtest.h>


#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/DB.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterState.h"
#include "startup/HostBridge.h"
#include "tests/support/ScratchData.h"

// Records host calls; knows only the methods it is given.
struct RecordingHost : Host::HostApp {
  std::vector<std::string> known;
  std::vector<std::string> calls;
  bool has(const std::string& m) const override {
    return known.empty() || std::find(known.begin(), known.end(), m) != known.end();
  }
  void invoke(const std::string& m) override { calls.push_back(m); }
  int count(const std::string& m) const { return int(std::count(calls.begin(), calls.end(), m)); }
};

struct UiWorld : ::testing::Test {
  std::unique_ptr<eng::World> world;
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  eng::GameObject* skGo = nullptr;
  Skater* sk = nullptr;
  eng::RigidBody* rb = nullptr;
  SkaterState* st = nullptr;
  SkaterGrind* grind = nullptr;
  SkaterRun* run = nullptr;

  void SetUp() override {
    eng::Log::setEcho(false);
    testsupport::freshStore(testsupport::processScratchDir("jib_ui_test_"));
    DB::instance().Lang = "en";
    eng::Input::reset();
    eng::App::resetQuit();
    eng::App::setScreenSize(1920, 1080);
    Host::setHost(host);
    eng::UI::reset();
    world = testsupport::standardWorld();
  }
  void TearDown() override {
    world.reset();
    eng::UI::reset();
    Host::setHost(nullptr);
    eng::Input::reset();
    DB::resetInstance();
  }

  // The skater goes after whatever the test made first (creation order = step order).
  void makeSkater() {
    skGo = eng::GameObject::create("Skater");
    eng::RigidBodyDef def;
    def.useGravity = false;
    rb = skGo->addComponent<eng::RigidBody>(def);
    sk = skGo->addComponent<Skater>();
    st = eng::GameObject::create("body", &skGo->transform())->addComponent<SkaterState>();
    grind = skGo->addComponent<SkaterGrind>();
    run = skGo->addComponent<SkaterRun>();
    sk->skst = st;
    sk->grind = grind;
    sk->skrun = run;
    sk->Rigi = rb;
    sk->Tra = &skGo->transform();
    st->Sk = sk;
    st->state = SkaterState::IDLE;
  }

  // One frame with fresh input edges: `feed` sets this frame's input.
  template <class F>
  void frame(F feed, float dt = 1.0f / 60) {
    eng::Input::beginFrame();
    feed();
    world->frame(dt);
  }
  void frame(float dt = 1.0f / 60) {
    eng::Input::beginFrame();
    world->frame(dt);
  }
  void runFor(float seconds) {
    int n = int(seconds * 60 + 0.5f);
    for (int i = 0; i < n; ++i) frame();
  }
};
