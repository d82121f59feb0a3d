/*
 * Tests a single trick bar: how the owned copies and the missing active tricks turn the base score
 * into the shown one, and when a tap may switch the bar. SetInfo() fills the bar and takes on or
 * off from the sign of its count; SetMinus() then reworks the figures of a bar that is on. The tap
 * test also writes the trick list in the shared DB, as the last active air trick may not be
 * switched off.
 */
#include "ui/UITrickBar.h"

#include "data/TrickInfo.h"
#include "ui_fixture.h"

using TT = TrickInfo::TrickType;

namespace {

struct BarTest : UiWorld {
  std::unique_ptr<UITrickBar> bar;
  void SetUp() override {
    UiWorld::SetUp();
    bar = std::make_unique<UITrickBar>(&eng::UI::root());
  }
  void TearDown() override {
    // The bar hangs under the UI root, so it goes before the base class resets the UI.
    bar.reset();
    UiWorld::TearDown();
  }
};

TEST_F(BarTest, OwnedCopiesRaiseTheScoreAndMissingActiveTricksLowerIt) {
  const TrickInfo t(7, 3, TT::GRAB, 500, "INDY", "Indy");
  // Each copy after the first adds 10%: three copies give 500 + 20% = 600.
  bar->SetInfo(3, t, false);
  EXPECT_TRUE(bar->IsOn());
  EXPECT_TRUE(bar->goOn->visible);
  EXPECT_FALSE(bar->goOff->visible);
  EXPECT_EQ(bar->txScore->text, "600");
  EXPECT_EQ(bar->txBonus->text, "500 +20%");
  EXPECT_FLOAT_EQ(bar->txBonus->textColor.g, bar->colorAdd.g);
  EXPECT_EQ(bar->txStar->text, "★ ★ ★");
  EXPECT_EQ(bar->txType->text, "G");
  EXPECT_EQ(bar->txName->text, "INDY");
  EXPECT_EQ(bar->TrickId, 7);
  EXPECT_NE(eng::UI::find("btnTrickBar7"), nullptr);

  struct Case { int minus; const char* score; const char* bonus; };
  // Each missing trick takes 10% off the 20% from the copies, so 3 gives -10% and 450. Each call
  // starts from the base again; nothing adds up across rows.
  const Case cases[] = {{3, "450", "500 -10%"}, {2, "500", ""}, {1, "550", "500 +10%"}, {4, "400", "500 -20%"}};
  for (const Case& c : cases) {
    bar->SetMinus(c.minus);
    EXPECT_EQ(bar->txScore->text, c.score) << c.minus;
    EXPECT_EQ(bar->txBonus->text, c.bonus) << c.minus;
  }
  bar->SetMinus(3);
  EXPECT_FLOAT_EQ(bar->txBonus->textColor.r, bar->colorMinus.r);
}

TEST_F(BarTest, SwitchedOffBarsAreHalfTransparentAndIgnoreTheMinus) {
  const TrickInfo t(8, 1, TT::FLIP, 500, "KICK FLIP", "Kickflip");
  // A negative count means three copies, switched off.
  bar->SetInfo(-3, t, false);
  EXPECT_FALSE(bar->IsOn());
  EXPECT_TRUE(bar->goOff->visible);
  EXPECT_FLOAT_EQ(bar->txName->textColor.a, 0.5f);
  EXPECT_EQ(bar->txStar->text, "★");
  bar->SetMinus(3);
  EXPECT_EQ(bar->txScore->text, "600");
  EXPECT_EQ(bar->txBonus->text, "500 +20%");
  bar->SetInfo(1, t, false);
  EXPECT_EQ(bar->txBonus->text, "");
  EXPECT_EQ(bar->txScore->text, "500");
  bar->HideTuta();
  EXPECT_FALSE(bar->goOn->visible || bar->goOff->visible);
}

TEST_F(BarTest, TappingSwitchesUnlessItIsTheLastActiveAirTrick) {
  DBTrick& dt = DB::instance().dbTrick;
  // Clears the list so that exactly one active air trick is left to protect.
  std::fill(dt.Tricks.begin(), dt.Tricks.end(), 0);
  const TrickInfo& air = dt.TrickInfoes[1];
  ASSERT_TRUE(air.IsAir());
  dt.Tricks[1] = 1;  // the only active air trick
  int off = 0, on = 0;
  bar->DeactivateAction = [&] { ++off; };
  bar->ActivateAction = [&] { ++on; };
  bar->SetInfo(1, air, false);
  bar->BarTap();
  EXPECT_TRUE(bar->IsOn());
  EXPECT_EQ(off, 0);

  int second = -1;
  for (int i = 2; i < DBTrick::NumTricks && second < 0; ++i)
    if (dt.TrickInfoes[i].IsAir()) second = i;
  ASSERT_GT(second, 0);
  // With a second air trick active, the same tap is now allowed.
  dt.Tricks[second] = 1;
  ASSERT_TRUE(eng::UI::press("btnTrickBar" + std::to_string(air.ID)));
  EXPECT_FALSE(bar->IsOn());
  EXPECT_EQ(off, 1);
  bar->BarTap();
  EXPECT_TRUE(bar->IsOn());
  EXPECT_EQ(on, 1);

  bar->SetInfo(1, air, true);  // a draw result ignores taps
  bar->BarTap();
  EXPECT_TRUE(bar->IsOn());
  EXPECT_EQ(off, 1);
}

}  // namespace
