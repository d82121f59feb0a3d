/*
 * Runs the riding HUD in a bare world with a skater whose state is set by hand. Texts and boxes
 * are read back from the widgets; buttons, keys and sticks are judged by what they do to the
 * skater, the run and the recorded host calls. The HUD is created before the skater, and since
 * creation order is step order, its input is in place when the skater steps in the same frame.
 * Init() ties the two together and therefore comes last in the setup.
 */
#include "ui/UISkate.h"

#include "data/TrickInfo.h"
#include "ui_fixture.h"

namespace Input = eng::Input;
using TT = TrickInfo::TrickType;

namespace {

struct HudTest : UiWorld {
  UISkate* hud = nullptr;
  void SetUp() override {
    UiWorld::SetUp();
    hud = eng::GameObject::create("CanvasSkate")->addComponent<UISkate>();
    makeSkater();
    hud->Init(sk);
  }
  bool shown(const char* name) {
    // A widget under a hidden parent counts as not shown, and so does a name that is not found.
    eng::Widget* w = eng::UI::find(name);
    return w && w->visibleInHierarchy();
  }
};

TEST_F(HudTest, TrickTextMarksNollieTricks) {
  const TrickInfo nollie(109, 2, TT::NOLLIE, 150, "KICK FLIP", "NollieKickflip");
  const TrickInfo flip(4, 1, TT::FLIP, 100, "HEEL FLIP", "Heelflip");
  // The next-trick box is filled first so that SetTrick() has something to hide.
  hud->SetTrickNext(flip);
  hud->SetTrick(nollie, 150.5f);
  // The N comes from the trick's type; the name itself is the plain one.
  EXPECT_EQ(hud->txTrick->text, " + 150   N KICK FLIP");
  // The box follows its text, with 50 pixels to spare.
  EXPECT_FLOAT_EQ(hud->goBgTrickName->size.x, hud->txTrick->preferredWidth() + 50);
  EXPECT_EQ(hud->txScore->text, "150");  // 150.5 rounds to the even neighbour
  EXPECT_TRUE(shown("txTrick") && shown("goBgTrickName") && shown("goScore"));
  EXPECT_FALSE(shown("goBgTrickNameNext"));  // a new trick hides the next-trick box

  hud->SetTrick(flip, 100);
  EXPECT_EQ(hud->txTrick->text, " + 100   HEEL FLIP");

  hud->SetTrickNext(nollie);
  EXPECT_EQ(hud->txTrickNext->text, ">>  N KICK FLIP");
  hud->SetTrickNext(flip);
  EXPECT_EQ(hud->txTrickNext->text, ">>  HEEL FLIP");
  EXPECT_FLOAT_EQ(hud->goBgTrickNameNext->size.x, hud->txTrickNext->preferredWidth() + 50);
  EXPECT_TRUE(shown("goBgTrickNameNext"));
}

TEST_F(HudTest, MultiplierRoundsHalvesToEven) {
  struct Case { float bonus; const char* text; };
  // 1.125 and 1.375 are exact in binary, so they are true halves at two decimals: one goes down to
  // 1.12, the other up to 1.38, each to the even digit. Trailing zeros are dropped, so 2.0 reads
  // 2.
  const Case cases[] = {{1.125f, " x 1.12 "}, {1.375f, " x 1.38 "}, {2.0f, " x 2 "}, {1.5f, " x 1.5 "}, {1.2f, " x 1.2 "}};
  for (const Case& c : cases) {
    // 1234.5 is a half too and goes to the even 1234. The smooth mark follows the first argument,
    // true here for bonuses above 1.3.
    hud->PutScore(c.bonus > 1.3f, c.bonus, 1234.5f);
    EXPECT_EQ(hud->txTrick->text, c.text);
    EXPECT_EQ(hud->txScore->text, "1234");
    EXPECT_EQ(hud->goSmooth->visible, c.bonus > 1.3f);
  }
  EXPECT_FLOAT_EQ(hud->txScore->textColor.r, 0);  // the combo score shows in cyan
  EXPECT_FLOAT_EQ(hud->goScore->size.x, hud->txScore->preferredWidth() + 80);
}

TEST_F(HudTest, ScoreIsIgnoredWhileGrindingOrZeroAndClearedOnAFall) {
  hud->PutScore(false, 1.5f, 0);
  EXPECT_FALSE(shown("goScore"));
  // The same call with real points must still show nothing while a grind is running.
  grind->grindType = SkaterGrind::RAIL;
  hud->PutScore(true, 1.5f, 300);
  EXPECT_FALSE(shown("goScore"));
  EXPECT_FALSE(shown("goSmooth"));
  grind->grindType = SkaterGrind::NONE;

  // Every box is put up first, so that the fall has something to clear.
  hud->SetTrick(TrickInfo(1, 1, TT::FLIP, 100, "OLLIE", "Ollie"), 100);
  hud->SetTrickNext(TrickInfo(2, 1, TT::FLIP, 100, "KICK FLIP", "Kickflip"));
  st->state = SkaterState::FALLOVER;
  // In the fallen state a score is not shown; the call empties the HUD instead.
  hud->PutScore(true, 1.5f, 300);
  for (const char* w : {"goScore", "txTrick", "goBgTrickName", "txTrickNext", "goBgTrickNameNext", "goSmooth"})
    EXPECT_FALSE(shown(w)) << w;
}

TEST_F(HudTest, ANewTrickKeepsTheBoxesTwoMoreSeconds) {
  const TrickInfo t(1, 1, TT::FLIP, 100, "OLLIE", "Ollie");
  hud->SetTrick(t, 100);
  runFor(1.5f);
  EXPECT_TRUE(shown("goScore"));
  hud->SetTrick(t, 200);
  runFor(1.0f);  // 2.5 s after the first, 1.0 after the second
  EXPECT_TRUE(shown("goScore"));
  // 2.2 s after the second trick, so its own two seconds have run out as well.
  runFor(1.2f);
  EXPECT_FALSE(shown("goScore"));
  EXPECT_FALSE(shown("txTrick"));
}

TEST_F(HudTest, ExNoticeHidesAfterFiveSeconds) {
  hud->PutAddEx(12, 340, 5600);
  EXPECT_EQ(hud->txEx->text, "EX + 12");
  EXPECT_EQ(hud->txExDetail->text, "POINT 340  SCORE 5600");
  // 4.8 s and then 5.2 s in all, on either side of the five-second limit.
  runFor(4.8f);
  EXPECT_TRUE(shown("goEx"));
  runFor(0.4f);
  EXPECT_FALSE(shown("goEx"));
  // Hiding the notice also sets its number back to 0.
  EXPECT_EQ(hud->txEx->text, "EX + 0");
}

TEST_F(HudTest, SticksFeedThePushAndTrickVectorsEveryStep) {
  frame([] {
    Input::setAxis("Horizontal", 0.5f);
    Input::setAxis("Vertical", -1);
    Input::setAxis("HorizontalOllie", 1);
    Input::setAxis("VerticalOllie", 0.25f);
  }, 0.02f);
  EXPECT_EQ(sk->VecPush, eng::Vec2(0.5f, -1));
  EXPECT_EQ(sk->VecOllie, eng::Vec2(0));  // the trick stick counts only while the jump is charged
  // The value that pressing the jump button gives. The axes keep their values between frames, so
  // the trick stick now counts without being fed again.
  sk->TimeOllieBtn = 0.6f;
  frame(0.02f);
  EXPECT_EQ(sk->VecOllie, eng::Vec2(1, 0.25f));

  hud->root->visible = false;  // a hidden HUD lets go of the stick
  frame(0.02f);
  EXPECT_EQ(sk->VecPush, eng::Vec2(0));
}

TEST_F(HudTest, JumpButtonAndKeysPressTheJump) {
  frame([] { Input::setButton("Jump", true); });
  EXPECT_FLOAT_EQ(sk->TimeOllieBtn, 0.6f);
  EXPECT_EQ(st->state, SkaterState::CROUCH);
  // The release makes the jump: the press only charged it and put the skater into a crouch.
  frame([] { Input::setButton("Jump", false); });
  EXPECT_GT(rb->pendingForce().y, 0);  // the ollie lift
  EXPECT_EQ(st->state, SkaterState::OLLIE);

  // State and charge are set back by hand, so the G key starts from the same point as the button
  // did.
  st->state = SkaterState::IDLE;
  sk->TimeOllieBtn = 0;
  frame([] { Input::setKey("G", true); });
  EXPECT_FLOAT_EQ(sk->TimeOllieBtn, 0.6f);
  // Releasing G also jumps, and picks the direction of the spin.
  frame([] { Input::setKey("G", false); });
  EXPECT_EQ(sk->spinType, Skater::RIGHT);

  st->state = SkaterState::IDLE;
  frame([] { Input::setKey("Z", true); });
  EXPECT_EQ(st->state, SkaterState::COFFIN);
  frame([] { Input::setKey("Z", false); });
  EXPECT_EQ(st->state, SkaterState::COFFINRETURN);
}

TEST_F(HudTest, LieDownAndBackButtonsSwapAndCallTheHost) {
  ASSERT_TRUE(eng::UI::press("btnCoffin"));
  EXPECT_EQ(st->state, SkaterState::COFFIN);
  // Lying down tells the host exactly once.
  EXPECT_EQ(host->count("ShowControl"), 1);
  EXPECT_FALSE(hud->btnRun->visible);
  EXPECT_FALSE(hud->btnCoffin->visible);
  EXPECT_TRUE(hud->btnSkateBack->visible);
  ASSERT_TRUE(eng::UI::press("btnSkateBack"));
  EXPECT_EQ(st->state, SkaterState::COFFINRETURN);
  EXPECT_TRUE(hud->btnRun->visible);
  EXPECT_FALSE(hud->btnSkateBack->visible);
}

TEST_F(HudTest, RunButtonStepsOffAndBackGetsOnAgain) {
  st->state = SkaterState::IDLE;
  ASSERT_TRUE(eng::UI::press("btnRun"));
  // The host hears of the control first, then the run's own call.
  ASSERT_EQ(host->calls.size(), 2u);
  EXPECT_EQ(host->calls[0], "ShowControl");
  EXPECT_EQ(host->calls[1], "ShowAD");
  EXPECT_TRUE(run->OnRun);
  EXPECT_FALSE(hud->btnRun->visible || hud->btnCoffin->visible);
  EXPECT_TRUE(hud->btnSkateBack->visible);
  ASSERT_TRUE(eng::UI::press("btnSkateBack"));
  EXPECT_FALSE(run->OnRun);  // the run ended (its own host call follows)
  EXPECT_EQ(host->calls.back(), "ShowAD");
  // Getting on again ends the run but does not report the control a second time.
  EXPECT_EQ(host->count("ShowControl"), 1);
  EXPECT_TRUE(hud->btnRun->visible && hud->btnCoffin->visible);
  EXPECT_FALSE(hud->btnSkateBack->visible);

  // Neither lying nor running: back only puts the buttons back.
  hud->setBtns(false);
  st->state = SkaterState::PUSH;
  const size_t calls = host->calls.size();
  ASSERT_TRUE(eng::UI::press("btnSkateBack"));
  EXPECT_EQ(st->state, SkaterState::PUSH);
  EXPECT_EQ(host->calls.size(), calls);
  EXPECT_TRUE(hud->btnRun->visible);
}

TEST_F(HudTest, ReturnButtonRespawnsInThePark) {
  // Far outside the park, so a position within 100 on both axes can only come from the respawn.
  skGo->transform().setPosition({300, 5, 300});
  ASSERT_TRUE(eng::UI::press("btnReturn"));
  const eng::Vec3 p = skGo->transform().position();
  EXPECT_LT(std::fabs(p.x), 100.0f + 1e-3f);
  EXPECT_LT(std::fabs(p.z), 100.0f + 1e-3f);
  EXPECT_FLOAT_EQ(p.y, 8);
}

TEST_F(HudTest, WideScreensShiftTheButtonsAndBoxes) {
  DB::instance().IsWide = true;
  DB::instance().WideMargin = 100;
  // The HUD from SetUp() was built before the wide values were set, so a second one is made to
  // pick them up.
  auto* wide = eng::GameObject::create("Wide")->addComponent<UISkate>();
  // Built under the same names: take positions from the object, not by name.
  const float runX = wide->btnRun->position.x, scoreX = wide->goScore->position.x;
  // The shift comes with the first frame, not with construction, so the positions read before it
  // serve as the base. With a margin of 100 the run button goes 50 to the left and the score box
  // 120 to the right.
  frame();
  EXPECT_FLOAT_EQ(wide->btnRun->position.x, runX - 50);
  EXPECT_FLOAT_EQ(wide->goScore->position.x, scoreX + 120);
}

}  // namespace
