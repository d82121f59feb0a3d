// The whole park scene (hub, dialog, header, camera, park editor, the player's skater and
// the edit screens) over a scratch data folder, bots off, language "en", and a host that
// records its calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "park/JibList.h"
#include "park/ParkEditor.h"
#include "scene/GameScenes.h"
#include "startup/HostBridge.h"
#include "tests/support/ScratchData.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIEditPark.h"
#include "ui/UIEditTrick.h"
#include "ui/UIGacha.h"

// Answers yes to any has() question and only notes the names passed to invoke(), so a test can
// count the calls without a real host.
struct RecordingHost : Host::HostApp {
  std::vector<std::string> calls;
  bool has(const std::string&) const override { return true; }
  void invoke(const std::string& m) override { calls.push_back(m); }
  int count(const std::string& m) const { return int(std::count(calls.begin(), calls.end(), m)); }
};

// SetUp() puts the store, prefs, random seed and host in place before the scene loads, because its
// objects may read them as they start. Tests then drive the world by hand through frames() and
// tap().
struct EditScreens : ::testing::Test {
  std::unique_ptr<eng::World> world;
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  std::string dir;

  void SetUp() override {
    eng::Log::setEcho(false);
    dir = testsupport::uniqueScratchDir("jib-editscreens-");
    testsupport::freshStore(dir);
    eng::Prefs::setString("Bot", "False");
    eng::Prefs::setString("Language", "en");
    eng::Prefs::setString("UserID", "tester");
    eng::Random::seed(5);
    eng::Input::reset();
    eng::UI::reset();
    eng::App::setScreenSize(1920, 1080);
    world = testsupport::standardWorld();
    registerGameScenes();
    Host::setHost(host);
    eng::Scenes::load("SoloPark");
    // The load requested above takes effect here; the frames after it let the new objects start.
    eng::Scenes::applyPending();
    frames(3);
  }
  void TearDown() override {
    eng::Time::setTimeScale(1);
    // The world goes before the UI, DB and prefs, so objects being destroyed can still reach them.
    world.reset();
    eng::UI::reset();
    eng::Scenes::clearRegistry();
    Host::setHost(nullptr);
    eng::Input::reset();
    DB::resetInstance();
    eng::Prefs::close();
    eng::Files::setDataDir("");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      eng::Input::beginFrame();
      world->frame(1.0f / 60);
    }
  }
  // Runs a frame after the press so that its effect can be checked at once; false means the press
  // did not go through.
  bool tap(const std::string& name) {
    bool ok = eng::UI::press(name);
    frames(1);
    return ok;
  }
  bool showing(const std::string& name) {
    eng::Widget* w = eng::UI::find(name);
    return w && w->visibleInHierarchy();
  }
  // A missing widget reads as empty text, the same as a blank one.
  std::string text(const std::string& name) {
    eng::Widget* w = eng::UI::find(name);
    return w ? w->text : std::string();
  }
  UIDialog* dialog() { return UIDialog::instance(); }
  // The visibility test comes first, so the dialog is not touched while hidden or absent, and the
  // text must match exactly.
  bool dialogSays(const std::string& t) { return showing("goDialog") && dialog()->txQuestion->text == t; }
  void closeDialog() {
    if (showing("btnOk")) tap("btnOk");
  }
  ParkEditor* pe() { return ParkEditor::instance(); }
  JibList* jl() { return ParkEditor::instance()->jibList; }
  UIEditPark* ep() { return UIEditPark::instance(); }
  void openMenu() {
    UIController::instance()->OpenMenu();
    frames(2);
  }
  // Through the main menu's own button, as a player opens it.
  void openEditPark() {
    openMenu();
    closeDialog();
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(tap("btnEditPark"));
    frames(2);
  }
};
