// Scratch data folders for tests and the usual first steps of a test world: an empty
// preference store, no DB yet, a world with the standard systems.
// Header only: tests/support builds no test binary of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "data/DB.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/world.h"

namespace testsupport {

// Removes a scratch folder once every test has run.
struct ScratchFolderCleanup : ::testing::Environment {
  std::string dir;
  explicit ScratchFolderCleanup(std::string d) : dir(std::move(d)) {}
  void TearDown() override {
    eng::Prefs::close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// <temp>/<prefix><pid>, one folder for the whole test program: made on first use,
// removed after the last test.
inline const std::string& processScratchDir(const std::string& prefix) {
  static std::map<std::string, std::string> dirs;
  auto it = dirs.find(prefix);
  if (it != dirs.end()) return it->second;
  auto p = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
  std::filesystem::create_directories(p);
  ::testing::AddGlobalTestEnvironment(new ScratchFolderCleanup(p.string()));
  return dirs.emplace(prefix, p.string()).first->second;
}

// The program's scratch folder emptied, for a test that wants to start from nothing.
inline const std::string& emptiedProcessScratchDir(const std::string& prefix) {
  const std::string& dir = processScratchDir(prefix);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A new empty folder <temp>/<prefix><pid>-<n> for one test; the test removes it.
inline std::string uniqueScratchDir(const std::string& prefix) {
  static int n = 0;
  auto p = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" + std::to_string(++n));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

// The data folder set to dir, its preference store open and empty, and no DB yet.
inline void freshStore(const std::string& dir) {
  eng::Files::setDataDir(dir);
  eng::Prefs::open();
  eng::Prefs::deleteAll();
  DB::resetInstance();
}

inline std::unique_ptr<eng::World> standardWorld() {
  auto w = std::make_unique<eng::World>();
  eng::installStandardSystems(*w);
  return w;
}

}  // namespace testsupport
