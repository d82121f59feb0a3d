// The park scene as the game builds it (bots off unless a test turns them on), with
// helpers to press buttons, let the timed follow-ups run and read the dialog.
#pragma once

#include "camera/CameraController.h"
#include "scene/GameScenes.h"
#include "scene/ProgressManager.h"
#include "ui/UIClass.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIEx.h"
#include "ui/UIHeader.h"
#include "ui/UIMainMenu.h"
#include "ui/UIRank.h"
#include "ui/UISetting.h"
#include "ui/UISkate.h"
#include "ui_fixture.h"

struct ParkScreens : UiWorld {
  UIController* uic = nullptr;
  UIDialog* dlg = nullptr;
  UIMainMenu* menu = nullptr;
  UIHeader* header = nullptr;

  void SetUp() override {
    UiWorld::SetUp();
    registerGameScenes();
  }
  void TearDown() override {
    eng::Scenes::clearRegistry();
    UiWorld::TearDown();
  }
  // Loads the park; bots as the test set them first (off by default: quicker).
  void load(bool bots = false) {
    DB::instance().IsBot = bots;
    eng::Scenes::load("SoloPark");
    eng::Scenes::applyPending();
    frame();
    uic = UIController::instance();
    dlg = UIDialog::instance();
    menu = UIMainMenu::instance();
    header = UIHeader::instance();
    ASSERT_NE(uic, nullptr);
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(menu, nullptr);
  }
  void tap(const std::string& name) { ASSERT_TRUE(eng::UI::press(name)) << name; }
  // Lets the 0.01 s follow-up dialogs open.
  void settle() { runFor(0.05f); }
  void toMenu() {
    tap("btnMenu");
    settle();
  }
  std::string text() const { return dlg->txQuestion->text; }
  bool dialogUp() const { return dlg->goDialog->visible; }
  int bots() const {
    int n = 0;
    for (Skater* s : DB::instance().Skaters)
      if (s && s->IsAi && !s->gameObject()->isDestroyed()) ++n;
    return n;
  }
};
