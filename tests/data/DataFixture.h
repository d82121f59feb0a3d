// A fresh data folder and preference store per test, a fixed "now", and a log recorder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/DB.h"
#include "data/Prefstash.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "tests/support/ScratchData.h"

class DataTest : public ::testing::Test {
 protected:
  std::string dir;
  std::vector<std::string> logs;
  int logId = -1;
  // 03/15/2024 12:00:00 local time
  int64_t now = 0;

  void SetUp() override {
    dir = testsupport::uniqueScratchDir("jib-data-");
    eng::Files::setDataDir(dir);
    eng::Log::setEcho(false);
    logId = eng::Log::addHandler([this](eng::LogLevel, const std::string& l) { logs.push_back(l); });
    now = *eng::Clock::parseDate("03/15/2024 12:00:00");
    setNow(now);
    eng::Random::seed(1234);
    DB::resetInstance();
    eng::Prefs::open();
  }

  void TearDown() override {
    DB::resetInstance();
    eng::Prefs::close();
    eng::Log::removeHandler(logId);
    eng::Clock::useRealTime();
    eng::Files::setDataDir("");
    std::filesystem::remove_all(dir);
  }

  void setNow(int64_t ms) {
    now = ms;
    eng::Clock::useGameTime(ms);
  }

  // A program restart: the store is closed and opened again, DB is made anew.
  DB& restart() {
    DB::resetInstance();
    eng::Prefs::close();
    eng::Prefs::open();
    return DB::instance();
  }

  int countLogs(const std::string& part) const {
    int c = 0;
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) ++c;
    return c;
  }

};
