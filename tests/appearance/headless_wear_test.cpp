// The whole road through the game binary: open the edit screen from the menu, buy a deck
// with coins, leave, and start again on the same data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "data/DB.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace fs = std::filesystem;

namespace {
// Runs the game binary to its end and returns its result, taken from the last non-empty line of
// standard output, so earlier output does not matter. The fixed seed and clock make runs
// repeatable.
nlohmann::json run(const std::string& args) {
  std::string cmd = std::string(JIB_BINARY) + " --headless --seed 5 --now \"03/15/2024 12:00:00\" " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  std::istringstream in(out);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  // With exceptions turned off, text that is not JSON gives a discarded value. Like the null value
  // returned when popen fails, it is not an object, so the callers' ASSERT_TRUE stops the test.
  return nlohmann::json::parse(last, nullptr, false);
}
}  // namespace

TEST(HeadlessWear, BoughtDeckIsWornAndKeptAcrossARestart) {
  const fs::path dir = fs::temp_directory_path() / ("jib-wear-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string data = (dir / "data").string();
  // A player with 2000 coins.
  eng::Log::setEcho(false);
  // The folder must be set before Prefs opens. The coins are then saved and the store closed
  // before the game starts, so the child process finds them on disk.
  eng::Files::setDataDir(data);
  eng::Prefs::open();
  DB::resetInstance();
  DB::instance().CurrentCoin = 2000;
  DB::instance().SaveState();
  DB::resetInstance();
  eng::Prefs::close();
  eng::Files::setDataDir("");

  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before the game reads it.
  std::ofstream(dir / "buy.txt") << "0.5 tap btnMenu\n"
                                    "1.0 tap btnEditSkater\n"
                                    "1.5 tap btnWear5\n"
                                    "2.0 tap btnTex1\n"
                                    "2.5 tap btnCheck\n"
                                    "3.0 tap btnYes\n"
                                    "3.5 tap btnBack\n"
                                    "4.0 tap btnBack\n";
  const std::string bought = "0,2,1,1,2,0,1,2,2,1,0,0,4,0,0,0,0";
  nlohmann::json first = run("--seconds 5 --data-dir " + data + " --script " + (dir / "buy.txt").string());
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first.value("coin", -1), 500);
  EXPECT_EQ(first.value("wear", std::string()), bought);

  // No script this time, so the deck and the 500 coins (2000 - 1500) can come only from the data
  // folder.
  nlohmann::json second = run("--seconds 1 --data-dir " + data);
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second.value("coin", -1), 500);
  EXPECT_EQ(second.value("wear", std::string()), bought) << "the skater wears the bought deck after a restart";
  eng::Files::setDataDir(data);
  eng::Prefs::open();
  EXPECT_EQ(eng::Prefs::getString("Wear", ""), bought);
  eng::Prefs::close();
  eng::Files::setDataDir("");
  fs::remove_all(dir);
}
