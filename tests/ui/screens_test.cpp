// The menu screens in the park scene: the Back action on each panel, the main menu's
// buttons, the EX exchange, the battle entry, the gacha start, the settings switches and
// the bots they switch.
#include "screens_fixture.h"

#include <functional>

#include "scene/BattleManager.h"
#include "ui/UIEditSkater.h"
#include "ui/UIEditTrick.h"
#include "ui/UIGacha.h"
#include "ui/UIOtherPark.h"
#include "ui/UIVisitor.h"

namespace {

using Screens = ParkScreens;

// Back and RIDE are two exits from the same menu, so the menu is entered twice and each exit has
// to bring back the skate screen on its own.
TEST_F(Screens, MenuOpensOverThePosingSkaterAndBackRides) {
  load();
  toMenu();
  EXPECT_TRUE(menu->IsActive());
  EXPECT_TRUE(uic->IsMainMenuShowing());
  EXPECT_TRUE(header->goHeader->visible);
  EXPECT_FALSE(uic->IsSkateShowing());
  tap("btnBack");
  EXPECT_TRUE(uic->IsSkateShowing());
  EXPECT_FALSE(menu->IsActive());
  EXPECT_FALSE(header->goHeader->visible);

  // RIDE does the same from the own park.
  toMenu();
  tap("btnGoMy");
  EXPECT_TRUE(uic->IsSkateShowing());
  EXPECT_FALSE(menu->IsActive());
}

TEST_F(Screens, BackOnEachPanelReturnsToTheMenu) {
  load();
  toMenu();
  struct Case {
    const char* open;
    // A function instead of a widget pointer, so instance() is looked up when a row is checked,
    // after its button has been tapped.
    eng::Widget* (*panel)();
    bool headerShownAfter;
  };
  const Case cases[] = {
      {"btnEx", [] { return UIEx::instance()->root; }, true},
      {"btnRank", [] { return UIRank::instance()->root; }, true},
      {"btnSetting", [] { return UISetting::instance()->root; }, true},
  };
  for (const Case& c : cases) {
    tap(c.open);
    EXPECT_TRUE(c.panel()->visible) << c.open;
    EXPECT_FALSE(menu->IsActive()) << c.open;
    tap("btnBack");
    EXPECT_FALSE(c.panel()->visible) << c.open;
    EXPECT_TRUE(menu->IsActive()) << c.open;
    EXPECT_EQ(header->goHeader->visible, c.headerShownAfter) << c.open;
  }

  // The class button explains first; its OK opens the class panel without the header.
  tap("btnClass");
  EXPECT_TRUE(dlg->btnOk->visible);
  // rfind with position 0 can only match at the start, so this is a prefix test; what follows the
  // list of classes is left open.
  EXPECT_EQ(text().rfind("S - A - B - C - D - E - F - G - N", 0), 0u);
  tap("btnOk");
  EXPECT_TRUE(UIClass::instance()->IsActive());
  EXPECT_FALSE(header->goHeader->visible);
  tap("btnBack");
  EXPECT_FALSE(UIClass::instance()->IsActive());
  EXPECT_TRUE(header->goHeader->visible);  // class and rank bring the header back
  EXPECT_TRUE(menu->IsActive());
}

// The first Back closes the shop and fires ActEndX once; only the second one leaves the menu.
TEST_F(Screens, BackClosesTheXShopBeforeAnythingElse) {
  load();
  toMenu();
  int ends = 0;
  dlg->ActEndX = [&] { ++ends; };
  tap("btnAddX");
  // The test has to stop here if the shop is not open, because the next Back would then leave the
  // menu and the later checks would mislead.
  ASSERT_TRUE(dlg->goX->visible);
  tap("btnBack");
  EXPECT_FALSE(dlg->goX->visible);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(menu->IsActive());  // still on the menu
  tap("btnBack");
  EXPECT_TRUE(uic->IsSkateShowing());
}

// After the EX panel a visible header could have been left alone or shown again. Hiding it by hand
// while the panel is open tells the two apart.
TEST_F(Screens, BackOnTheExPanelLeavesTheHeaderAlone) {
  load();
  toMenu();
  tap("btnEx");
  header->ShowHeader(false);
  tap("btnBack");
  EXPECT_TRUE(menu->IsActive());
  EXPECT_FALSE(header->goHeader->visible);
}

TEST_F(Screens, BackWithADialogOnTheRidingScreenAsksToQuitAgainInTheSameStep) {
  load();
  ASSERT_TRUE(uic->IsSkateShowing());
  dlg->PutDialogYesNo("something else?");
  // Press and release go into separate frames, so the key is seen going down once and coming up
  // once. Whatever dialog was up must have given way to the quit question by then.
  frame([] { eng::Input::setKey("Escape", true); });  // the device's back key
  frame([] { eng::Input::setKey("Escape", false); });
  EXPECT_TRUE(dialogUp());
  EXPECT_EQ(text(), "Quit the game?");
  // A second Back does not dismiss the quit question; the same question is up afterwards.
  uic->back();
  EXPECT_EQ(text(), "Quit the game?");
  tap("btnNo");
  EXPECT_FALSE(eng::App::quitRequested());
  // No has closed the question, so Back must raise it again before Yes has anything to answer.
  uic->back();
  tap("btnYes");
  EXPECT_TRUE(eng::App::quitRequested());
}

TEST_F(Screens, BackInABattleOrDuringACaptureOnlyRemovesADialog) {
  load();
  toMenu();
  struct Case {
    const char* what;
    // One signature serves both states: the battle is a mode in the DB and ignores the controller,
    // while the capture is a flag on the controller itself.
    void (*set)(UIController*, bool);
  };
  const Case cases[] = {
      {"battle",
       [](UIController*, bool on) { DB::instance().gameMode = on ? DB::GameMode::BATTLE : DB::GameMode::MYPARK; }},
      {"capture", [](UIController* u, bool on) { u->onCapture = on; }},
  };
  for (const Case& c : cases) {
    c.set(uic, true);
    dlg->PutDialogOk("note");
    uic->back();
    EXPECT_FALSE(dialogUp()) << c.what;
    EXPECT_TRUE(menu->IsActive()) << c.what;  // the menu stays
    // The loading text is never removed by Back.
    dlg->PutDialogLoading();
    uic->back();
    EXPECT_TRUE(dlg->IsLoading()) << c.what;
    // The loading text outlives Back, so it is taken down by hand before the next row puts up its
    // own dialog.
    dlg->RemoveDialog();
    c.set(uic, false);
  }
  // With both states off and no dialog up, the same call leaves the menu, which shows that the
  // states were what held it.
  uic->back();
  EXPECT_TRUE(uic->IsSkateShowing());
}

TEST_F(Screens, FaceCaptureBlocksBackForHalfASecond) {
  load();
  toMenu();
  menu->ShowBtns(false);
  uic->CaptureFace();
  EXPECT_TRUE(uic->onCapture);
  uic->back();
  EXPECT_FALSE(uic->IsSkateShowing());
  // 0.6 s is just past the half second, so the block must have ended by itself, without another
  // call.
  runFor(0.6f);
  EXPECT_FALSE(uic->onCapture);
  EXPECT_TRUE(menu->IsActive());  // the capture ends in the main menu
}

TEST_F(Screens, MenuButtonsOpenTheirScreensAndBackComesHome) {
  load();
  toMenu();
  struct Case {
    const char* button;
    // These checks capture the fixture, which a plain function pointer cannot do, hence
    // std::function. A screen pointer that is still null counts as not showing.
    std::function<bool()> showing;
  } cases[] = {
      {"btnEditSkater", [&] { return uic->uiEditSkater && uic->uiEditSkater->IsActive(); }},
      {"btnEditTrick", [&] { return uic->uiEditTrick && uic->uiEditTrick->IsActive(); }},
      {"btnEditPark", [&] { return uic->cameraController->mode == CameraController::DESIGN; }},
      {"btnOtherPark", [&] { return uic->uiOtherPark && uic->uiOtherPark->IsActive(); }},
      {"btnVisitor", [&] { return uic->uiVisitor && uic->uiVisitor->IsActive(); }},
  };
  for (const Case& c : cases) {
    tap(c.button);
    settle();
    EXPECT_TRUE(c.showing()) << c.button;
    EXPECT_FALSE(dialogUp()) << c.button;
    EXPECT_FALSE(menu->IsActive()) << c.button;
    // Back steps out (the park editor's board first, then the editor itself).
    for (int n = 0; n < 4 && !menu->IsActive(); ++n) {
      // At most four Backs are tried, so a screen that never gets home fails the checks below
      // instead of looping forever.
      uic->back();
      settle();
      // A screen may ask before it closes; Yes lets the way back go on.
      if (dialogUp()) tap("btnYes");
      settle();
    }
    EXPECT_FALSE(c.showing()) << c.button;
    EXPECT_TRUE(menu->IsActive()) << c.button;
    EXPECT_TRUE(uic->btnBack->visible) << c.button;
  }
}

TEST_F(Screens, ParkEditIsRefusedInAnotherSkatersPark) {
  load();
  toMenu();
  // The mode changes after the menu is already up, so the refusal has to come from a check made at
  // the tap, and the menu must stay open behind the message.
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  tap("btnEditPark");
  EXPECT_EQ(text(), "Other skater's park cannot be changed.");
  EXPECT_TRUE(menu->IsActive());
}

TEST_F(Screens, VisitNoticeOnlyWhenSomeoneCame) {
  // Set before load() so that the menu's first setup finds no visitor. Changing the counters later
  // shows nothing by itself, which is why Init() is called again below.
  DB::instance().VisitAddVisitor = 0;
  load();
  EXPECT_FALSE(menu->goInfoVisit->visible);
  DB::instance().VisitAddVisitor = 3;
  DB::instance().VisitAddEx = 12;
  menu->Init();
  EXPECT_TRUE(menu->goInfoVisit->visible);
  EXPECT_EQ(menu->txInfoVisit->text, "3skater came to my park.\nGot 12 EX.");
  tap("btnCloseInfoVisit");
  EXPECT_FALSE(menu->goInfoVisit->visible);
}

TEST_F(Screens, ExExchanges) {
  load();
  toMenu();
  DB& db = DB::instance();
  tap("btnEx");
  struct Case {
    const char* button;
    int ex, sta;
    const char* refusal;  // nullptr: goes through
    int exAfter, staAfter, coinAfter, freeXAfter;
  };
  // Each price is tried one below and exactly at it: 300 EX gives 100 coins or 10 free X, and 150
  // EX gives 50 stamina. The full-stamina row has 1000 EX, so money cannot be the reason for its
  // refusal. Stamina 80 + 50 would be 130 and stops at 100, yet the whole 150 EX is taken.
  const Case cases[] = {
      {"btnExCoin", 299, 50, "Not enough EX.", 299, 50, 0, 0},
      {"btnExCoin", 300, 50, nullptr, 0, 50, 100, 0},
      {"btnExX", 299, 50, "Not enough EX.", 299, 50, 0, 0},
      {"btnExX", 300, 50, nullptr, 0, 50, 0, 10},
      {"btnExSta", 1000, 100, "Stamina is full.", 1000, 100, 0, 0},
      {"btnExSta", 149, 50, "Not enough EX.", 149, 50, 0, 0},
      {"btnExSta", 150, 20, nullptr, 0, 70, 0, 0},
      {"btnExSta", 150, 80, nullptr, 0, 100, 0, 0},  // capped at 100
  };
  for (const Case& c : cases) {
    // The panel stays open for all rows, so the four balances are set anew each time and no row
    // depends on the one before.
    db.CurrentEx = c.ex;
    db.CurrentSta = c.sta;
    db.CurrentCoin = 0;
    db.CurrentFreeX = 0;
    tap(c.button);
    if (c.refusal) {
      EXPECT_EQ(text(), c.refusal) << c.button << " " << c.ex;
      tap("btnOk");
    } else {
      EXPECT_FALSE(dialogUp()) << c.button << " " << c.ex;
    }
    // All four balances are compared in every row, so a refusal must change none of them and an
    // exchange must not touch the ones it does not concern.
    EXPECT_EQ(db.CurrentEx, c.exAfter) << c.button << " " << c.ex;
    EXPECT_EQ(db.CurrentSta, c.staAfter) << c.button << " " << c.ex;
    EXPECT_EQ(db.CurrentCoin, c.coinAfter) << c.button << " " << c.ex;
    EXPECT_EQ(db.CurrentFreeX, c.freeXAfter) << c.button << " " << c.ex;
    EXPECT_EQ(UIEx::instance()->txEx->text, std::to_string(db.CurrentEx) + " EX");
  }
  // The menu's own EX label has to follow too, although the panel covers the menu; it shows the
  // bare number without the unit.
  EXPECT_EQ(menu->txEx->text, std::to_string(db.CurrentEx));
}

TEST_F(Screens, BattleEntryNeedsThirtyStaminaAndABattle) {
  load();
  toMenu();
  DB& db = DB::instance();
  db.Lang = "ja";
  tap("btnBattle");
  EXPECT_EQ(text(), "10人同時バトルです\nスタミナを30消費します\n入場しますか?");
  // The stamina drops while the question is already open, so the check has to be made on Yes and
  // not when the question is put up. One point short takes nothing.
  db.CurrentSta = 29;
  tap("btnYes");
  EXPECT_EQ(text(), "スタミナが足りません");
  EXPECT_EQ(db.CurrentSta, 29);
  tap("btnOk");

  // With enough stamina the 30 are taken and the park scene starts again as a battle.
  db.Lang = "en";
  db.CurrentSta = 30;
  tap("btnBattle");
  EXPECT_EQ(text(), "10-skater battle\nIt uses 30 stamina.\nEnter?");
  tap("btnYes");
  EXPECT_EQ(db.CurrentSta, 0);
  EXPECT_EQ(db.gameMode, DB::GameMode::BATTLE);
  // The scene change is only queued by Yes. It has to be applied, and a frame run, before the
  // battle's manager is looked for.
  eng::Scenes::applyPending();
  frame();
  EXPECT_NE(BattleManager::instance(), nullptr);
  db.gameMode = DB::GameMode::MYPARK;
}

TEST_F(Screens, OneTrickGachaNeedsTenX) {
  load();
  toMenu();
  DB& db = DB::instance();
  // One short of the price of 10.
  db.CurrentFreeX = 9;
  uic->StartGacha(1);
  EXPECT_EQ(text(), "Not enough X.");
  EXPECT_TRUE(dlg->btnOk->visible);
  tap("btnOk");
  EXPECT_EQ(db.GetTotalX(), 9);

  // Neither kind is enough alone, but 4 free + 6 charged make exactly 10. The price is checked
  // against the sum and both balances end at 0.
  db.CurrentFreeX = 4;
  db.CurrentChargedX = 6;
  db.Lang = "ja";
  uic->StartGacha(1);
  EXPECT_EQ(text(), "1トリックを取得しますか\n\nX 10 を消費します");
  tap("btnYes");
  EXPECT_EQ(db.CurrentFreeX, 0);
  EXPECT_EQ(db.CurrentChargedX, 0);
  EXPECT_EQ(db.dbTrick.GachaResults.size(), 1u);
  // The draw show starts: the gacha view, the park hidden until the show ends.
  EXPECT_EQ(uic->cameraController->mode, CameraController::GACHA);
  EXPECT_TRUE(uic->uiGacha && uic->uiGacha->IsShowing());
  // The show is ended by hand so that the next draw is asked for with the show over.
  uic->uiGacha->endGacha();
  settle();

  // A draw of 11 costs more than 99 X. The language is still "ja" from above, so the refusal comes
  // in Japanese.
  db.CurrentFreeX = 99;
  uic->StartGacha(11);
  EXPECT_EQ(text(), "X が足りません");
}

TEST_F(Screens, QuestionOverAShopHidesTheShopUntilAnswered) {
  load();
  toMenu();
  // Too few X for the purchase, so Yes leads to a second dialog and the shop must stay hidden
  // through both.
  DB::instance().CurrentFreeX = 5;
  tap("btnAddCoin");
  EXPECT_TRUE(dlg->goXtoCoin->visible);
  tap("btnCoin100");
  EXPECT_TRUE(dialogUp());
  EXPECT_FALSE(dlg->goXtoCoin->visible);  // one panel at a time
  tap("btnYes");
  EXPECT_EQ(text(), "Not enough X.");  // the follow-up keeps the shop covered
  EXPECT_FALSE(dlg->goXtoCoin->visible);
  tap("btnOk");
  // The shop returns only when the last dialog over it is closed, and the failed purchase has
  // changed neither coins nor X.
  EXPECT_TRUE(dlg->goXtoCoin->visible);
  EXPECT_EQ(DB::instance().CurrentCoin, 0);
  EXPECT_EQ(DB::instance().CurrentFreeX, 5);
  tap("btnCoinBack");
  EXPECT_FALSE(dlg->IsDialogActive());
}

TEST_F(Screens, LoadingTurnsIntoNoResponseAfterTwentySecondsOfEachWait) {
  load();
  dlg->PutDialogLoading();
  EXPECT_TRUE(dlg->IsLoading());
  EXPECT_FALSE(dlg->btnOk->visible);
  // 19.5 s and then 1 s more: the two runs lie on either side of the twenty-second limit.
  runFor(19.5f);
  EXPECT_TRUE(dlg->IsLoading());
  runFor(1.0f);
  EXPECT_EQ(text(), "No response.");
  // A later wait counts from zero again.
  dlg->PutDialogLoading();
  // If the clock had run on from the first wait, it would be past twenty seconds here and the
  // loading text would already be gone.
  runFor(1.0f);
  EXPECT_TRUE(dlg->IsLoading());
}

TEST_F(Screens, NameButtonOnTheSkaterScreenEditsTheName) {
  load();
  toMenu();
  tap("btnEditSkater");
  tap("btnName");
  EXPECT_EQ(eng::UI::focusedInput(), header->inputName);
  // The field is emptied first so that the submitted name is just what is typed.
  header->inputName->text.clear();
  eng::UI::typeText("Kai.2");
  eng::UI::submit();
  EXPECT_EQ(DB::instance().UserDisplayName, "Kai.2");
  EXPECT_EQ(header->txName->text, "Kai.2");

  // Leaving mid-edit keeps the name and puts the button back.
  tap("btnName");
  // Typed but not submitted: the name is stored by submit() alone, so Back drops these letters
  // along with the focus.
  eng::UI::typeText("zz");
  tap("btnBack");
  EXPECT_EQ(eng::UI::focusedInput(), nullptr);
  EXPECT_EQ(DB::instance().UserDisplayName, "Kai.2");
  EXPECT_FALSE(header->inputName->visible);
}

// The settings tests share this way in. `set` is null until open() has run, so values that the
// screen should find on loading are put into the DB or the preferences before that call.
struct SettingsTest : ParkScreens {
  UISetting* set = nullptr;
  void open() {
    load();
    toMenu();
    tap("btnSetting");
    set = UISetting::instance();
  }
  // A press on one half and a release dx reference pixels to the side.
  void drag(eng::Widget* half, float dx) {
    // The two handlers are called directly, without pointer input. The distance is given twice, as
    // the widget's drag state and as the argument of the release.
    half->pressPosition = {100, 100};
    half->dragDelta = {dx, 0};
    half->onPress();
    half->onRelease(dx);
  }
};

TEST_F(SettingsTest, LanguageFollowsATapOrADragAcrossTheSwitch) {
  DB::instance().Lang = "ja";
  open();
  EXPECT_FLOAT_EQ(set->rectLang->position.x, 215);
  EXPECT_TRUE(set->goTxPolicyJa->visible);
  tap("btnLangEn");
  EXPECT_EQ(DB::instance().Lang, "en");
  EXPECT_FLOAT_EQ(set->rectLang->position.x, 45);
  EXPECT_TRUE(set->goTxPolicyEn->visible);
  EXPECT_FALSE(set->goTxPolicyJa->visible);
  // The menu is behind the settings, but its labels must change language at once as well.
  EXPECT_EQ(menu->btnEx->text.rfind("EX", 0), 0u);

  struct Case {
    const char* half;
    float dx;
    const char* lang;
  };
  // 30 pixels towards the other half must end on the other half's language, while 15 still counts
  // as a tap on the pressed half. The rows run on from each other: the language left by one is the
  // start of the next.
  const Case cases[] = {
      {"btnLangJa", -30, "en"}, {"btnLangJa", -15, "ja"}, {"btnLangJa", 0, "ja"},
      {"btnLangEn", 30, "ja"},  {"btnLangEn", 15, "en"},
  };
  for (const Case& c : cases) {
    drag(eng::UI::find(c.half), c.dx);
    EXPECT_EQ(DB::instance().Lang, c.lang) << c.half << " " << c.dx;
    EXPECT_FLOAT_EQ(set->rectLang->position.x, std::string(c.lang) == "ja" ? 215 : 45);
  }
}

TEST_F(SettingsTest, SoundAndBotSwitchesIgnoreADragTowardsTheOtherHalf) {
  open();
  DB& db = DB::instance();
  // The first drag is expected to change nothing, which says something only if the sound is on to
  // begin with.
  ASSERT_TRUE(db.IsSound);
  // Unlike a language drag, 30 pixels from the Off half towards On is no choice at all; 15 pixels
  // still pass as a tap and switch the sound off.
  drag(set->btnSoundOff, -30);
  EXPECT_TRUE(db.IsSound);
  drag(set->btnSoundOff, -15);
  EXPECT_FALSE(db.IsSound);
  EXPECT_FLOAT_EQ(set->rectSound->position.x, 215);
  drag(set->btnSoundOn, 30);
  EXPECT_FALSE(db.IsSound);
  tap("btnSoundOn");
  EXPECT_TRUE(db.IsSound);
  drag(set->btnBotOn, 0);
  EXPECT_TRUE(db.IsBot);
  drag(set->btnBotOn, 25);
  EXPECT_TRUE(db.IsBot);  // bots were off at load; the tap turned them on, the drag changed nothing
}

TEST_F(SettingsTest, BackClosesThePolicyPageFirstAndStoresNothing) {
  open();
  const std::string before = eng::Prefs::getString("Language");
  // The stored language must differ from the one chosen below, or the comparison after the first
  // Back could not tell whether anything was written.
  ASSERT_NE(before, "ja");
  tap("btnPolicy");
  EXPECT_TRUE(set->goPolicy->visible);
  EXPECT_FALSE(set->btnPolicyDetail->visible);  // no address set
  tap("btnLangJa");
  tap("btnBack");
  EXPECT_FALSE(set->goPolicy->visible);
  EXPECT_TRUE(set->IsActive());
  // The language has been switched on screen, but the preference still holds the old value. It is
  // written by the second Back, which closes the settings.
  EXPECT_EQ(eng::Prefs::getString("Language"), before);
  tap("btnBack");
  EXPECT_FALSE(set->IsActive());
  EXPECT_EQ(eng::Prefs::getString("Language"), "ja");
  // Switches are stored as the words True and False, not as numbers.
  EXPECT_EQ(eng::Prefs::getString("Sound"), "True");
  EXPECT_EQ(eng::Prefs::getString("Bot"), "False");
  EXPECT_TRUE(menu->IsActive());
}

TEST_F(SettingsTest, PolicyButtonOpensOnlyAWebAddress) {
  std::vector<std::string> opened;
  // Records the addresses instead of opening them. The hook is static and refers to the local
  // vector, so it must be cleared before the test returns.
  UISetting::urlOpener = [&](const std::string& u) { opened.push_back(u); };
  eng::Prefs::setString(UISetting::KeyPolicyUrl, "file:///etc/passwd");
  open();
  tap("btnPolicy");
  // An address of the wrong kind still shows the button; it is the tap that refuses to open it.
  EXPECT_TRUE(set->btnPolicyDetail->visible);
  tap("btnPolicyDetail");
  EXPECT_TRUE(opened.empty());
  // The page stays open while the address changes, so the tap has to read the preference afresh.
  eng::Prefs::setString(UISetting::KeyPolicyUrl, "https://example.org/privacy");
  tap("btnPolicyDetail");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.org/privacy");
  UISetting::urlOpener = nullptr;
}

TEST_F(SettingsTest, IdShowsItsFirstTenCharacters) {
  struct Case {
    const char* id;
    const char* shown;
  };
  // Longer ids are cut to ten characters; shorter ones and the empty one come back whole.
  for (const Case& c : {Case{"abcdefghijklmnop", "abcdefghij"}, Case{"abc", "abc"}, Case{"", ""}})
    EXPECT_EQ(UISetting::IdText(c.id), c.shown);
  DB::instance().UserID = "0123456789ABCDEF";
  open();
  EXPECT_EQ(set->txId->text, "ID: 0123456789");
}

TEST_F(SettingsTest, ClosingSwitchesTheBotsForThePark) {
  struct Case {
    int parkId;
    int bots;
  };
  open();
  DB& db = DB::instance();
  ASSERT_EQ(bots(), 0);
  // The number of bots depends on the park: 3 in park 0, 1 in park 1 and none in park 2.
  for (const Case& c : {Case{0, 3}, Case{1, 1}, Case{2, 0}}) {
    db.ParkID = c.parkId;
    if (!set->IsActive()) tap("btnSetting");
    tap("btnBotOn");
    tap("btnBack");
    // The count is taken after Back, because closing the settings is what applies the switch to
    // the park.
    EXPECT_EQ(bots(), c.bots) << c.parkId;
    tap("btnSetting");
    tap("btnBotOff");
    tap("btnBack");
    // Removal is given one more frame before the bots are counted.
    frame();
    EXPECT_EQ(bots(), 0) << c.parkId;
    // The settings are left open for the next row, just as open() left them for the first.
    tap("btnSetting");
  }
  db.ParkID = 0;
}

}  // namespace

namespace {

TEST_F(Screens, WideScreensMoveTheMenuSideButtonsAndTheHeaderGroups) {
  struct Case {
    int w, h;
    bool wide;
  };
  // 2160 by 1080 is exactly 2:1 and counts as wide; 2149 by 1080 is about 1.99:1 and does not.
  for (const Case& c : {Case{2160, 1080, true}, Case{2149, 1080, false}}) {
    // The size must be set before load(), which lays out the screens. The two DB values are
    // cleared as well, so the second row does not inherit the first row's wide layout.
    eng::App::setScreenSize(c.w, c.h);
    DB::instance().IsWide = false;
    DB::instance().WideMargin = 0;
    load();
    const float shift = c.wide ? 70 : 0;
    // On the wide screen the class button goes from 140 to 210 and the EX button from 800 to 870,
    // while the header group moves 50 the other way, from -1230 to -1280.
    EXPECT_FLOAT_EQ(menu->btnClass->position.x, 140 + shift) << c.w;
    EXPECT_FLOAT_EQ(menu->btnEx->position.x, 800 + shift) << c.w;
    EXPECT_FLOAT_EQ(menu->btnRank->position.x, 360) << c.w;  // not one of the four
    EXPECT_FLOAT_EQ(header->goSta->position.x, -1230 - (c.wide ? 50 : 0)) << c.w;
  }
}

}  // namespace
