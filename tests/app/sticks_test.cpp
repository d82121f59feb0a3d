// The round sticks (on-screen and pads) read like the keys: a full diagonal push gives the
// same trick-stick power as two keys held together.
#include <gtest/gtest.h>

#ifdef JIB_HAVE_RENDER
#include "app/desktop_input.h"

using eng::Vec2;

TEST(RoundSticks, AFullDiagonalReadsLikeTwoKeys) {
  struct Case {
    Vec2 in, out;
  } cases[] = {
      {{0.7071f, 0.7071f}, {1, 1}},        // full push at 45 degrees
      {{-0.7071f, 0.7071f}, {-1, 1}},
      {{0, 1}, {0, 1}},                    // straight pushes unchanged
      {{-0.5f, 0}, {-0.5f, 0}},
      {{0.3536f, 0.3536f}, {0.5f, 0.5f}},  // half way at 45 degrees: half the keys
      {{0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    Vec2 v = app::squareStick(c.in);
    EXPECT_NEAR(v.x, c.out.x, 1e-3f) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(v.y, c.out.y, 1e-3f) << c.in.x << "," << c.in.y;
  }
  // The on-screen trick stick pushed to its rim at 45 degrees.
  app::StickPad pad;
  const auto& L = pad.layout;
  ASSERT_TRUE(pad.press(4, L.trickCenter));
  pad.move(4, L.trickCenter + Vec2(L.trickRadius, -L.trickRadius) * 0.7071f);
  EXPECT_NEAR(pad.trickAxis().x, 1, 1e-2f);
  EXPECT_NEAR(pad.trickAxis().y, 1, 1e-2f);
}
#endif
