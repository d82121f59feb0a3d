// The render smoke test: starts the real jibpark binary on the "RenderTest" scene under
// a private Xvfb, takes a screenshot and checks that the 3D scene and the UI text were
// drawn. Skips only when no X server can be started. The picture is of frame 45, when the
// still objects have already been merged into static batches.
#ifdef JIB_HAVE_RENDER
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/scenes.h"
#include "engine/world.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

// A private Xvfb on the first free display number; stopped when the object goes.
class Xvfb {
 public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
      why_ = "Xvfb is not installed (scripts/deps installs it)";
      return;
    }
    for (int n = 87; n < 120 && pid_ <= 0; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(lock) || fs::exists(sock)) continue;
      pid_t p = fork();
      if (p == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
          dup2(devnull, 1);
          dup2(devnull, 2);
        }
        std::string disp = ":" + std::to_string(n);
        execl("/usr/bin/Xvfb", "Xvfb", disp.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
        _exit(127);
      }
      if (p < 0) break;
      for (int i = 0; i < 100; ++i) {  // up to 5 s for the socket
        if (fs::exists(sock)) {
          pid_ = p;
          display_ = ":" + std::to_string(n);
          break;
        }
        int st = 0;
        if (waitpid(p, &st, WNOHANG) == p) break;  // died: display taken after all
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (pid_ <= 0) {
        kill(p, SIGTERM);
        waitpid(p, nullptr, 0);
      }
    }
    if (pid_ <= 0 && why_.empty()) why_ = "Xvfb did not start on any display :87 .. :119";
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }

 private:
  pid_t pid_ = -1;
  std::string display_, why_;
};

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGB
  const unsigned char* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
};

bool near(const unsigned char* p, float r, float g, float b, int tol) {
  return std::abs(p[0] - int(r * 255)) <= tol && std::abs(p[1] - int(g * 255)) <= tol && std::abs(p[2] - int(b * 255)) <= tol;
}

class RenderSmoke : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new Xvfb();
    if (!xvfb_->ok()) return;
    dir_ = fs::temp_directory_path() / ("jib_render_smoke_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::string shot = (dir_ / "shot.png").string();
    std::string cmd = "DISPLAY=" + xvfb_->display() + " ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 120 '" +
                      std::string(JIB_BINARY) + "' --data-dir '" + (dir_ / "data").string() +
                      "' --width 1280 --height 720 --scene RenderTest --screenshot '" + shot + "' --frames 45 > '" +
                      (dir_ / "log.txt").string() + "' 2>&1";
    exitCode_ = std::system(cmd.c_str());
    int n = 0;
    unsigned char* data = stbi_load(shot.c_str(), &pic_.w, &pic_.h, &n, 3);
    if (data) {
      pic_.px.assign(data, data + size_t(pic_.w) * size_t(pic_.h) * 3);
      stbi_image_free(data);
    }
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  void SetUp() override {
    if (!xvfb_->ok()) GTEST_SKIP() << "no X server for the render smoke test: " << xvfb_->why();
    ASSERT_EQ(exitCode_, 0) << "jibpark failed; its log:\n" << log();
    ASSERT_EQ(pic_.w, 1280) << log();
    ASSERT_EQ(pic_.h, 720) << log();
  }
  static std::string log() {
    std::ifstream f(dir_ / "log.txt");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Reference pixels (1920 x 1080) to screenshot pixels: 1280 x 720 has the same shape.
  static int px(float ref) { return int(ref * 1280.f / 1920.f); }

  static Xvfb* xvfb_;
  static fs::path dir_;
  static int exitCode_;
  static Picture pic_;
};
Xvfb* RenderSmoke::xvfb_ = nullptr;
fs::path RenderSmoke::dir_;
int RenderSmoke::exitCode_ = -1;
Picture RenderSmoke::pic_;

TEST_F(RenderSmoke, PictureIsNotBlank) {
  std::set<int> colours;
  double sum = 0, sum2 = 0;
  for (int y = 0; y < pic_.h; y += 4)
    for (int x = 0; x < pic_.w; x += 4) {
      const unsigned char* p = pic_.at(x, y);
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      sum += l;
      sum2 += l * l;
    }
  double n = double((pic_.h / 4) * (pic_.w / 4));
  double sd = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
  EXPECT_GT(colours.size(), 60u) << "too few colours: the scene was not drawn";
  EXPECT_GT(sd, 15.0) << "the picture is nearly flat";
}

TEST_F(RenderSmoke, SkyAndGroundOfTheSceneAreDrawn) {
  // Top of the picture: the camera's background; bottom middle: the lit ground, not sky.
  const unsigned char* sky = pic_.at(640, 4);
  EXPECT_TRUE(near(sky, 0.55f, 0.72f, 0.9f, 12)) << int(sky[0]) << "," << int(sky[1]) << "," << int(sky[2]);
  const unsigned char* ground = pic_.at(640, 600);
  EXPECT_FALSE(near(ground, 0.55f, 0.72f, 0.9f, 20)) << "no ground below the horizon";
}

TEST_F(RenderSmoke, UiTextIsDrawnOnItsPanel) {
  // The "RenderTestBox" image: reference (100, 100) size (1000, 160), colour (0.1, 0.15, 0.35),
  // with the white label "Jibpark 描画テスト 渲染" centred on it.
  int x0 = px(100) + 3, y0 = px(100) + 3, x1 = px(1100) - 3, y1 = px(260) - 3;
  EXPECT_TRUE(near(pic_.at(x0, y0), 0.1f, 0.15f, 0.35f, 10)) << "the panel colour is missing";
  int panel = 0, text = 0, total = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++total) {
      const unsigned char* p = pic_.at(x, y);
      if (near(p, 0.1f, 0.15f, 0.35f, 10)) ++panel;
      else if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++text;
    }
  EXPECT_GT(panel, total / 2) << "the panel is not behind the text";
  EXPECT_GT(text, total / 50) << "no text pixels on the panel";
  // Glyphs sit in the middle band; the left and right ends of the panel stay empty.
  int edge = 0;
  for (int y = y0; y < y1; ++y)
    if (!near(pic_.at(x0 + 1, y), 0.1f, 0.15f, 0.35f, 10)) ++edge;
  EXPECT_EQ(edge, 0);
}

TEST_F(RenderSmoke, ButtonsAreRoundedRaisedKeysAndIconsArePainted) {
  auto gold = [](const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[2] < 130; };
  auto blue = [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 40; };
  // "RenderTestButton": yellow, reference (1540, 935) to (1860, 1045), label "OK" in the middle.
  const unsigned char* face = pic_.at(px(1590), px(970));
  EXPECT_TRUE(gold(face)) << int(face[0]) << "," << int(face[1]) << "," << int(face[2]);
  EXPECT_FALSE(gold(pic_.at(px(1540) + 1, px(935) + 1))) << "the corner is not cut round";
  // The darker lip along the bottom edge.
  const unsigned char* lip = pic_.at(px(1590), px(1045) - 2);
  EXPECT_LT(int(lip[0]) + int(lip[1]), int(face[0]) + int(face[1]) - 80) << "no lip under the face";
  // "RenderTestRound": blue, a disc in the square (1200, 840) to (1400, 1040).
  EXPECT_TRUE(blue(pic_.at(px(1300), px(930))));
  EXPECT_FALSE(blue(pic_.at(px(1200) + 2, px(840) + 2))) << "the round button fills its square";
  EXPECT_FALSE(blue(pic_.at(px(1400) - 3, px(840) + 3)));
  // "RenderTestIcon": the painted coin in (1200, 100) to (1320, 220), clear at its corners.
  EXPECT_TRUE(gold(pic_.at(px(1260), px(120))));
  EXPECT_FALSE(gold(pic_.at(px(1200) + 2, px(100) + 2)));
}

TEST_F(RenderSmoke, ScreenCaptureReadsTheAskedRectangleTopRowFirst) {
  // At frame 40 the scene asks for x 80, y 600, 200 x 100 pixels (origin bottom-left): a
  // strip over the top edge of the text panel, whose top is at 720 - 67 = 653 from the bottom.
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load((dir_ / "data" / "capture.png").string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr) << "no capture was written; log:\n" << log();
  std::vector<unsigned char> px(data, data + size_t(w) * size_t(h) * 3);
  stbi_image_free(data);
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 100);
  auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 3]; };
  EXPECT_TRUE(near(at(5, 10), 0.55f, 0.72f, 0.9f, 12)) << "the top rows are sky above the panel";
  EXPECT_TRUE(near(at(5, 90), 0.1f, 0.15f, 0.35f, 10)) << "the bottom rows are the panel";
  // The same pixels as the screenshot: capture row r is screenshot row 720 - 700 + r.
  const unsigned char* shot = pic_.at(85, 20 + 90);
  EXPECT_TRUE(near(at(5, 90), shot[0] / 255.f, shot[1] / 255.f, shot[2] / 255.f, 3));
}

TEST_F(RenderSmoke, AnObjectMovedAfterMergingIsDrawnOnlyWhereItIsNow) {
  // "Mover" (a magenta 1.2 m box) stands at (-4.5, 0, -5) until frame 36, long enough to be
  // merged into a static batch, then moves to (1.5, 0, -5). The same camera as the scene's
  // tells where both places are on the picture.
  eng::App::setScreenSize(1280, 720);
  eng::World world;
  auto* cam = eng::GameObject::create("cam");
  cam->transform().setPosition(eng::Vec3(0, 5, -11));
  cam->transform().lookAt(eng::Vec3(0, 0.8f, 2));
  auto* c = cam->addComponent<eng::Camera>();
  auto magentaAround = [&](eng::Vec3 p) {
    eng::Vec3 s = c->worldToScreen(p);
    int cx = px(s.x), cy = px(s.y), n = 0;
    for (int y = cy - 10; y <= cy + 10; ++y)
      for (int x = cx - 10; x <= cx + 10; ++x) {
        if (x < 0 || y < 0 || x >= pic_.w || y >= pic_.h) continue;
        const unsigned char* q = pic_.at(x, y);
        if (q[0] > 110 && q[2] > 110 && q[1] < 70) ++n;
      }
    return n;
  };
  EXPECT_GT(magentaAround(eng::Vec3(1.5f, 0.6f, -5)), 200) << "the box is missing at its new place";
  EXPECT_EQ(magentaAround(eng::Vec3(-4.5f, 0.6f, -5)), 0) << "a stale copy stayed at the old place";
}

TEST_F(RenderSmoke, PartsOfAMovingFigureShowTheirColoursAndMirroredFacesOutward) {
  // "Twins" (RenderTest) is a root at (-5, 0, -3) that moves a hair every frame, with three
  // 0.6 m yellow cubes: left at x -0.6, right at x +0.6 mirrored (scale x -1), top at
  // y 1.1, turned cyan at frame 40. The front faces (z -0.3) look at the camera.
  eng::App::setScreenSize(1280, 720);
  eng::World world;
  auto* cam = eng::GameObject::create("cam");
  cam->transform().setPosition(eng::Vec3(0, 5, -11));
  cam->transform().lookAt(eng::Vec3(0, 0.8f, 2));
  auto* c = cam->addComponent<eng::Camera>();
  // The mean colour of a 7 x 7 patch around a world point.
  auto patch = [&](eng::Vec3 p) {
    eng::Vec3 s = c->worldToScreen(p);
    int cx = px(s.x), cy = px(s.y), n = 0;
    std::array<float, 3> sum{0, 0, 0};
    for (int y = cy - 3; y <= cy + 3; ++y)
      for (int x = cx - 3; x <= cx + 3; ++x) {
        if (x < 0 || y < 0 || x >= pic_.w || y >= pic_.h) continue;
        for (int k = 0; k < 3; ++k) sum[size_t(k)] += pic_.at(x, y)[k];
        ++n;
      }
    for (auto& v : sum) v /= float(std::max(n, 1));
    return sum;
  };
  const auto left = patch(eng::Vec3(-5.6f, 0.3f, -3.3f));
  const auto right = patch(eng::Vec3(-4.4f, 0.3f, -3.3f));
  const auto top = patch(eng::Vec3(-5.f, 1.4f, -3.3f));
  EXPECT_TRUE(left[0] > 110 && left[1] > 110 && left[2] < 70) << "the left cube is not yellow: " << left[0] << " "
                                                               << left[1] << " " << left[2];
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(right[size_t(k)], left[size_t(k)], 8) << "the mirrored cube is shaded unlike its twin (inside out?)";
  EXPECT_TRUE(top[0] < 70 && top[1] > 110 && top[2] > 110) << "the recoloured part kept its old colour: " << top[0]
                                                            << " " << top[1] << " " << top[2];
}

// Runs the game at 1280 x 720 on its own X server with the given flags and returns the
// screenshot (empty when the run or the picture failed; why in the log).
Picture shoot(const Xvfb& x, const std::string& name, const std::string& flags, std::string& log) {
  fs::path dir = fs::temp_directory_path() / ("jib_render_" + name + "_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string shot = (dir / "shot.png").string();
  std::string cmd = "DISPLAY=" + x.display() + " ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 120 '" +
                    std::string(JIB_BINARY) + "' --data-dir '" + (dir / "data").string() + "' " + flags +
                    " --width 1280 --height 720 --screenshot '" + shot + "' > '" + (dir / "log.txt").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  Picture pic;
  int n = 0;
  unsigned char* data = rc == 0 ? stbi_load(shot.c_str(), &pic.w, &pic.h, &n, 3) : nullptr;
  if (data) {
    pic.px.assign(data, data + size_t(pic.w) * size_t(pic.h) * 3);
    stbi_image_free(data);
  }
  std::ifstream f(dir / "log.txt");
  log = std::string(std::istreambuf_iterator<char>(f), {});
  std::error_code ec;
  fs::remove_all(dir, ec);
  return pic;
}

float luma(const unsigned char* p) { return (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.f; }

TEST(RenderScale, SceneDrawnSmallerFillsTheWindowAndTheUiStaysSharp) {
  Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.why();
  std::string log;
  const Picture pic = shoot(x, "scale", "--render-scale 0.5 --scene RenderTest --frames 45", log);
  ASSERT_EQ(pic.w, 1280) << log;
  ASSERT_EQ(pic.h, 720);
  // The scene reaches the far corners (stretched, not drawn into a quarter of the window).
  EXPECT_FALSE(near(pic.at(1270, 710), 0, 0, 0, 4));
  EXPECT_FALSE(near(pic.at(1270, 10), 0, 0, 0, 4));
  // The UI panel is drawn at full size: its colour holds right up to its edge.
  int x0 = int(100 * 1280.f / 1920.f) + 1, y0 = int(100 * 1280.f / 1920.f) + 1;
  EXPECT_TRUE(near(pic.at(x0, y0), 0.1f, 0.15f, 0.35f, 10));
}

// The smoothing program is built only when asked for (it is off on a software renderer by
// default): asked for, it must still be built and soften the edges, and leave the rest.
TEST(RenderSmoothing, AskedForItSoftensEdgesOnlyAndWithoutItThePictureIsSharp) {
  Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.why();
  std::string log, logAa;
  const Picture sharp = shoot(x, "noaa", "--no-aa --scene RenderTest --frames 45", log);
  const Picture smooth = shoot(x, "aa", "--aa --scene RenderTest --frames 45", logAa);
  ASSERT_EQ(sharp.w, 1280) << log;
  ASSERT_EQ(smooth.w, 1280) << logAa;
  ASSERT_EQ(sharp.h, smooth.h);
  EXPECT_EQ(logAa.find("smoothing"), std::string::npos) << "the smoothing program failed:\n" << logAa;
  size_t changed = 0;
  for (size_t i = 0; i < sharp.px.size(); i += 3)
    for (size_t k = 0; k < 3; ++k)
      if (std::abs(int(sharp.px[i + k]) - int(smooth.px[i + k])) > 2) {
        ++changed;
        break;
      }
  const size_t all = size_t(sharp.w) * size_t(sharp.h);
  EXPECT_GT(changed, size_t(200)) << "asked for, the edges were not smoothed";
  EXPECT_LT(changed, all / 10) << "the smoothing changed more than the edges";
  // A flat area (the sky in the top right corner) keeps its colour.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(int(sharp.at(1270, 10)[k]), int(smooth.at(1270, 10)[k]), 2);
}

TEST(RenderShadows, TheLyingPlayersShadowKeepsTheFigureAndASkaterFartherOffCastsToo) {
  // RenderShadowTest: the player's figure lies flat 1.5 m above the ground (its own shadow
  // map), a standing one ("Bot") stands farther off (the park's map); a camera high above.
  Xvfb x;
  if (!x.ok()) GTEST_SKIP() << "no X server: " << x.why();
  std::string log;
  const Picture pic = shoot(x, "shadows", "--scene RenderShadowTest --frames 20", log);
  ASSERT_EQ(pic.w, 1280) << log;
  ASSERT_EQ(pic.h, 720) << log;
  eng::App::setScreenSize(1280, 720);
  eng::World world;
  auto* cam = eng::GameObject::create("cam");
  cam->transform().setPosition(eng::Vec3(0.01f, 6, 1.5f));
  cam->transform().lookAt(eng::Vec3(0.4f, 0, 2.4f));
  auto* c = cam->addComponent<eng::Camera>();
  auto* sun = eng::GameObject::create("sun");
  sun->transform().setRotation(eng::fromEuler(50, 35, 0));
  const eng::Vec3 light = sun->transform().forward();
  auto* player = eng::GameObject::create("player");
  player->transform().setPosition(eng::Vec3(0, 1.5f, 1));
  player->transform().setRotation(eng::fromEuler(90, 0, 0));
  // Where a point's shadow falls on the ground, and that place's pixel.
  auto onGround = [&](eng::Vec3 p) { return p + light * (p.y / -light.y); };
  auto pixel = [&](eng::Vec3 p) {
    const eng::Vec3 s = c->worldToScreen(p);
    const int sx = int(s.x * 1280.f / 1920.f), sy = int(s.y * 1280.f / 1920.f);
    return pic.at(std::clamp(sx, 0, pic.w - 1), std::clamp(sy, 0, pic.h - 1));
  };
  // Along the body, one leg to the head: every place is in shadow (darker than the ground
  // 1.2 m beside it), so the shadow has the figure's length, not a speck under each end.
  const eng::Mat4 body = player->transform().localToWorld();
  const eng::Vec3 beside(1.2f, 0, 0);
  for (float y : {0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f, 1.56f}) {
    const eng::Vec3 q = onGround(eng::Vec3(body * eng::Vec4(y < 0.9f ? 0.1f : 0, y, 0, 1)));
    const float lit = luma(pixel(q + beside));
    ASSERT_GT(lit, 0.3f) << "the ground beside the shadow is not lit";
    EXPECT_LT(luma(pixel(q)), 0.7f * lit) << "no shadow under the lying figure at " << y << " m along it";
  }
  // The standing skater's shadow: its chest, cast from the park's map.
  const eng::Vec3 chest = onGround(eng::Vec3(-3, 1.0f, 1.5f));
  EXPECT_LT(luma(pixel(chest)), 0.7f * luma(pixel(chest - beside))) << "the other skater casts no shadow";
}

}  // namespace
#endif  // JIB_HAVE_RENDER
