// The two player sessions as headless runs of the game: a park edit session that must
// survive a restart, and an eleven-trick draw.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
struct GameRun {
  int code = -1;
  nlohmann::json summary;
  std::string out;
};
GameRun game(const std::string& args) {
  GameRun r;
  FILE* p = popen(
      (std::string(JIB_BINARY) + " --headless --seed 3 --now \"03/15/2024 12:00:00\" " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  r.code = WEXITSTATUS(pclose(p));
  std::string last = r.out.substr(r.out.find_last_of('{') == std::string::npos ? 0 : r.out.rfind("\n{") + 1);
  r.summary = nlohmann::json::parse(last, nullptr, false);
  return r;
}
std::string fixture(const char* n) { return std::string(JIB_FIXTURES) + "/" + n; }
struct Scratch {
  fs::path p =
      fs::temp_directory_path() / ("jib-sessions-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
  Scratch() { fs::create_directories(p); }
  ~Scratch() { fs::remove_all(p); }
};
}  // namespace

TEST(HeadlessSessions, AnEditedParkSurvivesARestart) {
  Scratch d;
  const std::string data = " --data-dir " + (d.p / "data").string();
  GameRun first = game("--seconds 20" + data + " --script " + fixture("edit_session.txt"));
  ASSERT_EQ(first.code, 0) << first.out;
  // 1000 coins bought with X, 10 paid for the sixth unit of kind 42.
  EXPECT_EQ(first.summary["coin"], 990) << first.out;
  std::ofstream(d.p / "quit.txt") << "1 quit\n";
  GameRun second = game("--seconds 2" + data + " --script " + (d.p / "quit.txt").string());
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_EQ(second.summary["coin"], 990);
  // The bought unit is still owned: the object is deployed again, not skipped.
  EXPECT_EQ(second.out.find("rejson"), std::string::npos) << second.out;
  EXPECT_EQ(second.summary["parkObjects"], first.summary["parkObjects"]);
  std::string parkFile;
  for (const auto& e : fs::directory_iterator(d.p / "data"))
    if (e.path().filename().string().rfind("pj_", 0) == 0) parkFile = e.path().string();
  ASSERT_FALSE(parkFile.empty());
  std::stringstream text;
  text << std::ifstream(parkFile).rdbuf();
  auto park = nlohmann::json::parse(text.str());
  int found = 0, bought = 0;
  for (const auto& r : park["parkInfo"]) {
    if (r["a"] != 42) continue;
    ++found;
    if (r["d"] != "0,5,0") continue;
    ++bought;
    // Two nudges of half a metre to the right, a turn of 5 degrees, the brick surface.
    float x = std::stof(r["c"].get<std::string>());
    EXPECT_NEAR(x, 1.0f, 0.05f) << r.dump();
    EXPECT_EQ(r["f"], 13);
  }
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(found, 6);  // five free units and the one bought: the stock row grew to six
}

TEST(HeadlessSessions, ElevenTricksAreDrawnAndTheShowEndsOnTheTrickScreen) {
  Scratch d;
  std::ofstream(d.p / "quit.txt") << "0.5 quit\n";
  GameRun before = game("--seconds 1 --data-dir " + (d.p / "b").string() + " --script " + (d.p / "quit.txt").string());
  GameRun run = game("--seconds 70 --data-dir " + (d.p / "b").string() + " --script " + fixture("draw_eleven.txt"));
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.summary["x"], 200);  // 300 from the shop, 100 for the draw
  EXPECT_EQ(run.summary["trickCopies"].get<int>(), before.summary["trickCopies"].get<int>() + 11);
  EXPECT_EQ(run.summary["trickScreen"], true);
  EXPECT_EQ(run.summary["parkObjects"], before.summary["parkObjects"]);
}
