#include <gtest/gtest.h>

#include <array>

#include "app/desktop_icon.h"

// The window icon is the picture of desktop/jibpark.svg: a blue rounded square with an
// orange ramp, a dark board and white wheels, transparent outside the square.
TEST(WindowIcon, DrawsTheSvgPicture) {
  const int n = 64;
  std::vector<uint8_t> px = app::iconPixels(n);
  ASSERT_EQ(px.size(), size_t(n * n * 4));
  auto at = [&](float x256, float y256) {
    int i = int(x256 * n / 256), j = int(y256 * n / 256);
    const uint8_t* p = &px[(size_t(j) * n + i) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(1, 1)[3], 0) << "corner outside the rounded square";
  auto sky = at(128, 40);
  EXPECT_EQ(sky[3], 255);
  EXPECT_GT(sky[2], sky[0]) << "blue";
  auto ramp = at(128, 230);
  EXPECT_GT(ramp[0], ramp[2]) << "orange";
  auto deck = at(128, 112);
  EXPECT_LT(deck[0] + deck[1] + deck[2], 150) << "dark board";
  // A wheel: the first, turned with the board about (128, 112).
  auto wheel = at(128 + (78 - 128) * 0.951f + (140 - 112) * 0.309f, 112 - (78 - 128) * 0.309f + (140 - 112) * 0.951f);
  EXPECT_GT(wheel[0] + wheel[1] + wheel[2], 600) << "white wheel";
}
