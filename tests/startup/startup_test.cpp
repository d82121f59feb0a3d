/*
 * Tests the start of the game: calls to the host and messages back from it, the desktop host's
 * dialogs, removal of saved data, on-screen notices and the splash scene. Calls go out by method
 * name through Host::Call, either to a recording fake or to DesktopHost, and answers come back
 * through Host::SendMessage to a named object. Host, DB, preferences, UI, audio pause, quit
 * request and scene registry are shared by the whole process, so the fixture resets them around
 * each test. Time passes only when a test runs frames, which makes the timed dialogs repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "data/DB.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "startup/DesktopHost.h"
#include "startup/HostBridge.h"
#include "startup/SaveNotice.h"
#include "startup/ScreenNote.h"
#include "startup/Splash.h"
#include "tests/support/ScratchData.h"
#include "ui/Style.h"
#include "ui/UIDialog.h"

namespace {

// A host that answers from a list of known method names and records what it was asked to do. With
// throws set it fails after being called.
struct Recording : Host::HostApp {
  std::vector<std::string> known{"ShowAD"};
  std::vector<std::string> calls;
  bool throws = false;
  bool has(const std::string& m) const override {
    return std::find(known.begin(), known.end(), m) != known.end();
  }
  void invoke(const std::string& m) override {
    // Recorded before the throw, so a failing call still counts as having reached the host.
    calls.push_back(m);
    if (throws) throw std::runtime_error("host broke");
  }
};

// Brings the process-wide state to a known start and collects log lines, so tests can check
// behaviour that shows only in the log.
struct StartupTest : ::testing::Test {
  std::unique_ptr<eng::World> world;
  std::vector<std::string> lines;
  int handler = -1;

  void SetUp() override {
    eng::Log::setEcho(false);
    testsupport::freshStore(testsupport::emptiedProcessScratchDir("jib_startup_test_"));
    // Set after freshStore, which resets the DB and would drop the language. Notice texts are
    // compared in English.
    DB::instance().Lang = "en";
    eng::Audio::setPaused(false);
    eng::App::resetQuit();
    eng::UI::reset();
    world = testsupport::standardWorld();
    // The handler captures this fixture, so it must be removed before the fixture is destroyed;
    // the id is kept for that.
    handler = eng::Log::addHandler([this](eng::LogLevel, const std::string& l) { lines.push_back(l); });
  }
  void TearDown() override {
    // Removed first, so what the rest of the teardown logs no longer reaches this fixture.
    eng::Log::removeHandler(handler);
    world.reset();
    eng::UI::reset();
    Host::setHost(nullptr);
    eng::Scenes::clearRegistry();
    eng::Audio::setPaused(false);
    eng::App::resetQuit();
    DB::resetInstance();
  }
  void frames(float seconds) {
    // Rounds to the nearest whole frame: 0.02 s is 1.2 frames and runs one, 1.5 s runs 90.
    for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) {
      eng::Input::beginFrame();
      world->frame(1.0f / 60);
    }
  }
  bool logged(const std::string& l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
};

// Call returns true only if a host is set, has the method and returns normally. The other cases
// give false, so callers need no checks of their own.
TEST_F(StartupTest, HostCallsNeverFailTheCaller) {
  EXPECT_FALSE(Host::Call("ShowAD"));  // no host at all
  auto h = std::make_shared<Recording>();
  Host::setHost(h);
  EXPECT_TRUE(Host::Call("ShowAD"));
  EXPECT_FALSE(Host::Call("ShowNothing"));  // the host lacks it: ignored
  EXPECT_EQ(h->calls, std::vector<std::string>{"ShowAD"});
  h->throws = true;
  // The exception stays inside Call, and the second recorded entry shows that the host was really
  // reached.
  EXPECT_NO_THROW(EXPECT_FALSE(Host::Call("ShowAD")));
  EXPECT_EQ(h->calls.size(), 2u);
}

TEST_F(StartupTest, MessagesReachOnlyTheNamedReceiver) {
  auto* dlg = eng::GameObject::create(Host::kReceiverObject)->addComponent<UIDialog>();
  frames(0.02f);
  // Selects the reward that the callback pays: 4 adds 300 here, and 1 adds 10 in the offer test
  // below.
  dlg->cashVideoNum = 4;
  EXPECT_FALSE(Host::SendMessage("SomeoneElse", "CashVideo_CallBack"));
  EXPECT_EQ(DB::instance().CurrentChargedX, 0);
  EXPECT_TRUE(Host::SendMessage(Host::kReceiverObject, "CashVideo_CallBack"));
  EXPECT_EQ(DB::instance().CurrentChargedX, 300);
  // True says only that the message was delivered; this one leaves the balance as it was.
  EXPECT_TRUE(Host::SendMessage(Host::kReceiverObject, "ShowVIVO"));
  EXPECT_EQ(DB::instance().CurrentChargedX, 300);
}

TEST_F(StartupTest, DesktopHostLogsCallsAndIgnoresUnknownOnes) {
  DesktopHost* h = Host::installDesktopHost();
  ASSERT_NE(h, nullptr);
  // A null result means a host was already there, and the first one stays in use.
  EXPECT_EQ(Host::installDesktopHost(), nullptr);  // one host only
  for (const char* m : {"ShowStartVideo", "ShowStart", "ShowMi", "ShowAD", "ShowYS", "ShowControl"})
    EXPECT_TRUE(Host::Call(m)) << m;
  EXPECT_FALSE(Host::Call("ShowVIVO"));
  EXPECT_TRUE(logged("HOST: ShowAD"));
  // Six, because the unknown ShowVIVO was turned away before it could be recorded.
  EXPECT_EQ(h->calls.size(), 6u);
  EXPECT_EQ(eng::UI::find("HostOffer"), nullptr);  // adverts show nothing
}

// Follows the reward from the call through the offer to the callback, once by waiting and once by
// skipping. Each way pays 10.
TEST_F(StartupTest, CashVideoShowsAnOfferThenCallsBack) {
  auto* dlg = eng::GameObject::create(Host::kReceiverObject)->addComponent<UIDialog>();
  DesktopHost* h = Host::installDesktopHost();
  frames(0.02f);
  dlg->cashVideoNum = 1;
  Host::Call("CashVideo");
  EXPECT_TRUE(h->offerShowing());
  ASSERT_NE(eng::UI::find("HostOffer"), nullptr);
  EXPECT_EQ(DB::instance().CurrentChargedX, 0);
  // The break can be skipped only after its first seconds.
  EXPECT_FALSE(eng::UI::press("HostOfferClose"));
  frames(1.5f);
  EXPECT_FALSE(eng::UI::press("HostOfferClose"));
  EXPECT_TRUE(h->offerShowing());
  // Together with the 1.5 s above this makes 5.2 s, by which time the offer has closed itself and
  // paid.
  frames(3.7f);
  EXPECT_FALSE(h->offerShowing());
  EXPECT_EQ(eng::UI::find("HostOffer"), nullptr);
  EXPECT_EQ(DB::instance().CurrentChargedX, 10);

  // Skipping completes it at once, and only once.
  Host::Call("CashVideo");
  // Skipping was still refused at 1.5 s and is allowed at 2.1 s.
  frames(2.1f);
  ASSERT_TRUE(eng::UI::press("HostOfferClose"));
  EXPECT_EQ(DB::instance().CurrentChargedX, 20);
  // Lets the skipped offer's remaining time run, to show that no second payment follows: the
  // balance stays at 20.
  frames(3);
  EXPECT_EQ(DB::instance().CurrentChargedX, 20);
}

TEST_F(StartupTest, CleanPackageDataAsksThenRemovesTheDataFiles) {
  DesktopHost* h = Host::installDesktopHost();
  ASSERT_TRUE(eng::Files::writeText(eng::Files::dataPath("pj_someone.json"), "{}"));
  eng::Prefs::setString("Language", "en");
  // Writes the preference out, so there is stored data to remove and not just a value in memory.
  eng::Prefs::flush();

  Host::Call("CleanPackageData");
  ASSERT_TRUE(h->confirmShowing());
  // Answering no must leave both the files and the running game alone.
  ASSERT_TRUE(eng::UI::press("HostConfirmNo"));
  EXPECT_TRUE(eng::Files::exists(eng::Files::dataPath("pj_someone.json")));
  EXPECT_FALSE(eng::App::quitRequested());

  Host::Call("CleanPackageData");
  ASSERT_TRUE(eng::UI::press("HostConfirmYes"));
  EXPECT_FALSE(eng::Files::exists(eng::Files::dataPath("pj_someone.json")));
  EXPECT_FALSE(eng::Prefs::has("Language"));
  // Removal also asks the game to quit.
  EXPECT_TRUE(eng::App::quitRequested());
}

TEST_F(StartupTest, DataRemovalTakesOnlyTheGamesOwnFiles) {
  namespace fs = std::filesystem;
  const std::string dir = eng::Files::dataDir();
  // Somewhere outside the data folder that links point into.
  const std::string outside = dir + "-outside";
  fs::create_directories(outside);
  ASSERT_TRUE(eng::Files::writeText(outside + "/precious.txt", "keep"));
  ASSERT_TRUE(eng::Files::writeText(outside + "/target.json", "keep"));

  const std::vector<std::string> game = {"pj_abc.json", "pj_abc.json.tmp-12345", "pj_abc.json.damaged-1700000000",
                                         "screenshot-20260101-120000.png", "capture.png"};
  // Near misses on purpose: a park prefix with another ending, names that begin like the
  // preference file, another picture type, and a park name that does not start the file name.
  const std::vector<std::string> foreign = {"notes.txt", "pj_notes.txt", "prefs.sqlite.bak", "prefstash.json",
                                            "screenshot.jpg", "my-pj_abc.json"};
  for (const auto& n : game) ASSERT_TRUE(eng::Files::writeText(dir + "/" + n, "x")) << n;
  for (const auto& n : foreign) ASSERT_TRUE(eng::Files::writeText(dir + "/" + n, "x")) << n;
  fs::create_directories(dir + "/pj_folder.json");  // a folder with a park's name stays
  // Both links have park file names. Removal must take the link itself; following it would delete
  // files outside the data folder.
  fs::create_symlink(outside + "/target.json", dir + "/pj_link.json");
  fs::create_symlink(outside, dir + "/pj_dirlink.json");

  int n = DesktopHost::deleteDataFiles();
  // Five game files and two links make 7; the folder named like a park is neither removed nor
  // counted.
  EXPECT_EQ(n, int(game.size()) + 2);  // the two links go as links
  // symlink_status looks at the entry itself. A plain exists follows links and would report a
  // dangling one as gone.
  for (const auto& f : game) EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/" + f))) << f;
  for (const auto& f : foreign) EXPECT_TRUE(fs::exists(dir + "/" + f)) << f;
  // The preference file stays, even though it lies in the same folder.
  EXPECT_TRUE(fs::exists(dir + "/prefs.sqlite"));
  EXPECT_TRUE(fs::is_directory(dir + "/pj_folder.json"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/pj_link.json")));
  EXPECT_EQ(eng::Files::readText(outside + "/target.json").value_or(""), "keep");
  EXPECT_EQ(eng::Files::readText(outside + "/precious.txt").value_or(""), "keep");
  // The scratch folder's own cleanup does not cover this sibling, so the test removes it.
  fs::remove_all(outside);
}

TEST_F(StartupTest, AFailedSaveShowsOneNotice) {
  SaveNotice notice;
  // A store that cannot be opened keeps its values in memory; its flush fails.
  const std::string file = eng::Files::dataDir() + "/plainfile";
  ASSERT_TRUE(eng::Files::writeText(file, "x"));
  // A plain file stands where the path needs a folder, so the store cannot be opened there.
  eng::Prefs::open(file + "/prefs.sqlite");
  eng::Prefs::setString("Language", "en");
  EXPECT_FALSE(eng::Prefs::flush());
  notice.check();
  EXPECT_TRUE(notice.shown());
  ASSERT_NE(eng::UI::find("SaveNotice"), nullptr);
  EXPECT_NE(eng::UI::find("SaveNoticeText")->text.find("cannot save"), std::string::npos);
  eng::UI::reset();  // a scene load drops the UI before the player closed it
  // The notice counts as done only when the player closes it, so losing its widgets brings it back
  // at the next check.
  notice.check();
  ASSERT_NE(eng::UI::find("SaveNotice"), nullptr) << "shown again";
  ASSERT_TRUE(eng::UI::press("btnSaveNoticeOk"));
  EXPECT_EQ(eng::UI::find("SaveNotice"), nullptr);
  // Later failures do not bring it back.
  eng::Prefs::setString("Language", "ja");
  EXPECT_FALSE(eng::Prefs::flush());
  // After OK the notice stays away, even though this flush failed as well.
  notice.check();
  EXPECT_EQ(eng::UI::find("SaveNotice"), nullptr);
  // Returns to the normal store in the data folder, so the teardown does not run on the broken
  // one.
  eng::Prefs::open();
}

TEST_F(StartupTest, AScreenNoteShowsItsLineAndGoesAwayByItself) {
  ScreenNote& note = screenNote();
  EXPECT_EQ(&note, &screenNote()) << "one per world";
  note.show("Screenshot saved to /tmp/a.png");
  ASSERT_NE(eng::UI::find("ScreenNoteText"), nullptr);
  EXPECT_EQ(eng::UI::find("ScreenNoteText")->text, "Screenshot saved to /tmp/a.png");
  frames(2);
  note.show("Screenshot saved to /tmp/b.png");  // replaces, and starts its time again
  EXPECT_EQ(eng::UI::find("ScreenNoteText")->text, "Screenshot saved to /tmp/b.png");
  // Had the second show not restarted the time, the 2 s already spent would have ended the note
  // before this point.
  frames(note.seconds - 0.5f);
  EXPECT_TRUE(note.showing());
  // Passes the end by half a second.
  frames(1);
  EXPECT_FALSE(note.showing());
  EXPECT_EQ(eng::UI::find("ScreenNote"), nullptr);
}

// Adds the splash scene with a recording host. Building is a separate step from SetUp, so a test
// can first store preferences or pause the audio that the splash reads or changes as it starts.
struct SplashTest : StartupTest {
  Splash* splash = nullptr;
  std::shared_ptr<Recording> host = std::make_shared<Recording>();
  void build() {
    host->known = {"ShowStartVideo", "ShowStart", "CleanPackageData"};
    Host::setHost(host);
    eng::Scenes::registerScene("Splash", 0, [] { buildSplashScene(); });
    // An empty scene is enough, since the tests check only that START leads to it.
    eng::Scenes::registerScene("SoloPark", 1, [] {});
    eng::Scenes::load(0);
    // load only asks for the scene; this carries the change out, so the objects searched below
    // exist.
    eng::Scenes::applyPending();
    for (auto* go : world->allObjects())
      if (auto* s = go->getComponent<Splash>()) splash = s;
    frames(0.02f);
  }
};

TEST_F(SplashTest, StoredMusicOffStartsPausedAndMusicOnResumes) {
  // The stored value is reversed from what its name suggests: 1 means music off, 0 means on. The
  // button presses below write the same values.
  eng::Prefs::setInt("music", 1);
  build();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(host->calls.front(), "ShowStartVideo");
  EXPECT_TRUE(eng::Audio::paused());
  ASSERT_TRUE(eng::UI::press("btnSetting"));
  EXPECT_TRUE(splash->settingPanel->visible);
  // The title plays its loop; the buttons show which choice is set.
  ASSERT_NE(splash->music, nullptr);
  EXPECT_TRUE(splash->music->isPlaying());
  EXPECT_TRUE(splash->music->loop);
  EXPECT_EQ(splash->music->clipName(), "bgmWait");
  // Tells the chosen button by the red part of its colour alone, compared with the accent colour.
  auto chosen = [](const char* name) { return eng::UI::find(name)->color.r == Style::kAccent.r; };
  EXPECT_TRUE(chosen("btnMusicOff"));
  EXPECT_FALSE(chosen("btnMusicOn"));
  ASSERT_TRUE(eng::UI::press("btnMusicOn"));
  EXPECT_FALSE(eng::Audio::paused());
  EXPECT_EQ(eng::Prefs::getInt("music", -1), 0);
  EXPECT_TRUE(chosen("btnMusicOn"));
  EXPECT_FALSE(chosen("btnMusicOff"));
  ASSERT_TRUE(eng::UI::press("btnMusicOff"));
  EXPECT_TRUE(eng::Audio::paused());
  EXPECT_EQ(eng::Prefs::getInt("music", -1), 1);
  EXPECT_TRUE(chosen("btnMusicOff"));
  ASSERT_TRUE(eng::UI::press("btnSettingClose"));
  EXPECT_FALSE(splash->settingPanel->visible);
}

TEST_F(SplashTest, MusicPlaysByDefault) {
  // Paused beforehand, so the check shows that the splash itself resumes audio when no choice is
  // stored.
  eng::Audio::setPaused(true);
  build();
  EXPECT_FALSE(eng::Audio::paused());
}

TEST_F(SplashTest, StartLoadsTheParkAndDataRemovalGoesToTheHost) {
  build();
  EXPECT_EQ(eng::Scenes::currentIndex(), 0);
  ASSERT_TRUE(eng::UI::press("btnSetting"));
  ASSERT_TRUE(eng::UI::press("btnZhuxiao"));
  EXPECT_EQ(host->calls.back(), "CleanPackageData");
  // The button only passes the request to the host; the splash neither deletes anything nor closes
  // its panel.
  EXPECT_TRUE(splash->settingPanel->visible);
  ASSERT_TRUE(eng::UI::press("btnStart"));
  EXPECT_EQ(host->calls.back(), "ShowStart");
  // The press only queues the change; the next frame makes it.
  EXPECT_TRUE(eng::Scenes::pending());
  frames(0.02f);
  EXPECT_EQ(eng::Scenes::current(), "SoloPark");
}

TEST_F(SplashTest, OpenSettingsCoverTheTitleButtons) {
  build();
  eng::Widget* start = eng::UI::find("btnStart");
  ASSERT_NE(start, nullptr);
  // The centre of START, taken before the settings open and used for both clicks.
  const eng::Vec2 c = start->worldTopLeft() + start->worldSize() * 0.5f;
  // Press and release come in separate frames, as from a real pointer. Going through the position
  // tests what covers what, which a press by widget name would not show.
  auto click = [&] {
    eng::Input::beginFrame();
    eng::Input::setPointer(c, true);
    world->frame(1.0f / 60);
    eng::Input::beginFrame();
    eng::Input::setPointer(c, false);
    world->frame(1.0f / 60);
  };
  ASSERT_TRUE(eng::UI::press("btnSetting"));
  EXPECT_NE(eng::UI::hitTest(c), start);
  click();  // a click where START shows through lands on the settings
  EXPECT_EQ(eng::Scenes::currentIndex(), 0);
  EXPECT_FALSE(eng::Scenes::pending());
  ASSERT_TRUE(eng::UI::press("btnSettingClose"));
  // The same click now starts the game, which proves that the point was on START and that only the
  // open panel had blocked it.
  click();
  frames(0.02f);
  EXPECT_EQ(eng::Scenes::current(), "SoloPark");
}

TEST_F(StartupTest, SmallStartUpBehaviours) {
  auto* go = eng::GameObject::create("Logo");
  go->addComponent<EntryPoint>();
  go->addComponent<QuitOnEscapeOrBack>();
  auto* t = eng::GameObject::create("Panel");
  t->addComponent<ShowTest>();
  frames(0.5f);  // 30 frames: 30 degrees
  // The logo turns one degree a frame, so 30 frames give 30 degrees.
  EXPECT_NEAR(go->transform().eulerAngles().y, 30, 1e-3f);
  // Switching the object off and on makes ShowTest log its name with Hide and then Show.
  t->setActive(false);
  t->setActive(true);
  EXPECT_TRUE(logged("PanelHide"));
  EXPECT_TRUE(logged("PanelShow"));
  EXPECT_FALSE(eng::App::quitRequested());
  eng::Input::beginFrame();
  eng::Input::setKey("Escape", true);
  // Runs the world directly, because frames() would begin a new input frame after the key was set.
  world->frame(1.0f / 60);
  EXPECT_TRUE(eng::App::quitRequested());
}

}  // namespace
