// Flips made with the trick stick through the riding HUD, on flat ground: a full ollie
// lands a front diagonal flip with the stick pushed all the way, as the keys push it.
// (A straight flip slows down in the air and needs the longer air of a ramp.)
#include <cmath>

#include "SkaterFixture.h"
#include "engine/input.h"
#include "engine/ui.h"

using St = SkaterState::State;

class FlipTest : public SkaterTest {
 protected:
  void TearDown() override {
    eng::Input::reset();
    SkaterTest::TearDown();
    eng::UI::reset();
  }

  // The player's skater fed by the riding HUD, as in the game; a fresh one each call.
  Skater* riderWithHud() {
    if (sc.canvas) {
      eng::GameObject::destroy(sc.canvas);
      for (Skater* old : DB::instance().Skaters) eng::GameObject::destroy(old->gameObject());
      DB::instance().Skaters.clear();
      frames(1);
    }
    eng::UI::reset();
    eng::Input::reset();
    DB::instance().Lang = "en";
    return ridingOnScreens(sc);
  }
  Screens sc;

  // Frames as the game runs them: the input's edges of a frame last that frame only.
  void play(int n) {
    for (int i = 0; i < n; ++i) {
      world->frame(1 / 60.f);
      eng::Input::beginFrame();
    }
  }

  // A full ollie (jump held 0.3 s) with the trick stick at (x, y) from the press on.
  void ollieWithStick(Skater* s, float x, float y) {
    s->transform().setPosition({0, 0, 0});
    face(s, 0);
    s->skst->ToState(St::IDLE, true);
    setVel(s, {0, 0, 4});
    play(30);
    eng::Input::setButton("Jump", true);
    play(3);
    eng::Input::setAxis("HorizontalOllie", x);
    eng::Input::setAxis("VerticalOllie", y);
    play(18);
    eng::Input::setButton("Jump", false);
    play(2);
    eng::Input::setAxis("HorizontalOllie", 0);
    eng::Input::setAxis("VerticalOllie", 0);
  }
};

TEST_F(FlipTest, AFullOllieLandsAFrontDiagonalFlip) {
  for (float x : {1.f, -1.f}) {
    Skater* s = riderWithHud();
    ollieWithStick(s, x, 1);
    ASSERT_EQ(st(s), St::OLLIE);
    EXPECT_NEAR(s->TimeOllieBtn, 1, 1e-4f);  // a full jump
    bool fell = false, landed = false;
    for (int i = 0; i < 60 * 2; ++i) {
      play(1);
      fell = fell || st(s) == St::FALLOVER;
      landed = landed || st(s) == St::RANDING;
    }
    EXPECT_FALSE(fell) << x;
    EXPECT_TRUE(landed) << x;
  }
}
