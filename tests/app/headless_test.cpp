/*
 * Tests the input script parser in-process and the game as a whole by running its binary headless
 * through a shell. The run tests write a script into a temporary folder, start the game with a
 * seed and often a set clock, and read the JSON summary from the last line it prints. State passes
 * between two runs through the data folder alone: sharing one tests what is kept, and separate
 * ones test that equal input gives equal results. The expected numbers depend on the seeds, times
 * and scripts, so these change together.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/headless.h"
#include "engine/input.h"

namespace fs = std::filesystem;

TEST(InputScript, ParsesEveryCommand) {
  std::string err;
  auto ev = app::parseScript(
      "# comment\n"
      "0 stick 0 1\n"
      "0.5 trick -0.5 0.5\n"
      "1 jump down\n"
      "1.2 jump up\n"
      "2 key F down\n"
      "2.1 key F up\n"
      "3 tap BtnMenu\n"
      "3.5 pointer 100 200 down\n"
      "\n"
      "4 quit\n",
      err);
  ASSERT_TRUE(ev.has_value()) << err;
  // Eleven lines give nine events, because the comment and the blank line produce none.
  ASSERT_EQ(ev->size(), 9u);
  EXPECT_EQ((*ev)[0].command, "stick");
  EXPECT_EQ((*ev)[8].command, "quit");
  // Line numbers count the skipped lines too, so they match what an editor shows for the script.
  EXPECT_EQ((*ev)[8].line, 11);
}

TEST(InputScript, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Each text breaks one rule, such as a missing number, an unknown word or a negative time. The
  // second has a good first line, which shows that the number reported is that of the bad line and
  // not a fixed 1.
  const Case cases[] = {
      {"0 stick 1\n", "script line 1"},
      {"0 stick 0 0\nx jump down\n", "script line 2"},
      {"0 jump sideways\n", "script line 1"},
      {"0 fly 1 2\n", "unknown command"},
      {"0 key F\n", "script line 1"},
      {"-1 quit\n", "script line 1"},
      {"0 pointer a b down\n", "script line 1"},
      {"1\n", "missing command"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(app::parseScript(c.text, err).has_value()) << c.text;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(InputScript, EventsDriveThePlatformInput) {
  // The input state is shared by the whole process, so values left by another test are cleared
  // first.
  eng::Input::reset();
  std::string err;
  auto ev = app::parseScript("0 stick 0.5 -2\n0 trick 1 0\n0 jump down\n", err);
  ASSERT_TRUE(ev);
  for (auto& e : *ev) EXPECT_TRUE(app::applyEvent(e));
  EXPECT_FLOAT_EQ(eng::Input::axis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(eng::Input::axis("Vertical"), -1.f);  // clamped to the stick's range
  EXPECT_FLOAT_EQ(eng::Input::axis("HorizontalOllie"), 1.f);
  EXPECT_TRUE(eng::Input::button("Jump"));
}

namespace {
struct RunResult {
  int code;
  std::string out;
};
// Runs the game through the shell and collects its standard output; the log on stderr is dropped
// so that it cannot mix with the summary. args is pasted in as it is, so a value with spaces, like
// the one for --now, needs its own quotes. The code is -1 when the shell could not be started or
// the process did not exit normally.
RunResult runGame(const std::string& args) {
  std::string cmd = std::string(JIB_BINARY) + " " + args + " 2>/dev/null";
  RunResult r{0, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}
// Finds the summary, which is printed after other output; blank lines at the end are passed over.
std::string lastLine(const std::string& s) {
  std::istringstream in(s);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}
// Gives an empty string for a file that cannot be opened, so a caller that compares two files
// should also check that they have content.
std::string slurp(const std::string& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// A folder of its own for each test, removed with its contents at the end of the scope. The
// process id keeps parallel test processes apart, because an unseeded rand gives the same numbers
// in each of them.
struct TmpDir {
  fs::path p;
  TmpDir() {
    p = fs::temp_directory_path() / ("jib-app-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
    fs::create_directories(p);
  }
  ~TmpDir() { fs::remove_all(p); }
  std::string operator/(const std::string& n) const { return (p / n).string(); }
};
}  // namespace

TEST(HeadlessRun, BadScriptLineExitsNonZeroNamingTheLine) {
  TmpDir d;
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the game reads it.
  std::ofstream(d / "bad.txt") << "0 stick 1 0\n1 wobble\n";
  // Runs the command itself instead of using runGame, because the message may come on stderr,
  // which runGame throws away.
  std::string cmd = std::string(JIB_BINARY) + " --headless --seconds 1 --data-dir " + (d / "data") + " --script " +
                    (d / "bad.txt") + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int st = pclose(p);
  EXPECT_NE(WEXITSTATUS(st), 0);
  EXPECT_NE(out.find("script line 2"), std::string::npos) << out;
}

TEST(HeadlessRun, RideEndsWithSummaryAndSameSeedGivesSameTrace) {
  TmpDir d;
  std::ofstream(d / "ride.txt") << "0 stick 0 1\n3 stick 0 0\n3 jump down\n3.3 jump up\n";
  std::string common = " --headless --seconds 5 --seed 7 --now \"02/01/2019 10:00:00\" --script " + (d / "ride.txt");
  // The two runs get separate data folders; with a shared one the second would start from what the
  // first had saved.
  RunResult a = runGame(common + " --data-dir " + (d / "a") + " --trace " + (d / "a.csv") + " --summary " + (d / "a.json"));
  ASSERT_EQ(a.code, 0) << a.out;
  auto summary = nlohmann::json::parse(lastLine(a.out));
  // 5 s at 60 frames a second.
  EXPECT_EQ(summary["frames"], 300);
  EXPECT_EQ(summary["ended"], "time");
  EXPECT_EQ(nlohmann::json::parse(slurp(d / "a.json")), summary);
  RunResult b = runGame(common + " --data-dir " + (d / "b") + " --trace " + (d / "b.csv"));
  ASSERT_EQ(b.code, 0);
  std::string ta = slurp(d / "a.csv"), tb = slurp(d / "b.csv");
  // Two missing traces would both read as empty and compare equal, so content is required first.
  EXPECT_FALSE(ta.empty());
  EXPECT_EQ(ta, tb);
}

namespace {
// A player who pushes and jumps all through the battle (which starts about a minute in).
std::string busyPlayerScript() {
  std::ostringstream s;
  // Starts at 58 s and repeats every 3 s up to 178 s, which makes 41 jumps. Each round pushes,
  // presses jump 1 s later and lets go 0.4 s after that: 58, 59, 59.4, then 61, 62, 62.4.
  for (int t = 58; t < 180; t += 3) s << t << " stick 0 1\n" << t + 1 << " jump down\n" << t + 1.4 << " jump up\n";
  return s.str();
}

nlohmann::json battleOf(const std::string& out) { return nlohmann::json::parse(lastLine(out))["battle"]; }

// Returns the zero-based place of the first entry with this class, or -1 when there is none. A
// smaller number means a better place.
int classOfRank(const nlohmann::json& ranking, const std::string& cls) {
  for (size_t i = 0; i < ranking.size(); ++i)
    if (ranking[i]["class"] == cls) return int(i);
  return -1;
}
}  // namespace

TEST(HeadlessRun, BattleRunsToItsResultAndTheSameSeedRepeatsIt) {
  TmpDir d;
  std::ofstream(d / "busy.txt") << busyPlayerScript();
  // No --seconds here: the run is expected to stop by itself when the battle is over, which the
  // summary reports as "done".
  const std::string common = " --headless --battle --seed 7 --now \"12/24/2026 20:00:00\"";
  RunResult a = runGame(common + " --script " + (d / "busy.txt") + " --data-dir " + (d / "a"));
  ASSERT_EQ(a.code, 0) << a.out;
  auto summary = nlohmann::json::parse(lastLine(a.out));
  EXPECT_EQ(summary["ended"], "done");
  EXPECT_EQ(summary["errors"], 0);
  auto b = summary["battle"];
  ASSERT_TRUE(b["done"].get<bool>()) << summary.dump();
  ASSERT_EQ(b["ranking"].size(), 10u);
  int players = 0;
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_FALSE(b["ranking"][i]["name"].get<std::string>().empty());
    if (i > 0) {
      // Scores fall down the list; equal neighbours are allowed.
      EXPECT_GE(b["ranking"][i - 1]["score"].get<long>(), b["ranking"][i]["score"].get<long>());
    }
    if (b["ranking"][i]["player"].get<bool>()) {
      ++players;
      // rank counts from 1 while the list counts from 0, so the entry at index 2 has rank 3.
      EXPECT_EQ(b["rank"], int(i) + 1);
      EXPECT_GT(b["ranking"][i]["score"].get<long>(), 0);  // the player's jumps count
    }
  }
  EXPECT_EQ(players, 1);
  const int rank = b["rank"];
  // Ten slots with the latest result in front and -1 for those not used yet: a second place gives
  // "2" followed by nine times -1.
  EXPECT_EQ(b["rankHistory"], std::to_string(rank) + ",-1,-1,-1,-1,-1,-1,-1,-1,-1");
  // No battle before: the prizes are 30, 20 and 10 EX.
  const int prize[] = {30, 20, 10};
  EXPECT_EQ(b["ex"], rank <= 3 ? prize[rank - 1] : 0);
  // A new player starts with 100 EX, so second place ends at 120 and fourth stays at 100.
  EXPECT_EQ(summary["ex"], 100 + b["ex"].get<int>());
  // The bots score by their class: the class S rider ahead of the class G one.
  EXPECT_LT(classOfRank(b["ranking"], "S"), classOfRank(b["ranking"], "G"));

#if defined(__SANITIZE_ADDRESS__)
  // A battle under the sanitizers takes minutes; the repeat is checked by the plain build.
  return;
#endif
  RunResult again = runGame(common + " --script " + (d / "busy.txt") + " --data-dir " + (d / "b"));
  ASSERT_EQ(again.code, 0);
  // Compares the whole battle result, names and scores included, so any randomness outside the
  // seed shows up here.
  EXPECT_EQ(battleOf(again.out), b);
}

TEST(HeadlessRun, MenuTourChangesSurviveARestart) {
  TmpDir d;
  // Both runs use this same folder, seed and clock; the second run has no script, so what it
  // reports must come from the saved data.
  const std::string data = " --data-dir " + (d / "data") + " --seed 3 --now \"02/01/2019 10:00:00\"";
  RunResult tour = runGame(" --headless --seconds 101 --script " + std::string(JIB_FIXTURES) + "/menu_tour.txt" + data);
  ASSERT_EQ(tour.code, 0) << tour.out;
  auto a = nlohmann::json::parse(lastLine(tour.out));
  // "quit" shows that the script reached its last command before the 101 s limit ended the run.
  EXPECT_EQ(a["ended"], "quit");
  EXPECT_EQ(a["errors"], 0);
  EXPECT_EQ(a["state"], "IDLE");  // riding again at the end
  EXPECT_EQ(a["name"], "Rider_9");
  EXPECT_EQ(a["language"], "ja");
  EXPECT_EQ(a["bots"], false);
  EXPECT_EQ(a["skaters"], 1);      // the bots went when the settings closed
  EXPECT_EQ(a["coin"], 100);       // 100 COIN for X 10
  EXPECT_EQ(a["x"], 5);            // X 20 from two breaks, 10 for coins, 5 for stamina
  EXPECT_GT(a["ex"].get<int>(), 100);  // a minute of riding with jumps

  RunResult again = runGame(" --headless --seconds 1" + data);
  ASSERT_EQ(again.code, 0) << again.out;
  auto b = nlohmann::json::parse(lastLine(again.out));
  // Stamina is left out of this list because it may rise between the runs; it gets its own check
  // below.
  for (const char* k : {"name", "language", "bots", "coin", "x", "ex", "skaters"}) EXPECT_EQ(b[k], a[k]) << k;
  EXPECT_GE(b["stamina"].get<int>(), a["stamina"].get<int>());  // it only recovers meanwhile
}

TEST(HeadlessRun, ARunThatCouldNotSaveExitsNonZero) {
  TmpDir d;
  // A data folder that cannot be made: its parent is a plain file.
  std::ofstream(d / "file") << "x";
  RunResult r = runGame(" --headless --seconds 1 --seed 3 --data-dir " + (d / "file") + "/data");
  // The run still prints its summary when saving fails; the failure shows in exit code 3 and in
  // the saved flag.
  EXPECT_EQ(r.code, 3) << r.out;
  auto summary = nlohmann::json::parse(lastLine(r.out));
  EXPECT_EQ(summary["saved"], false);
  // The same run with a usable folder must succeed, which ties the failure above to the folder.
  RunResult ok = runGame(" --headless --seconds 1 --seed 3 --data-dir " + (d / "fine"));
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(nlohmann::json::parse(lastLine(ok.out))["saved"], true);
}

TEST(HeadlessRun, TheTerminalShowsDebugLinesOnlyWhenAskedFor) {
  TmpDir d;
  auto stderrOf = [&](const std::string& env, const std::string& args) {
    // The order of the redirections matters: stderr is first sent to the pipe, then stdout alone
    // goes to /dev/null. The other way round both would be lost.
    std::string cmd = env + " " + std::string(JIB_BINARY) + " --headless --seconds 2 --seed 4 --data-dir " + (d / "data") +
                      " " + args + " 2>&1 >/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
  };
  std::string quiet = stderrOf("", "");
  EXPECT_EQ(quiet.find("ReservePark"), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("HOST: "), std::string::npos) << quiet;
  // Each run starts with an empty folder, so the logging option is the one thing that differs.
  fs::remove_all(d / "data");
  std::string verbose = stderrOf("", "--verbose");
  EXPECT_NE(verbose.find("ReservePark"), std::string::npos) << verbose;
  fs::remove_all(d / "data");
  // The shell reads the leading assignment as an environment variable for this one command, which
  // tests the second way to turn the debug lines on.
  EXPECT_NE(stderrOf("JIBPARK_LOG=debug", "").find("ReservePark"), std::string::npos);
}

TEST(HeadlessRun, AVisitToAPickedParkNeverTouchesTheOwnParkFile) {
  TmpDir d;
  const std::string data = " --seed 2 --data-dir " + (d / "data");
  // A first short run creates the player's own park file, which the visits below must leave as it
  // is.
  ASSERT_EQ(runGame(" --headless --seconds 1" + data).code, 0);
  std::string parkFile;
  for (const auto& e : fs::directory_iterator(d / "data"))
    if (e.path().filename().string().rfind("pj_", 0) == 0) parkFile = e.path().string();
  ASSERT_FALSE(parkFile.empty());
  const std::string before = slurp(parkFile);
  // Both scripts share this way into the other park. One quits while still there, the other goes
  // home first, so the file is checked after either ending.
  const std::string go = "0.5 tap btnMenu\n1.5 tap btnOtherPark\n3 tap btnParkPick3\n4 tap btnGoPark\n5 stick 0 1\n";
  std::ofstream(d / "stay.txt") << go << "12 quit\n";
  std::ofstream(d / "home.txt") << go << "12 stick 0 0\n13 tap btnMenu\n14 tap btnGoMy\n15 stick 0 1\n18 quit\n";

  auto there = nlohmann::json::parse(lastLine(runGame(" --headless --seconds 20 --script " + (d / "stay.txt") + data).out));
  EXPECT_EQ(there["errors"], 0);
  EXPECT_NE(there["park"], "own");
  // The summary gives the same park as the current one and as the one visited, and it is not the
  // player's own.
  EXPECT_EQ(there["park"], there["visited"]);
  EXPECT_EQ(there["skaters"], 2);  // the player and the bot in the owner's look
  EXPECT_GT(there["parkObjects"].get<int>(), 10);
  EXPECT_EQ(slurp(parkFile), before);

  auto home = nlohmann::json::parse(lastLine(runGame(" --headless --seconds 20 --script " + (d / "home.txt") + data).out));
  EXPECT_EQ(home["park"], "own");
  // This run starts again from the same seed and picks the same entry, so it must arrive at the
  // same park.
  EXPECT_EQ(home["visited"], there["visited"]);
  EXPECT_EQ(home["skaters"], 4);
  // Byte for byte the same, also after riding in the own park again.
  EXPECT_EQ(slurp(parkFile), before);
}

TEST(HeadlessRun, AReleasedParkFindsVisitorsAndTheirExHoursLater) {
  TmpDir d;
  const std::string data = " --seed 2 --data-dir " + (d / "data");
  std::ofstream(d / "release.txt") << "0.5 tap btnMenu\n1.5 tap btnEditPark\n2.5 tap btnRelease\n3 tap btnOk\n"
                                      "3.5 tap btnCapture\n5.5 tap btnOk\n6 tap btnEnd\n7 quit\n";
  auto released = nlohmann::json::parse(lastLine(
      runGame(" --headless --seconds 8 --now \"03/01/2026 08:00:00\" --script " + (d / "release.txt") + data).out));
  EXPECT_EQ(released["visitors"], 0);
  // The balance after the release is the base for the later check, since the amount itself is not
  // fixed here.
  const int ex = released["ex"];
  // The clock is set 6.5 hours ahead on the same data folder, so the visits come from the time
  // between two runs and not from the one second played.
  auto later = nlohmann::json::parse(lastLine(runGame(" --headless --seconds 1 --now \"03/01/2026 14:30:00\"" + data).out));
  EXPECT_GT(later["visitors"].get<int>(), 0);
  EXPECT_GT(later["visitEx"].get<int>(), 0);
  EXPECT_EQ(later["ex"], ex + later["visitEx"].get<int>());
  // Started again at once, the same visitors are there and bring nothing new.
  auto again = nlohmann::json::parse(lastLine(runGame(" --headless --seconds 1 --now \"03/01/2026 14:30:10\"" + data).out));
  EXPECT_EQ(again["visitors"], later["visitors"]);
  // visitEx is what this start added, not a running total: ten seconds later it is 0, while the
  // visitors and the balance stay.
  EXPECT_EQ(again["visitEx"], 0);
  EXPECT_EQ(again["ex"], later["ex"]);
}
