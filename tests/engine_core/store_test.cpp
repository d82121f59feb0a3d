/*
 * Exercises the settings store, the file helpers, date text and the random generator against real
 * files on disk. Prefs, Files and Random are used through static calls, so their state outlives a
 * single test. TempDir therefore gives a test its own data folder and has to be constructed before
 * Prefs::open(), which looks for its file there. Settings are visible in memory at once and reach
 * the file on a flush, so tests reopen the store to learn what was really written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/random.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
struct TempDir {
  std::string path;
  TempDir() {
    // The random part keeps folders apart, so a test does not start with files from another.
    path = (fs::temp_directory_path() / ("jib-core-" + std::to_string(Random::next()))).string();
    fs::create_directories(path);
    Files::setDataDir(path);
  }
  ~TempDir() {
    // Closing may still write pending settings, so it comes before the data folder is changed and
    // deleted.
    Prefs::close();
    Files::setDataDir("");
    fs::remove_all(path);
  }
};
}  // namespace

TEST(Prefs, WritesSurviveARestartOnlyAfterFlush) {
  TempDir d;
  Prefs::open();
  Prefs::setString("Language", "ja");
  Prefs::setInt("STAMINA", 40);
  EXPECT_EQ(Prefs::getInt("STAMINA"), 40);  // visible at once
  Prefs::flush();
  Prefs::setString("Sound", "False");     // never flushed
  // Reopen without the implicit flush of close(): simulate a crash by reading the file anew.
  {
    std::string file = Files::dataPath("prefs.sqlite");
    fs::copy_file(file, file + ".copy");
    // The copy was taken before this call, so whatever opening does to the previous store cannot
    // reach the file being read.
    Prefs::open(file + ".copy");
    EXPECT_EQ(Prefs::getString("Language"), "ja");
    // The default of -1 tells a stored 40 from a missing key.
    EXPECT_EQ(Prefs::getInt("STAMINA", -1), 40);
    EXPECT_FALSE(Prefs::has("Sound"));
  }
}

TEST(Prefs, ABatchIsOneTransactionAndNothingOfItIsLost) {
  TempDir d;
  Prefs::open();
  // The count is compared as a difference, because commits of earlier tests in the same process
  // may be in it.
  long before = Prefs::commitCount();
  {
    Prefs::Batch outer;
    Prefs::setString("STAMINA", "40");
    // Inside a batch a flush reports success although nothing is committed yet.
    EXPECT_TRUE(Prefs::flush());
    {
      Prefs::Batch inner;
      Prefs::setString("START_RECOVER", "now");
      Prefs::flush();
    }
    EXPECT_EQ(Prefs::commitCount(), before) << "held until the outermost batch ends";
  }
  EXPECT_EQ(Prefs::commitCount(), before + 1);
  // Closing inside a batch still writes what is pending.
  {
    Prefs::Batch b;
    Prefs::setString("COIN", "5");
    Prefs::flush();
    // b is still in scope, so its destructor runs after the store has been closed.
    Prefs::close();
  }
  Prefs::open();
  EXPECT_EQ(Prefs::getString("COIN"), "5");
  EXPECT_EQ(Prefs::getString("START_RECOVER"), "now");
}

TEST(Files, StaleTemporariesOfDeadProcessesGo) {
  TempDir d;
  const std::string dir = Files::dataDir();
  // The suffix is the writer's process id; this one is above the largest id Linux hands out, so no
  // such process exists.
  ASSERT_TRUE(Files::writeText(dir + "/pj_a.json.tmp-999999999", "x"));
  // The parent process is alive, so its temporary counts as in use and must stay. That leaves one
  // file to remove: the other stale one has a different prefix.
  ASSERT_TRUE(Files::writeText(dir + "/pj_a.json.tmp-" + std::to_string(::getppid()), "x"));
  ASSERT_TRUE(Files::writeText(dir + "/pj_a.json", "{}"));
  ASSERT_TRUE(Files::writeText(dir + "/other.json.tmp-999999999", "x"));
  EXPECT_EQ(Files::clearStaleTemps(dir, "pj_", ".json"), 1);
  EXPECT_TRUE(Files::exists(dir + "/pj_a.json"));
  EXPECT_TRUE(Files::exists(dir + "/other.json.tmp-999999999"));
}

TEST(Prefs, DeleteAndDeleteAll) {
  TempDir d;
  Prefs::open();
  Prefs::setString("a", "1");
  Prefs::setString("b", "2");
  Prefs::flush();
  Prefs::deleteKey("a");
  EXPECT_FALSE(Prefs::has("a"));
  Prefs::flush();
  Prefs::open();
  EXPECT_FALSE(Prefs::has("a"));
  EXPECT_EQ(Prefs::getString("b"), "2");
  Prefs::deleteAll();
  // Set after deleteAll but before the flush: the order must hold, so that b goes and c stays.
  Prefs::setString("c", "3");
  Prefs::flush();
  Prefs::open();
  EXPECT_FALSE(Prefs::has("b"));
  EXPECT_EQ(Prefs::getString("c"), "3");
  EXPECT_EQ(Prefs::getInt("c"), 3);
  Prefs::setString("notnum", "12x");
  // The whole text has to be a number; trailing characters give the default instead of 12.
  EXPECT_EQ(Prefs::getInt("notnum", 7), 7);
}

TEST(Prefs, UnusableFileIsLeftAlone) {
  TempDir d;
  std::string file = Files::dataPath("prefs.sqlite");
  ASSERT_TRUE(Files::writeText(file, "this is not a database"));
  Prefs::open();
  Prefs::setString("k", "v");
  EXPECT_EQ(Prefs::getString("k"), "v");  // works in memory
  EXPECT_FALSE(Prefs::flush());
  Prefs::close();
  // Neither the failed flush nor close may overwrite a file that SQLite cannot read.
  EXPECT_EQ(*Files::readText(file), "this is not a database");
}

TEST(Files, DataFolderRules) {
  Files::setDataDir("");
  setenv("JIBPARK_DATA_DIR", "/tmp/jib-env-dir", 1);
  EXPECT_EQ(Files::dataDir(), "/tmp/jib-env-dir");
  unsetenv("JIBPARK_DATA_DIR");
  Files::setDataDir("");
  setenv("XDG_DATA_HOME", "/tmp/jib-xdg", 1);
  // XDG_DATA_HOME is a shared base, so the program's own folder is appended, whereas
  // JIBPARK_DATA_DIR is used as it stands.
  EXPECT_EQ(Files::dataDir(), "/tmp/jib-xdg/jibpark");
  unsetenv("XDG_DATA_HOME");
  Files::setDataDir("");
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  if (!home.empty()) {
    EXPECT_EQ(Files::dataDir(), home + "/.local/share/jibpark");
  }
  Files::setDataDir("/tmp/jib-explicit/");
  // The trailing slash is dropped, so paths can be joined with one.
  EXPECT_EQ(Files::dataDir(), "/tmp/jib-explicit");
  Files::setDataDir("");
  fs::remove_all("/tmp/jib-env-dir");
  fs::remove_all("/tmp/jib-xdg");
  fs::remove_all("/tmp/jib-explicit");
}

TEST(Files, WholeFileWriteReplacesAtomically) {
  TempDir d;
  std::string f = Files::dataPath("pj_x.json");
  ASSERT_TRUE(Files::writeText(f, "old"));
  ASSERT_TRUE(Files::writeText(f, "new text"));
  EXPECT_EQ(*Files::readText(f), "new text");
  // No temporary file is left behind.
  EXPECT_EQ(Files::list(d.path), std::vector<std::string>{"pj_x.json"});
  EXPECT_FALSE(Files::readText(Files::dataPath("missing")).has_value());
  // Linux refuses new folders under /proc, even to root, so this fails for any user and must
  // return false.
  EXPECT_FALSE(Files::writeText("/proc/definitely/not/here", "x"));
}

TEST(Clock, DateTextBothWays) {
  // Pinning the zone keeps the expected milliseconds the same on every machine; tzset makes the C
  // library take up the new value.
  setenv("TZ", "UTC", 1);
  tzset();
  auto ms = Clock::parseDate("02/01/2019 00:00:00");
  ASSERT_TRUE(ms.has_value());
  // Month comes first: 1 February 2019 is 17928 days after the epoch, times 86400000 ms.
  EXPECT_EQ(*ms, 1548979200000LL);
  EXPECT_EQ(Clock::formatDate(*ms), "02/01/2019 00:00:00");
  EXPECT_EQ(Clock::formatDate(*ms + 13 * 3600 * 1000 + 61000), "02/01/2019 13:01:01");
  // Impossible dates are refused, not rolled over: 30 February does not become 2 March, and hour
  // 24 does not become the next day.
  for (const char* bad : {"", "2019-02-01 00:00:00", "13/01/2019 00:00:00", "02/30/2019 00:00:00",
                          "02/01/2019 24:00:00", "02/01/2019 00:00:00x", "garbage"})
    EXPECT_FALSE(Clock::parseDate(bad).has_value()) << bad;
}

TEST(Random, SeededIsRepeatableAndInRange) {
  Random::seed(42);
  std::vector<float> a;
  for (int i = 0; i < 5; ++i) a.push_back(Random::value());
  Random::seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::value(), a[i]);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
    float f = Random::range(-2.f, 2.f);
    ASSERT_GE(f, -2.f);
    ASSERT_LE(f, 2.f);
  }
  // Whole numbers exclude the upper bound, leaving 3, 4, 5 and 6. With 2000 draws, missing one of
  // them is practically impossible.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(Random::range(5, 5), 5);
}
