// Recording a seeded scripted ride in the own park with bots, and a battle, and replaying
// them with the game itself: headless the traces match byte for byte, on the desktop the pictures of
// the same frame match, a tampered replay says it differs, a hostile one is refused,
// and no replay changes a byte of the player's store or park file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "../support/ScratchData.h"

namespace fs = std::filesystem;

namespace {
struct Result {
  int code = 0;
  std::string out, err;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

Result run(const std::string& args, const fs::path& scratch) {
  fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  std::string cmd = std::string(JIB_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
  Result r;
  int st = std::system(cmd.c_str());
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

nlohmann::json lastLine(const std::string& out) {
  auto end = out.find_last_not_of('\n');
  auto start = out.rfind('\n', end);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) m[fs::relative(e.path(), dir).string()] = readFile(e.path());
  return m;
}

// Pushes, turns, jumps, a flip key, a respawn by button, lying down and getting up.
const char* kRide =
    "0.3 stick 0 1\n"
    "1.2 stick 0.5 1\n"
    "1.6 jump down\n"
    "1.8 jump up\n"
    "2.2 stick -0.7 0.7\n"
    "2.5 key F down\n"
    "2.55 key F up\n"
    "3 tap btnReturn\n"
    "3.2 stick 0 1\n"
    "3.5 key G down\n"
    "3.8 key G up\n"
    "4.2 tap btnCoffin\n"
    "4.6 tap btnSkateBack\n"
    "5 jump down\n"
    "5.02 jump up\n"
    "5.5 stick 0 0\n";

class ReplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = testsupport::uniqueScratchDir("jib-replay-run-");
    data = scratch / "data";
    fs::create_directories(data);
    writeFile(scratch / "ride.txt", kRide);
    // A first start makes the player's park file, as a player's park has one after the first ride.
    ASSERT_EQ(run("--headless --seconds 0.5 --seed 3 --data-dir " + data.string(), scratch).code, 0);
    ASSERT_FALSE(snapshot(data).empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }
  std::string common() const {
    return "--seed 7 --now \"06/01/2026 10:00:00\" --script " + (scratch / "ride.txt").string() + " --data-dir " +
           data.string();
  }
  fs::path scratch, data;
};
}  // namespace

TEST_F(ReplayRun, HeadlessReplayRepeatsTheRideByteForByte) {
  fs::path rec = scratch / "ride.jibreplay";
  Result a = run("--headless --seconds 7 " + common() + " --trace " + (scratch / "t1.csv").string() + " --record " +
                  rec.string(),
              scratch);
  ASSERT_EQ(a.code, 0) << a.err;
  auto sa = lastLine(a.out);
  EXPECT_EQ(sa["skaters"], 4);  // the player and three bots
  ASSERT_TRUE(fs::exists(rec));

  auto before = snapshot(data);
  Result b = run("--headless --replay " + rec.string() + " --trace " + (scratch / "t2.csv").string() + " --data-dir " +
                  data.string(),
              scratch);
  ASSERT_EQ(b.code, 0) << b.err;
  auto sb = lastLine(b.out);
  EXPECT_EQ(sb["replay"]["match"], true);
  EXPECT_EQ(sb["frames"], sa["frames"]);
  EXPECT_EQ(sb["score"], sa["score"]);
  std::string t1 = readFile(scratch / "t1.csv"), t2 = readFile(scratch / "t2.csv");
  EXPECT_GT(t1.size(), 10000u);
  EXPECT_TRUE(t1 == t2) << "the replayed trace differs from the recorded one";
  // The ride cost stamina and scored, yet the player's store and park file are as they were.
  EXPECT_TRUE(snapshot(data) == before) << "a replay changed the player's data";
}

TEST_F(ReplayRun, TheFirstRideWithAGeneratedParkReplaysExactlyToo) {
  // No park file yet: the park is generated in the recorded scene and again in the replay.
  fs::path fresh = scratch / "fresh", rec = scratch / "first.jibreplay";
  fs::create_directories(fresh);
  std::string script = " --script " + (scratch / "ride.txt").string();
  Result a = run("--headless --seconds 6 --seed 11" + script + " --data-dir " + fresh.string() + " --trace " +
                     (scratch / "f1.csv").string() + " --record " + rec.string(),
                 scratch);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(nlohmann::json::parse(readFile(rec))["parkGenerated"], true);
  Result b = run("--headless --replay " + rec.string() + " --trace " + (scratch / "f2.csv").string() + " --data-dir " +
                     fresh.string(),
                 scratch);
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_TRUE(readFile(scratch / "f1.csv") == readFile(scratch / "f2.csv"));
}

TEST_F(ReplayRun, ATamperedReplaySaysItDiffersAndAHostileOneIsRefused) {
  fs::path rec = scratch / "ride.jibreplay";
  ASSERT_EQ(run("--headless --seconds 4 " + common() + " --record " + rec.string(), scratch).code, 0);
  auto j = nlohmann::json::parse(readFile(rec));
  ASSERT_FALSE(j["frames"].empty());
  // Another build would drive the same input to another end; a changed input does the same.
  for (auto& f : j["frames"])
    for (size_t i = 1; i < f.size(); ++i)
      if (f[i] == "stick 0 1") f[i] = "stick 0.2 1";
  fs::path changed = scratch / "changed.jibreplay";
  writeFile(changed, j.dump());
  Result b = run("--headless --replay " + changed.string() + " --data-dir " + data.string(), scratch);
  EXPECT_EQ(b.code, 3);
  EXPECT_NE(b.err.find("another state than the recorded one"), std::string::npos) << b.err;
  EXPECT_EQ(lastLine(b.out)["replay"]["match"], false);

  auto before = snapshot(data);
  const std::string text = readFile(rec);
  const std::string hostile[] = {text.substr(0, text.size() / 3), "{\"format\":\"jibreplay\",\"version\":1}",
                                 std::string(100000, '['), "\xff\xfe garbage"};
  for (const std::string& h : hostile) {
    writeFile(scratch / "bad.jibreplay", h);
    Result r = run("--headless --replay " + (scratch / "bad.jibreplay").string() + " --data-dir " + data.string(), scratch);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
  }
  Result missing = run("--headless --replay " + (scratch / "none.jibreplay").string(), scratch);
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("cannot read replay"), std::string::npos);
  EXPECT_TRUE(snapshot(data) == before);
}

namespace {
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};
Picture readPng(const fs::path& p) {
  Picture pic;
  int n = 0;
  unsigned char* d = stbi_load(p.string().c_str(), &pic.w, &pic.h, &n, 3);
  if (d) pic.rgb.assign(d, d + size_t(pic.w) * size_t(pic.h) * 3);
  stbi_image_free(d);
  return pic;
}
// Pixels that differ in the rows above the replay's control bar (the bottom 120 of 1080).
long differing(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h || a.rgb.empty()) return -1;
  long n = 0;
  int rows = a.h - (a.h * 120 + 1079) / 1080;
  for (size_t i = 0; i < size_t(a.w) * size_t(rows) * 3; i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++n;
  return n;
}
}  // namespace

TEST_F(ReplayRun, DesktopReplayShowsTheSameFrameAtNormalSpeedAndAfterAJump) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // The GL drivers keep allocations the leak checker cannot name (as in the render tests).
  const std::string x = "env ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 640x360x24\" ";
  const std::string win = " --width 640 --height 360 ";
  fs::path rec = scratch / "desk.jibreplay";
  fs::path a = scratch / "a.png", b = scratch / "b.png", c = scratch / "c.png";
  std::string cmd = x + JIB_BINARY + win + "--scene SoloPark " + common() + " --screenshot " + a.string() +
                    " --frames 200 --record " + rec.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(fs::exists(rec));
  auto before = snapshot(data);
  cmd = x + JIB_BINARY + win + "--data-dir " + data.string() + " --replay " + rec.string() + " --screenshot " +
        b.string() + " --frames 200 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // A jump to 2 s replays the first 120 frames unseen; 80 frames later it is frame 200 again.
  cmd = x + JIB_BINARY + win + "--data-dir " + data.string() + " --replay " + rec.string() +
        " --replay-at 2 --screenshot " + c.string() + " --frames 80 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Picture pa = readPng(a), pb = readPng(b), pc = readPng(c);
  EXPECT_EQ(differing(pa, pb), 0);
  EXPECT_EQ(differing(pa, pc), 0);
  EXPECT_TRUE(snapshot(data) == before) << "a desktop replay changed the player's data";
}

namespace {
// A player who pushes and jumps all through the battle, and taps the entry list (which
// starts the battle early when it shows, and does nothing before).
std::string battleScript() {
  std::ostringstream s;
  for (int t = 1; t < 180; t += 3) s << t << " stick 0 1\n" << t + 1 << " jump down\n" << t + 1.4 << " jump up\n";
  for (int t = 20; t < 90; t += 2) s << t + 0.5 << " tap btnEntryStart\n";
  return s.str();
}
}  // namespace

TEST_F(ReplayRun, AHeadlessBattleReplaysByteForByteFromItsRoomToItsResult) {
  writeFile(scratch / "battle.txt", battleScript());
  fs::path rec = scratch / "battle.jibreplay";
  // Under the sanitizers a whole battle takes minutes: there the room, the entries and the
  // first seconds of the battle are recorded and replayed; the plain build runs it all.
#if defined(__SANITIZE_ADDRESS__)
  const std::string cap = " --seconds 70";
  const bool whole = false;
#else
  const std::string cap;
  const bool whole = true;
#endif
  Result a = run("--headless --battle --seed 5 --now \"06/01/2026 10:00:00\" --script " +
                     (scratch / "battle.txt").string() + cap + " --data-dir " + data.string() + " --trace " +
                     (scratch / "b1.csv").string() + " --record " + rec.string(),
                 scratch);
  ASSERT_EQ(a.code, 0) << a.err;
  auto sa = lastLine(a.out);
  EXPECT_GE(sa["skaters"], 4);  // the room has let bots in
  if (whole) {
    EXPECT_EQ(sa["skaters"], 10);
    EXPECT_EQ(sa["ended"], "done");
    ASSERT_TRUE(sa["battle"]["done"].get<bool>()) << sa.dump();
  }
  auto file = nlohmann::json::parse(readFile(rec));
  EXPECT_EQ(file["mode"], "battle");
  EXPECT_EQ(file["gameMode"], 2);
  if (whole) {
    // The list shows the score the result shows.
    long mine = -1;
    for (auto& row : sa["battle"]["ranking"])
      if (row["player"].get<bool>()) mine = row["score"];
    EXPECT_NEAR(file["end"]["score"].get<double>(), double(mine), 1.0);
  }

  auto before = snapshot(data);
  Result b = run("--headless --replay " + rec.string() + " --trace " + (scratch / "b2.csv").string() +
                     " --data-dir " + data.string(),
                 scratch);
  ASSERT_EQ(b.code, 0) << b.err;
  auto sb = lastLine(b.out);
  EXPECT_EQ(sb["replay"]["match"], true);
  EXPECT_EQ(sb["frames"], sa["frames"]);
  EXPECT_EQ(sb["park"], "battle");
  // The same bots, entries, scores and ranking: the battle's whole summary.
  EXPECT_EQ(sb["battle"], sa["battle"]);
  std::string t1 = readFile(scratch / "b1.csv"), t2 = readFile(scratch / "b2.csv");
  EXPECT_GT(t1.size(), 100000u);
  EXPECT_TRUE(t1 == t2) << "the replayed battle's trace differs from the recorded one";
  // The battle took stamina and gave EX in the sandbox only.
  EXPECT_TRUE(snapshot(data) == before) << "a battle replay changed the player's data";
}
