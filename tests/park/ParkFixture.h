// A fresh data folder, store, DB and world per test, with a park editor in the scene and
// a log recorder. restart() simulates a program restart on the same data folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/jibContent.h"
#include "data/DB.h"
#include "tests/support/ScratchData.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "park/JibList.h"
#include "park/ParkEditor.h"
#include "park/ParkGenerator.h"

// Gives each test its own folder, settings, DB and world. The world owns the scene, so ed, jl and
// any object pointer are valid only until TearDown or restart() destroys it.
class ParkTest : public ::testing::Test {
 protected:
  std::string dir;
  std::unique_ptr<eng::World> world;
  std::vector<std::string> logs;
  int logId = -1;
  ParkEditor* ed = nullptr;
  JibList* jl = nullptr;

  void SetUp() override {
    dir = testsupport::uniqueScratchDir("jib-park-");
    // The folder must be set before Prefs and DB start, or they would work on data outside the
    // scratch folder. Fixed seed, clock and user id make generated parks and dates repeatable.
    eng::Files::setDataDir(dir);
    eng::Log::setEcho(false);
    logId = eng::Log::addHandler([this](eng::LogLevel, const std::string& l) { logs.push_back(l); });
    eng::Random::seed(1234);
    eng::Prefs::open();
    DB::resetInstance();
    eng::Clock::useGameTime(*eng::Clock::parseDate("03/15/2024 12:00:00"));
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    DB::instance().UserID = "tester";
    makeEditor();
  }

  void TearDown() override {
    // The world goes first, while the DB, settings and log its objects may use still exist. The
    // log handler holds this fixture's pointer and must be removed before the fixture dies. The
    // folder is deleted last, after everything that could write to it.
    world.reset();
    DB::resetInstance();
    eng::Prefs::close();
    eng::Log::removeHandler(logId);
    eng::Clock::useRealTime();
    eng::Files::setDataDir("");
    std::filesystem::remove_all(dir);
  }

  void makeEditor() {
    eng::GameObject* go = eng::GameObject::create("ParkEditor");
    ed = go->addComponent<ParkEditor>();
    // The editor's list is available as soon as the component is added, without running a frame.
    jl = ed->jibList;
  }

  // A new program run on the same data folder: a new world, a new DB, a new editor.
  void restart() {
    // Only what reached the data folder survives. Clock, random state and recorded logs carry on,
    // so countLogs also counts lines from before the restart.
    world.reset();
    DB::resetInstance();
    eng::Prefs::close();
    eng::Prefs::open();
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    DB::instance().UserID = "tester";
    makeEditor();
  }

  void step(int frames = 1) {
    // Each frame is 1/60 s, so step(60) simulates one second.
    for (int i = 0; i < frames; ++i) world->frame(1.0f / 60);
  }

  std::string parkPath() const { return DB::instance().GetParkJsonPath(); }

  int countLogs(const std::string& part) const {
    int c = 0;
    // A line counts once, however often it contains the text.
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) ++c;
    return c;
  }

  // Active park objects of one kind.
  std::vector<eng::GameObject*> active(int idp) {
    std::vector<eng::GameObject*> out;
    for (auto* g : eng::GameObject::findGameObjectsWithTag("Jib"))
      if (JibList::PrefabIdOf(g->name) == idp) out.push_back(g);
    return out;
  }

  static std::string rec(int a, int b, const std::string& c, const std::string& d = "0,0,0",
                         const std::string& e = "1,1,1") {
    // Nothing is escaped, so the vectors must be plain text such as "1,0,2".
    return "{\"a\":" + std::to_string(a) + ",\"b\":" + std::to_string(b) + ",\"c\":\"" + c + "\",\"d\":\"" + d +
           "\",\"e\":\"" + e + "\",\"f\":0,\"g\":0,\"h\":0,\"i\":0}";
  }
  static std::string park(const std::vector<std::string>& recs, int idmg = 5) {
    // An empty list gives {"idmg":5,"parkInfo":[]}, a valid park without objects.
    std::string s = "{\"idmg\":" + std::to_string(idmg) + ",\"parkInfo\":[";
    for (size_t k = 0; k < recs.size(); ++k) s += (k ? "," : "") + recs[k];
    return s + "]}";
  }
};
