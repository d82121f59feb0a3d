/*
 * Checks camera projection, render settings and picture handling against values worked out by
 * hand. The camera tests share a fixture that sets a 1920 x 1080 screen and a tagged camera with a
 * 90 degree view; they move that camera and read back pixels, rays and matrices. The picture tests
 * pass small byte buffers to Screen and decode the encoded results with stb_image. Captures go
 * through a queue: a request waits there until a frame ends, answerHeadless runs or takeRequests
 * removes it. Screen size, glow and the headless flag are global, so they outlive the test that
 * sets them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/graphics.h"
#include "engine/scenes.h"
#include "engine/world.h"

// Only the tests decode pictures; the engine writes them.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

using namespace eng;

namespace {

TEST(Mesh, BoundsCoverEveryPosition) {
  // Extremes are taken per axis, so a corner need not be one of the points. In the last row the
  // minimum (-4, -2, -6) takes x from the second point, y from the first and z from the third.
  struct Case {
    std::vector<Vec3> pts;
    Vec3 min, max;
  } cases[] = {
      {{}, Vec3{0}, Vec3{0}},
      {{{1, 2, 3}}, {1, 2, 3}, {1, 2, 3}},
      {{{1, -2, 3}, {-4, 5, 0}, {2, 0, -6}}, {-4, -2, -6}, {2, 5, 3}},
  };
  for (const Case& c : cases) {
    Mesh m;
    m.positions = c.pts;
    // Starting at 99 makes the empty mesh prove something: bounds has to write zeros itself, not
    // leave its outputs alone.
    Vec3 lo{99}, hi{99};
    m.bounds(lo, hi);
    EXPECT_EQ(lo, c.min);
    EXPECT_EQ(hi, c.max);
  }
}

struct CameraFixture : ::testing::Test {
  World world;
  Camera* cam = nullptr;
  void SetUp() override {
    App::setScreenSize(1920, 1080);
    GameObject* go = GameObject::create("Camera");
    go->tag = "MainCamera";
    cam = go->addComponent<Camera>();
    // The angle is the vertical one. Since tan 45 is 1, half the view's height equals the depth,
    // which keeps the expected pixels simple.
    cam->fieldOfView = 90;
  }
};

TEST_F(CameraFixture, WorldToScreenInALeftHandedFrame) {
  // Half the view's width at depth d is a * d, so x = 10 * a at depth 10 lands exactly on the
  // right edge.
  const float a = 16.f / 9.f;
  struct Case {
    Vec3 camPos;
    float camYaw;
    Vec3 point;
    // For the point (-5a, 5, 10) both axes are half way to the edge: x = 960 - 0.5 * 960 = 480 and
    // y = 540 - 0.5 * 540 = 270.
    Vec3 screen;  // reference pixels (y down) and depth
  } cases[] = {
      {{0, 0, -10}, 0, {0, 0, 0}, {960, 540, 10}},         // straight ahead: the centre
      {{0, 0, 0}, 0, {0, 10, 10}, {960, 0, 10}},           // top edge at 45 degrees up
      {{0, 0, 0}, 0, {0, -5, 5}, {960, 1080, 5}},          // bottom edge
      {{0, 0, 0}, 0, {10 * a, 0, 10}, {1920, 540, 10}},    // +x is right
      {{0, 0, 0}, 0, {-5 * a, 5, 10}, {480, 270, 10}},
      {{0, 0, 0}, 90, {10, 0, 0}, {960, 540, 10}},         // turned to face +x
      {{0, 0, 0}, 90, {10, 0, -10 * a}, {1920, 540, 10}},  // ... and its right is -z
      {{0, 0, 0}, 0, {0, 0, -3}, {960, 540, -3}},          // behind: negative depth
  };
  for (const Case& c : cases) {
    cam->transform().setPositionAndRotation(c.camPos, angleAxis(c.camYaw, kUp));
    // The returned z is the distance along the camera's forward axis, not the straight distance:
    // (0, 10, 10) has depth 10 although it is about 14.1 away.
    Vec3 s = cam->worldToScreen(c.point);
    EXPECT_NEAR(s.x, c.screen.x, 1e-2f) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_NEAR(s.y, c.screen.y, 1e-2f) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_NEAR(s.z, c.screen.z, 1e-3f) << c.point.x << "," << c.point.y << "," << c.point.z;
  }
}

TEST_F(CameraFixture, OnAWideWindowTheReferenceSpaceSitsCentred) {
  // 2340 x 1080: the reference rectangle keeps scale 1 and sits 210 px from the left.
  App::setScreenSize(2340, 1080);
  const float a = 2340.f / 1080.f;
  struct Case {
    Vec3 point;
    // The view's edges lie outside the reference rectangle: window pixel 0 reads as 0 - 210 = -210
    // and pixel 2340 as 2130.
    Vec2 ref;
  } cases[] = {{{0, 0, 10}, {960, 540}}, {{-10 * a, 0, 10}, {-210, 540}}, {{10 * a, 10, 10}, {2130, 0}}};
  for (const Case& c : cases) {
    Vec3 s = cam->worldToScreen(c.point);
    EXPECT_NEAR(s.x, c.ref.x, 1e-2f) << c.point.x;
    EXPECT_NEAR(s.y, c.ref.y, 1e-2f) << c.point.x;
    Vec3 o, d;
    cam->screenRay(c.ref, o, d);
    // Comparing with a normalised offset checks the direction of d and its unit length in one go.
    EXPECT_NEAR(glm::length(glm::normalize(c.point - o) - d), 0, 1e-4f) << c.point.x;
  }
  // The size belongs to App, not to the fixture, so it is put back for tests that read 1920 x 1080
  // without setting it.
  App::setScreenSize(1920, 1080);
}

TEST_F(CameraFixture, ProjectionDepthRunsFromNearToFar) {
  cam->nearClip = 0.5f;
  cam->farClip = 100;
  Mat4 pv = cam->projection(16.f / 9.f) * cam->view();
  // The camera still stands unrotated at the origin, so (0, 0, z) lies on its axis at depth z.
  // Dividing by w gives the normalised depth, which runs from -1 at the near plane to 1 at the far
  // one.
  auto ndcZ = [&](float z) {
    Vec4 c = pv * Vec4(0, 0, z, 1);
    return c.z / c.w;
  };
  EXPECT_NEAR(ndcZ(0.5f), -1, 1e-4f);
  EXPECT_NEAR(ndcZ(100), 1, 1e-4f);
  EXPECT_LT(ndcZ(10), ndcZ(20));
  // The view matrix takes the camera to the origin and its forward to +z.
  cam->transform().setPositionAndRotation(Vec3{3, 4, 5}, angleAxis(30, kUp) * angleAxis(20, kRight));
  Mat4 v = cam->view();
  Vec3 eye = Vec3(v * Vec4(cam->transform().position(), 1));
  // With w = 1 the translation applies as well, so position plus direction is moved as a point and
  // must land one unit from the origin.
  Vec3 fwd = Vec3(v * Vec4(cam->transform().position() + cam->transform().forward(), 1));
  Vec3 up = Vec3(v * Vec4(cam->transform().position() + cam->transform().up(), 1));
  EXPECT_NEAR(glm::length(eye), 0, 1e-4f);
  EXPECT_NEAR(glm::length(fwd - kForward), 0, 1e-4f);
  EXPECT_NEAR(glm::length(up - kUp), 0, 1e-4f);
}

TEST_F(CameraFixture, ScreenRaysPassThroughWhatTheyPointAt) {
  cam->transform().setPositionAndRotation(Vec3{2, 3, -4}, angleAxis(25, kUp) * angleAxis(15, kRight));
  for (Vec3 p : {Vec3{2, 3, 10}, Vec3{8, -1, 5}, Vec3{-3, 6, 20}, Vec3{12, 3, 0}}) {
    Vec3 s = cam->worldToScreen(p);
    // Points behind the camera get screen coordinates too, but with negative depth, and a ray
    // through those pixels would lead away from them.
    ASSERT_GT(s.z, 0);
    Vec3 o, d;
    cam->screenRay(Vec2{s.x, s.y}, o, d);
    EXPECT_NEAR(glm::length(d), 1, 1e-5f);
    Vec3 toP = p - o;
    // With d of unit length the dot product is the distance along the ray. Taking that part away
    // from toP leaves the gap between point and ray.
    float along = glm::dot(toP, d);
    EXPECT_GT(along, 0);
    EXPECT_NEAR(glm::length(toP - d * along), 0, 2e-3f) << p.x << "," << p.y << "," << p.z;
  }
  Vec3 o, d;
  cam->screenRay(Vec2{960, 540}, o, d);
  EXPECT_NEAR(glm::length(d - cam->transform().forward()), 0, 1e-4f);
  // Rays do not start at the camera itself: at the screen centre the origin lies nearClip in front
  // of it.
  EXPECT_NEAR(glm::length(o - cam->transform().position()), cam->nearClip, 1e-3f);
}

TEST_F(CameraFixture, MainPrefersTheTaggedActiveCamera) {
  GameObject* other = GameObject::create("Other");
  Camera* plain = other->addComponent<Camera>();
  // The tagged one was made first, so make another tagged one later to see order.
  EXPECT_EQ(Camera::main(), cam);
  cam->gameObject()->setActive(false);
  // An untagged camera serves as fallback once the tagged one's object is inactive.
  EXPECT_EQ(Camera::main(), plain);
  GameObject* late = GameObject::create("Late");
  late->tag = "MainCamera";
  Camera* tagged = late->addComponent<Camera>();
  EXPECT_EQ(Camera::main(), tagged);
  tagged->setEnabled(false);
  plain->setEnabled(false);
  // The first camera's object is still inactive, so disabling the other two components leaves no
  // candidate. Callers must expect null.
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderSettings, GlowAndAmbientAreKept) {
  bool was = RenderSettings::glow();
  // Flipping the present value, whatever it is, shows that the setter has an effect; the old value
  // is restored below.
  RenderSettings::setGlow(!was);
  EXPECT_EQ(RenderSettings::glow(), !was);
  RenderSettings::setGlow(was);
  RenderSettings::setAmbient(Color{0.1f, 0.2f, 0.3f, 1});
  EXPECT_FLOAT_EQ(RenderSettings::ambient().g, 0.2f);
}

// The byte vector may hold 3 or 4 channels in spite of its name. The count is checked here but not
// stored, so callers pass the same ch to Screen again.
Image picture(int w, int h, int ch, std::vector<uint8_t> px) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba = std::move(px);
  EXPECT_EQ(img.rgba.size(), size_t(w * h * ch));
  return img;
}

// Sets the size but no pixels; the caller must append all of them before the picture can be
// encoded.
Image blank(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  return img;
}

TEST(Screen, ScaleIsBilinear) {
  // Enlarging two pixels to four interpolates between pixel centres, edges clamped.
  Image row = picture(2, 1, 3, {0, 0, 0, 255, 255, 255});
  Image big = Screen::scale(row, 4, 1, 3);
  ASSERT_EQ(big.width, 4);
  ASSERT_EQ(big.rgba.size(), 12u);
  // Target pixel x samples the source at (x + 0.5) * 2 / 4 - 0.5, that is -0.25, 0.25, 0.75 and
  // 1.25. After clamping, the white pixel weighs 0, 0.25, 0.75 and 1, and 255 times these gives
  // the row.
  const int expected[4] = {0, 64, 191, 255};
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(big.rgba[x * 3 + c], expected[x], 1) << x;

  // Shrinking averages: a 2 x 2 checker becomes one mid-grey pixel; alpha is kept.
  Image checker = picture(2, 2, 4, {0, 0, 0, 255, 200, 200, 200, 255, 200, 200, 200, 255, 0, 0, 0, 255});
  // The single target pixel samples the point where all four source pixels meet, so the result is
  // (0 + 200 + 200 + 0) / 4 = 100.
  Image one = Screen::scale(checker, 1, 1, 4);
  ASSERT_EQ(one.rgba.size(), 4u);
  EXPECT_NEAR(one.rgba[0], 100, 1);
  EXPECT_EQ(one.rgba[3], 255);

  // A flat picture stays flat at any size.
  Image flat = picture(3, 2, 3, std::vector<uint8_t>(18, 77));
  for (auto [w, h] : {std::pair{128, 128}, std::pair{1, 1}, std::pair{7, 3}}) {
    Image s = Screen::scale(flat, w, h, 3);
    ASSERT_EQ(s.rgba.size(), size_t(w * h * 3));
    for (uint8_t v : s.rgba) EXPECT_NEAR(v, 77, 1);
  }
}

TEST(Screen, BadPicturesGiveEmptyResults) {
  Image ok = picture(2, 2, 3, std::vector<uint8_t>(12, 9));
  Image shortData = ok;
  shortData.rgba.resize(5);
  // In order: no pixels, 5 bytes where 12 are needed, zero width, negative height, two channels,
  // and a width of 100000. All are answered with an empty picture.
  struct Case {
    Image src;
    int w, h, ch;
  } cases[] = {{Image{}, 4, 4, 3}, {shortData, 4, 4, 3}, {ok, 0, 4, 3}, {ok, 4, -1, 3}, {ok, 4, 4, 2}, {ok, 100000, 2, 3}};
  for (const Case& c : cases) EXPECT_TRUE(Screen::scale(c.src, c.w, c.h, c.ch).rgba.empty());
  EXPECT_TRUE(Screen::encodeJpeg(Image{}).empty());
  EXPECT_TRUE(Screen::encodeJpeg(shortData).empty());
  EXPECT_FALSE(Screen::writePng("/nonexistent-dir/x.png", ok, 3));
  EXPECT_FALSE(Screen::writePng(::testing::TempDir() + "bad.png", shortData, 3));
}

TEST(Screen, JpegDecodesToThePicture) {
  Image img = blank(16, 8);
  for (int i = 0; i < 16 * 8; ++i) img.rgba.insert(img.rgba.end(), {200, 40, 90});
  std::vector<uint8_t> jpg = Screen::encodeJpeg(img, 90);
  ASSERT_GT(jpg.size(), 4u);
  // FF D8 is the marker that opens a JPEG stream.
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  int w, h, n;
  uint8_t* px = stbi_load_from_memory(jpg.data(), int(jpg.size()), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  // JPEG is lossy, so even a flat colour may come back a few levels off.
  EXPECT_NEAR(px[0], 200, 6);
  EXPECT_NEAR(px[1], 40, 6);
  EXPECT_NEAR(px[2], 90, 6);
  stbi_image_free(px);
}

TEST(Screen, PngRoundTripsExactly) {
  Image img = blank(3, 2);
  // Colour and alpha change from pixel to pixel, so exchanged channels, misplaced rows or a lost
  // alpha would show in the comparison.
  for (int i = 0; i < 6; ++i) img.rgba.insert(img.rgba.end(), {uint8_t(i * 40), uint8_t(255 - i), 7, uint8_t(100 + i)});
  std::string path = ::testing::TempDir() + "engine_misc_round.png";
  ASSERT_TRUE(Screen::writePng(path, img, 4));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  int w, h, n;
  uint8_t* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  // 3 * 2 pixels of 4 channels make 24 bytes.
  EXPECT_EQ(std::vector<uint8_t>(px, px + 24), img.rgba);
  stbi_image_free(px);
  std::remove(path.c_str());
}

TEST(Screen, HeadlessCapturesAreAnsweredGreyAtTheEndOfTheFrame) {
  World world;
  installStandardSystems(world);
  App::setHeadless(true);
  std::vector<Image> got;
  Screen::requestCapture(630, 0, 6, 4, [&](const Image& img) { got.push_back(img); });
  EXPECT_TRUE(got.empty());  // not before the frame ends
  world.frame(1.f / 60);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].width, 6);
  EXPECT_EQ(got[0].height, 4);
  // Captures carry three channels, without alpha.
  ASSERT_EQ(got[0].rgba.size(), 6u * 4u * 3u);
  for (uint8_t v : got[0].rgba) EXPECT_EQ(v, 128);
  EXPECT_TRUE(Screen::takeRequests().empty());

  // The helper gives the same answer, and a bad size gives an empty picture.
  Screen::requestCapture(0, 0, -3, 5, [&](const Image& img) { got.push_back(img); });
  // Runs the waiting callbacks at once, without a frame. A negative width is answered as well, so
  // a caller waiting for its picture is not left hanging.
  Screen::answerHeadless();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].rgba.empty());
}

TEST(Screen, TakeRequestsHandsThemOverOnce) {
  int calls = 0;
  Screen::requestCapture(1, 2, 3, 4, [&](const Image&) { ++calls; });
  Screen::requestCapture(0, 0, 1, 1, nullptr);  // nobody to answer: dropped
  auto reqs = Screen::takeRequests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].x, 1);
  EXPECT_EQ(reqs[0].h, 4);
  EXPECT_TRUE(Screen::takeRequests().empty());
  // Taking a request does not run its callback; whoever takes it has to call done.
  reqs[0].done(Image{});
  EXPECT_EQ(calls, 1);
}

}  // namespace
