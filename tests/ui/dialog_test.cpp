/*
 * Drives the shared dialog and the header through real button presses: questions and notices, the
 * X and coin shops, the stamina offer and the display name. A caller sets an action such as
 * ActYes, then puts up the dialog; the button closes it and uses the action up. Purchases pass
 * through a question first, and X packs also wait for a callback from the host. Balances, language
 * and game mode are kept in DB, so tests set them there before pressing anything and read the
 * outcome from the same place.
 */
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"

#include "ui_fixture.h"

namespace {

struct DialogTest : UiWorld {
  UIDialog* dlg = nullptr;
  UIHeader* header = nullptr;
  void SetUp() override {
    UiWorld::SetUp();
    build();
  }
  // Kept apart from SetUp so that a test can build the dialog again under another game mode. The
  // header is shown because a press on a hidden button fails.
  void build() {
    dlg = eng::GameObject::create(Host::kReceiverObject)->addComponent<UIDialog>();
    header = eng::GameObject::create("UIHeader")->addComponent<UIHeader>();
    header->Init();
    header->ShowHeader(true);
    frame();  // starts: the dialog wires its buttons
  }
  std::string text() const { return dlg->txQuestion->text; }
  bool up() const { return dlg->goDialog->visible; }
};

TEST_F(DialogTest, YesAndNoRunTheirActionOnceThenBothAreCleared) {
  int yes = 0, no = 0;
  dlg->ActYes = [&] { ++yes; };
  dlg->ActNo = [&] { ++no; };
  dlg->PutDialogYesNo("Q?");
  EXPECT_TRUE(up());
  EXPECT_TRUE(dlg->btnYes->visible && dlg->btnNo->visible);
  EXPECT_FALSE(dlg->btnOk->visible);
  ASSERT_TRUE(eng::UI::press("btnYes"));
  EXPECT_FALSE(up());
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(dlg->ActYes);
  EXPECT_FALSE(dlg->ActNo);

  // The Yes press also cleared ActNo, so it has to be set again for this question.
  dlg->ActNo = [&] { ++no; };
  dlg->PutDialogYesNo("Q?");
  ASSERT_TRUE(eng::UI::press("btnNo"));
  EXPECT_EQ(no, 1);
  dlg->PutDialogYesNo("Q?");
  ASSERT_TRUE(eng::UI::press("btnNo"));  // unset: only closes
  EXPECT_EQ(no, 1);
  EXPECT_FALSE(up());

  int ok = 0;
  dlg->ActOk = [&] { ++ok; };
  dlg->PutDialogOk("Done");
  EXPECT_TRUE(dlg->btnOk->visible);
  EXPECT_FALSE(dlg->btnYes->visible);
  ASSERT_TRUE(eng::UI::press("btnOk"));
  ASSERT_FALSE(eng::UI::press("btnOk"));  // hidden now
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(dlg->ActOk);
}

TEST_F(DialogTest, AnActionMayOpenTheNextDialogItself) {
  // The OK dialog of a Yes action stays up with its own action.
  int ok = 0;
  // The action opens a dialog while the Yes press is still being handled. The old dialog must
  // therefore close before the action runs, since closing afterwards would hide "Next". The
  // cleanup must also leave the newly set ActOk alone.
  dlg->ActYes = [&] {
    dlg->ActOk = [&] { ++ok; };
    dlg->PutDialogOk("Next");
  };
  dlg->PutDialogYesNo("First?");
  eng::UI::press("btnYes");
  EXPECT_TRUE(up());
  EXPECT_EQ(text(), "Next");
  eng::UI::press("btnOk");
  EXPECT_EQ(ok, 1);
}

TEST_F(DialogTest, WhatCountsAsAnOpenDialog) {
  EXPECT_FALSE(dlg->IsDialogActive());
  dlg->PutDialogX();
  EXPECT_FALSE(dlg->IsDialogActive());  // the X shop does not count
  dlg->PutDialogCoin();
  EXPECT_TRUE(dlg->IsDialogActive());
  // The coin shop is still up here, so the change to false comes from the game mode alone.
  DB::instance().gameMode = DB::GameMode::BATTLE;
  EXPECT_FALSE(dlg->IsDialogActive());  // in a battle only the question dialog counts
  dlg->PutDialogOk("x");
  EXPECT_TRUE(dlg->IsDialogActive());
  dlg->RemoveDialog();
  EXPECT_FALSE(dlg->goX->visible || dlg->goXtoCoin->visible || up());
}

TEST_F(DialogTest, LoadingTextTurnsIntoNoResponseAfterTwentySeconds) {
  dlg->PutDialogOk(dlg->strLoading);
  EXPECT_TRUE(dlg->IsLoading());
  // This removal spares a dialog that shows the loading text, so a wait cannot be dismissed by
  // accident.
  dlg->RemoveDialogWithoutLoad();
  EXPECT_TRUE(up());
  runFor(19.5f);
  EXPECT_EQ(text(), "LOADING...");
  // 19.5 s and 1.0 s make 20.5 s, just past the 20 s limit, while the check before it falls just
  // short.
  runFor(1.0f);
  EXPECT_EQ(text(), "No response.");
  EXPECT_FALSE(dlg->IsLoading());
  // Once the text has changed, the dialog no longer counts as loading, so a late call to end the
  // loading leaves the message up for the player to read.
  dlg->RemoveDialogLoading();
  EXPECT_TRUE(up());
}

TEST_F(DialogTest, XPacksAskTheHostAndAreCreditedOnItsCallback) {
  DB& db = DB::instance();
  dlg->PutDialogX();
  ASSERT_TRUE(eng::UI::press("btnX50"));
  EXPECT_EQ(text(), "Get X 50?");
  EXPECT_EQ(host->count("CashVideo"), 0);  // nothing before Yes
  eng::UI::press("btnYes");
  EXPECT_EQ(host->count("CashVideo"), 1);
  // The chosen pack is remembered as a number, 2 for X 50, because the callback carries no
  // argument to say what to credit.
  EXPECT_EQ(dlg->cashVideoNum, 2);
  EXPECT_EQ(db.CurrentChargedX, 0);  // nothing until the host reports back
  ASSERT_TRUE(Host::SendMessage(Host::kReceiverObject, "CashVideo_CallBack"));
  EXPECT_EQ(db.CurrentChargedX, 50);
  EXPECT_EQ(header->txX->text, "50");
  EXPECT_FALSE(Host::SendMessage(Host::kReceiverObject, "NoSuchCallback"));

  // With no pack chosen the callback credits nothing, so the balance stays at 50. Buy300X adds its
  // amount without a callback: 50 + 300 = 350.
  dlg->cashVideoNum = 0;
  dlg->CashVideo_CallBack();
  EXPECT_EQ(db.CurrentChargedX, 50);
  dlg->Buy300X();
  EXPECT_EQ(db.CurrentChargedX, 350);
}

TEST_F(DialogTest, LeavingTheXShopRunsTheEndActionOnce) {
  int ends = 0;
  dlg->ActEndX = [&] { ++ends; };
  dlg->PutDialogX();
  ASSERT_TRUE(eng::UI::press("btnXBack"));
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(dlg->goX->visible);
  // ActEndX was used up by the first exit, so leaving again must not raise the count.
  dlg->PutDialogX();
  eng::UI::press("btnXBack");
  EXPECT_EQ(ends, 1);

  // After a credit, the next OK runs the end action.
  dlg->ActEndX = [&] { ++ends; };
  dlg->cashVideoNum = 1;
  dlg->CashVideo_CallBack();
  dlg->PutDialogOk("thanks");
  eng::UI::press("btnOk");
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(dlg->ActEndX);
}

TEST_F(DialogTest, CoinPacksCostATenthInX) {
  DB& db = DB::instance();
  ASSERT_TRUE(eng::UI::press("btnAddCoin"));
  EXPECT_EQ(host->count("ShowAD"), 1);
  EXPECT_TRUE(dlg->goXtoCoin->visible);
  // A pack costs a tenth of its coins: 3000 / 10 = 300. With 200 + 99 = 299 the purchase is
  // refused whole, and neither balance changes.
  db.CurrentFreeX = 200;
  db.CurrentChargedX = 99;  // 299 in all
  eng::UI::press("btnCoin3000");
  EXPECT_EQ(text(), "Buy 3000 COIN?\nIt uses X 300.");
  eng::UI::press("btnYes");
  EXPECT_EQ(text(), "Not enough X.");
  EXPECT_EQ(db.CurrentCoin, 0);
  EXPECT_EQ(db.GetTotalX(), 299);
  eng::UI::press("btnOk");
  // One more X makes exactly 300, which is enough: the price may use up the whole balance.
  db.CurrentChargedX = 100;
  eng::UI::press("btnCoin3000");
  eng::UI::press("btnYes");
  EXPECT_EQ(db.CurrentCoin, 3000);
  EXPECT_EQ(db.CurrentFreeX, 0);  // free X goes first
  EXPECT_EQ(db.CurrentChargedX, 0);
  // Calling the credit step directly skips the question, so it must check the balance itself.
  dlg->CoinVideo_CallBack();
  EXPECT_EQ(db.CurrentCoin, 3000);  // no X left for a second pack
}

TEST_F(DialogTest, StaminaOfferAsksOnlyBelowTheMaximum) {
  DB& db = DB::instance();
  db.Lang = "ja";
  db.CurrentSta = 100;
  // At the maximum of 100 there is nothing to sell, so the notice has only an OK button.
  eng::UI::press("btnAddSta");
  EXPECT_EQ(text(), "スタミナが最大です\nこれ以上増やす事は出来ません");
  EXPECT_TRUE(dlg->btnOk->visible);
  eng::UI::press("btnOk");

  db.CurrentSta = 99;
  // A refill costs X 5. With 4 it is refused and stamina stays at 99; with 5 below, it rises to
  // 100 and X drops to 0.
  db.CurrentChargedX = 4;
  eng::UI::press("btnAddSta");
  EXPECT_EQ(text(), "スタミナを全回復しますか？\n\nX 5 消費します");
  eng::UI::press("btnYes");
  EXPECT_EQ(text(), "X が足りません");
  EXPECT_EQ(db.CurrentSta, 99);
  eng::UI::press("btnOk");

  db.CurrentChargedX = 5;
  eng::UI::press("btnAddSta");
  eng::UI::press("btnYes");
  EXPECT_EQ(text(), "スタミナが全回復しました");
  EXPECT_EQ(db.CurrentSta, 100);
  EXPECT_EQ(db.CurrentChargedX, 0);
  EXPECT_EQ(header->txSta->text, "100 / 100");
}

TEST_F(DialogTest, ShopsAreNotWiredInABattle) {
  // The world and widgets from SetUp go first, as their buttons were wired outside a battle. The
  // mode must be set before build(), because its frame is when the wiring happens.
  world.reset();
  eng::UI::reset();
  world = std::make_unique<eng::World>();
  eng::installStandardSystems(*world);
  DB::instance().gameMode = DB::GameMode::BATTLE;
  DB::instance().CurrentChargedX = 1000;
  build();
  dlg->ActCoin = [](int n) { DB::instance().CurrentCoin += n; };
  dlg->PutDialogCoin();
  eng::UI::press("btnCoin100");
  // There is X enough for the pack, so the missing question shows that the shop button has no
  // handler.
  EXPECT_FALSE(up());
  dlg->PutDialogYesNo("still works?");
  eng::UI::press("btnYes");
  EXPECT_FALSE(up());
}

TEST_F(DialogTest, DisplayNameRules) {
  DB& db = DB::instance();
  db.UserDisplayName = "rider";
  header->ShowNameBtn(true);
  ASSERT_TRUE(eng::UI::press("btnName"));
  EXPECT_TRUE(header->inputName->visible);
  EXPECT_EQ(header->inputName->text, "rider");
  const std::string thirty(30, 'a');
  auto kana = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\xE3\x81\x82";  // あ
    return s;
  };
  struct Case { std::string name; std::string message; };
  // Length is checked before the characters: 31 kana break both rules but get the length message,
  // while 30 kana pass it and fail on the characters. The emoji takes two units, so with 29
  // letters it makes 31.
  const Case cases[] = {
      {"", "That name is not valid."},
      {thirty + "b", "Please use 30 characters or fewer.\n1 character(s) too many."},
      // Counted in UTF-16 units, not bytes: 31 kana are 93 bytes but one too many.
      {kana(31), "Please use 30 characters or fewer.\n1 character(s) too many."},
      {kana(30), "Only letters, digits, \".\", \"-\" and \"_\" can be used."},
      {"\xF0\x9F\x98\x80" + std::string(29, 'a'), "Please use 30 characters or fewer.\n1 character(s) too many."},
      {"bad name", "Only letters, digits, \".\", \"-\" and \"_\" can be used."},
      {"カナ", "Only letters, digits, \".\", \"-\" and \"_\" can be used."},
  };
  for (const Case& c : cases) {
    header->EndNameEdit(c.name);
    EXPECT_EQ(text(), c.message) << c.name;
    EXPECT_EQ(db.UserDisplayName, "rider");
    eng::UI::press("btnOk");
  }
  db.Lang = "ja";
  header->EndNameEdit("");
  EXPECT_EQ(text(), "無効な文字列です");
  eng::UI::press("btnOk");
  // Exactly 30 characters is still allowed.
  header->EndNameEdit(thirty);
  EXPECT_FALSE(up());
  EXPECT_EQ(db.UserDisplayName, thirty);
  header->EndNameEdit("A-b_c.9");
  EXPECT_EQ(db.UserDisplayName, "A-b_c.9");
  // The name button follows the end of the text, so its x is the starting position plus the width
  // of the new name.
  EXPECT_FLOAT_EQ(header->btnName->position.x, header->defRectX_btnName + header->txName->preferredWidth());
  EXPECT_EQ(UIHeader::Utf16Length("a\xF0\x9F\x98\x80"), 3);  // an emoji takes two units
}

}  // namespace
