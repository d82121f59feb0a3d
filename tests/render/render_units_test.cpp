// Desktop front-end pieces that need no window: the reference-space mapping, the
// on-screen sticks, device events into eng::Input, and text through the real font.
#ifdef JIB_HAVE_RENDER
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "app/desktop_input.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "render/Text.h"
#include "render/UiCover.h"
#include "render/UiIcons.h"
#include "render/UiView.h"

namespace {

using eng::Vec2;

TEST(UiView, FitsTheReferenceSpaceUniformlyAndCentred) {
  struct Case {
    int w, h;
    float scale, offX, offY;
  } cases[] = {
      {1920, 1080, 1.f, 0, 0},
      {1280, 720, 2.f / 3.f, 0, 0},
      {2560, 1080, 1.f, 320, 0},        // wide: bars left and right
      {1024, 768, 1024.f / 1920.f, 0, (768 - 1080 * 1024.f / 1920.f) / 2},
      {3840, 2160, 2.f, 0, 0},          // high-DPI drawable
  };
  for (const auto& c : cases) {
    auto v = render::UiView::fit(c.w, c.h);
    EXPECT_NEAR(v.scale, c.scale, 1e-4f) << c.w << "x" << c.h;
    EXPECT_NEAR(v.offsetX, c.offX, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(v.offsetY, c.offY, 1e-3f) << c.w << "x" << c.h;
    for (Vec2 p : {Vec2(0), Vec2(1920, 1080), Vec2(333, 777)}) {
      Vec2 back = v.toReference(v.toPixels(p));
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
  }
  // A zero-sized window (minimised) must not divide by zero.
  auto z = render::UiView::fit(0, 0);
  EXPECT_GT(z.scale, 0);
}

// The painted icons: each a shape on a clear ground, in its own colour, with soft edges.
TEST(UiIcons, EachIconIsItsShapeOnAClearGroundWithSoftEdges) {
  struct Case {
    const char* name;
    float x, y;           // a point inside the shape (fractions of the size)
    bool warm;            // gold or yellow (coin, bolt) rather than blue (gem)
    float clearX, clearY; // a point outside it
  } cases[] = {
      {"coin", 0.5f, 0.16f, true, 0.04f, 0.04f},  // the face, and a corner
      {"bolt", 0.63f, 0.3f, true, 0.15f, 0.85f},  // the bolt's upper arm, and the empty lower left
      {"gem", 0.5f, 0.6f, false, 0.04f, 0.9f},    // the pavilion, and beside its tip
  };
  for (const auto& c : cases) {
    const eng::Image img = render::paintIcon(c.name, 64);
    ASSERT_EQ(img.width, 64) << c.name;
    ASSERT_EQ(img.rgba.size(), size_t(64 * 64 * 4)) << c.name;
    auto px = [&](float fx, float fy) { return &img.rgba[(size_t(fy * 63) * 64 + size_t(fx * 63)) * 4]; };
    const unsigned char* in = px(c.x, c.y);
    EXPECT_EQ(in[3], 255) << c.name;
    if (c.warm)
      EXPECT_TRUE(in[0] > 200 && in[1] > 120 && in[2] < 130) << c.name << " " << int(in[0]) << "," << int(in[1]) << "," << int(in[2]);
    else
      EXPECT_TRUE(in[2] > 200 && in[0] < 200) << c.name << " " << int(in[0]) << "," << int(in[1]) << "," << int(in[2]);
    EXPECT_EQ(px(c.clearX, c.clearY)[3], 0) << c.name;
    // Antialiased: some edge pixels are neither clear nor solid.
    int partial = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) partial += img.rgba[i] > 20 && img.rgba[i] < 235;
    EXPECT_GT(partial, 20) << c.name;
  }
  EXPECT_EQ(render::paintIcon("no-such-icon", 64).width, 0);
  EXPECT_TRUE(render::paintIcon("no-such-icon", 64).rgba.empty());
}

// A shown dialog leaves the boards and dialogs drawn before it out of the picture, never
// what comes after it, what holds it, or small marks and see-through panels.
TEST(UiCover, AShownDialogLeavesOutOnlyTheCardsDrawnBeforeIt) {
  eng::UI::reset();
  auto card = [](eng::Widget* parent, const char* name, eng::Vec2 size = {800, 500}) {
    eng::Widget* w = parent->add(eng::WidgetKind::Panel, name);
    w->size = size;
    w->color = {0.1f, 0.1f, 0.2f, 1};
    w->shape = eng::WidgetShape::Rounded;
    return w;
  };
  eng::Widget& root = eng::UI::root();
  eng::Widget* board = card(&root, "board");
  eng::Widget* mark = card(board, "mark", {60, 60});          // inside a covered board
  eng::Widget* tag = card(&root, "tag", {120, 40});            // small: not a card
  eng::Widget* glass = card(&root, "glass");
  glass->color.a = 0.5f;                                       // see-through: not a card
  eng::Widget* square = card(&root, "square");
  square->shape = eng::WidgetShape::Auto;                      // square: not a card
  eng::Widget* host = card(&root, "host");                     // holds the dialog
  eng::Widget* backdrop = host->add(eng::WidgetKind::Panel, "backdrop");
  eng::Widget* dialog = card(backdrop, "dialog");
  eng::Widget* after = card(&root, "after");                   // drawn over the dialog
  (void)mark, (void)tag, (void)dialog, (void)after;

  EXPECT_TRUE(render::cardsUnderDialog(root).empty()) << "no dialog: nothing is left out";
  backdrop->modal = true;
  EXPECT_EQ(render::cardsUnderDialog(root), (std::vector<const eng::Widget*>{board}));
  backdrop->visible = false;
  EXPECT_TRUE(render::cardsUnderDialog(root).empty()) << "a hidden dialog covers nothing";
  // The last shown dialog counts: one further down the list covers the earlier one.
  backdrop->visible = true;
  after->modal = true;
  EXPECT_EQ(render::cardsUnderDialog(root), (std::vector<const eng::Widget*>{board, host}));
  eng::UI::reset();
}

TEST(StickPad, MovementStickGivesAxesClampedToOne) {
  app::StickPad pad;
  const auto& L = pad.layout;
  ASSERT_TRUE(pad.press(7, L.moveCenter));
  EXPECT_TRUE(pad.captured(7));
  struct Case {
    Vec2 offset;  // reference pixels from the centre (y down)
    Vec2 axis;    // expected (x right, y up)
  } cases[] = {
      {{L.moveRadius, 0}, {1, 0}},
      {{0, -L.moveRadius}, {0, 1}},           // finger up the screen = stick up
      {{-3 * L.moveRadius, 0}, {-1, 0}},      // past the rim: clamped
      {{0, 0.03f * L.moveRadius}, {0, 0}},    // inside the dead zone
  };
  for (const auto& c : cases) {
    pad.move(7, L.moveCenter + c.offset);
    Vec2 a = pad.moveAxis();
    EXPECT_NEAR(a.x, c.axis.x, 1e-3f);
    EXPECT_NEAR(a.y, c.axis.y, 1e-3f);
    EXPECT_LE(glm::length(a), 1.0001f);
  }
  pad.release(7);
  EXPECT_FALSE(pad.captured(7));
  EXPECT_EQ(pad.moveAxis(), Vec2(0));
}

TEST(StickPad, FingersWorkSticksAndJumpTogetherAndMissesAreNotTaken) {
  app::StickPad pad;
  const auto& L = pad.layout;
  EXPECT_FALSE(pad.press(1, Vec2(960, 300))) << "the middle of the screen belongs to the game";
  ASSERT_TRUE(pad.press(2, L.moveCenter));
  ASSERT_TRUE(pad.press(3, L.jumpCenter));
  ASSERT_TRUE(pad.press(4, L.trickCenter));
  pad.move(2, L.moveCenter + Vec2(0, L.moveRadius));
  pad.move(4, L.trickCenter + Vec2(L.trickRadius, 0));
  EXPECT_TRUE(pad.jump());
  EXPECT_NEAR(pad.moveAxis().y, -1, 1e-3f);
  EXPECT_NEAR(pad.trickAxis().x, 1, 1e-3f);
  // Moving the jump finger does not move a stick; lifting it only ends the jump.
  pad.move(3, L.jumpCenter + Vec2(50, 0));
  pad.release(3);
  EXPECT_FALSE(pad.jump());
  EXPECT_NEAR(pad.moveAxis().y, -1, 1e-3f);
  pad.releaseAll();
  EXPECT_FALSE(pad.moveActive());
  EXPECT_FALSE(pad.trickActive());
}

TEST(DeviceHelpers, DeadZoneStrongestAndKeyNames) {
  EXPECT_EQ(app::deadZone(Vec2(0.1f, 0.1f), 0.2f), Vec2(0));
  EXPECT_NEAR(app::deadZone(Vec2(1, 0), 0.2f).x, 1, 1e-5f);
  EXPECT_NEAR(app::deadZone(Vec2(0.6f, 0), 0.2f).x, 0.5f, 1e-5f);
  EXPECT_EQ(app::strongest({Vec2(0.2f, 0), Vec2(0, -0.9f), Vec2(0.5f, 0.5f)}), Vec2(0, -0.9f));
  EXPECT_EQ(app::keyName(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), "Escape");  // the device back key
  EXPECT_EQ(app::keyName(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), "Escape");
  EXPECT_EQ(app::keyName(SDLK_f, SDL_SCANCODE_F), "F");
  EXPECT_EQ(app::keyName(SDLK_SPACE, SDL_SCANCODE_SPACE), "Space");
}

class DeviceEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Input::reset();
    view = render::UiView::fit(1280, 720);
  }
  void key(SDL_Keycode sym, SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    in.handle(e, view, 1);
  }
  void finger(Uint32 type, SDL_FingerID id, Vec2 ref) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    Vec2 px = view.toPixels(ref);
    e.tfinger.x = px.x / 1280.f;
    e.tfinger.y = px.y / 720.f;
    in.handle(e, view, 1);
  }
  app::DeviceInput in;
  render::UiView view;
};

TEST_F(DeviceEvents, KeyboardDrivesBothSticksAndJump) {
  eng::Input::beginFrame();
  key(SDLK_d, SDL_SCANCODE_D, true);
  key(SDLK_UP, SDL_SCANCODE_UP, true);
  key(SDLK_j, SDL_SCANCODE_J, true);
  key(SDLK_i, SDL_SCANCODE_I, true);
  key(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
  in.apply(false);
  EXPECT_EQ(eng::Input::axis("Horizontal"), 1);
  EXPECT_EQ(eng::Input::axis("Vertical"), 1);
  EXPECT_EQ(eng::Input::axis("HorizontalOllie"), -1);
  EXPECT_EQ(eng::Input::axis("VerticalOllie"), 1);
  EXPECT_TRUE(eng::Input::buttonDown("Jump"));

  // A tap shorter than a frame still shows its down and up edges.
  eng::Input::beginFrame();
  key(SDLK_f, SDL_SCANCODE_F, true);
  key(SDLK_f, SDL_SCANCODE_F, false);
  key(SDLK_SPACE, SDL_SCANCODE_SPACE, false);
  key(SDLK_d, SDL_SCANCODE_D, false);
  in.apply(false);
  EXPECT_TRUE(eng::Input::keyDown("F"));
  EXPECT_TRUE(eng::Input::keyUp("F"));
  EXPECT_TRUE(eng::Input::buttonUp("Jump"));
  EXPECT_EQ(eng::Input::axis("Horizontal"), 0);
  EXPECT_EQ(eng::Input::axis("Vertical"), 1);
}

TEST_F(DeviceEvents, TouchesOnTheSticksMoveThemAndOthersArePointerAndTouches) {
  const auto& L = in.pad().layout;
  eng::Input::beginFrame();
  in.apply(true);  // the sticks are showing
  eng::Input::beginFrame();
  finger(SDL_FINGERDOWN, 11, L.moveCenter);
  finger(SDL_FINGERMOTION, 11, L.moveCenter + Vec2(L.moveRadius, 0));
  in.apply(true);
  EXPECT_NEAR(eng::Input::axis("Horizontal"), 1, 1e-3f);
  EXPECT_FALSE(eng::Input::pointerHeld()) << "a stick finger is not the pointer";
  EXPECT_EQ(eng::Input::touchCount(), 0);

  // Two more fingers elsewhere: a pinch. The first of them is the pointer.
  eng::Input::beginFrame();
  finger(SDL_FINGERDOWN, 12, Vec2(800, 400));
  finger(SDL_FINGERDOWN, 13, Vec2(1100, 500));
  in.apply(true);
  EXPECT_TRUE(eng::Input::pointerDown());
  EXPECT_NEAR(eng::Input::pointerPosition().x, 800, 1);
  EXPECT_NEAR(eng::Input::pointerPosition().y, 400, 1);
  ASSERT_EQ(eng::Input::touchCount(), 2);
  EXPECT_EQ(eng::Input::touches()[0].phase, eng::Input::Touch::Began);

  eng::Input::beginFrame();
  finger(SDL_FINGERMOTION, 13, Vec2(1200, 550));
  finger(SDL_FINGERUP, 11, L.moveCenter);
  in.apply(true);
  EXPECT_EQ(eng::Input::axis("Horizontal"), 0);
  ASSERT_EQ(eng::Input::touchCount(), 2);
  EXPECT_EQ(eng::Input::touches()[1].phase, eng::Input::Touch::Moved);
  EXPECT_NEAR(eng::Input::touches()[1].deltaPosition.x, 100, 1);

  eng::Input::beginFrame();
  finger(SDL_FINGERUP, 12, Vec2(800, 400));
  in.apply(true);
  EXPECT_TRUE(eng::Input::pointerUp());
  eng::Input::beginFrame();
  in.apply(true);
  EXPECT_EQ(eng::Input::touchCount(), 1) << "an ended touch is reported for one frame only";
}

TEST_F(DeviceEvents, HiddenSticksLeaveThePointerToTheGame) {
  const auto& L = in.pad().layout;
  eng::Input::beginFrame();
  in.apply(false);
  finger(SDL_FINGERDOWN, 21, L.moveCenter);
  in.apply(false);
  EXPECT_TRUE(eng::Input::pointerDown());
  EXPECT_EQ(eng::Input::axis("Horizontal"), 0);
}

class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::Log::setEcho(false);
    ready_ = render::textSystem().init();
  }
  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "no font on this machine";
  }
  static bool ready_;
};
bool Fonts::ready_ = false;

TEST_F(Fonts, FindsTheCjkFontAndMeasuresWithItsMetrics) {
  auto& ts = render::textSystem();
  EXPECT_FALSE(ts.usingFallback()) << "fonts-noto-cjk is a dependency; found only " << ts.fontPath();
  float a2 = ts.measure("AA", 40), a4 = ts.measure("AAAA", 40);
  EXPECT_GT(a2, 0);
  EXPECT_NEAR(a4, 2 * a2, 2);
  // Proportional Latin: "iiii" is much narrower than "WWWW" (the headless rule would tie them).
  EXPECT_LT(ts.measure("iiii", 40), 0.6f * ts.measure("WWWW", 40));
  // CJK glyphs are one em wide.
  EXPECT_NEAR(ts.measure("描画テスト", 40), 5 * 40, 8);
  // Widest line of several; twice the size, twice the width.
  EXPECT_NEAR(ts.measure("AA\nAAAA", 40), a4, 1);
  EXPECT_NEAR(ts.measure("AAAA", 80), 2 * a4, 3);
  EXPECT_EQ(ts.measure("", 40), 0);

  ts.installMeasurer();
  eng::Widget w(eng::WidgetKind::Text, "t");
  w.text = "iiii";
  w.fontSize = 40;
  EXPECT_NEAR(w.preferredWidth(), ts.measure("iiii", 40), 0.01f);
  eng::UI::setMeasurer(nullptr);
}

TEST_F(Fonts, WrapsAtSpacesOrBetweenCjkCharactersWithinTheWidth) {
  auto& ts = render::textSystem();
  struct Case {
    std::string text;
    float width;
    size_t minLines;
  } cases[] = {
      {"the quick brown fox jumps over the lazy dog", 300, 3},
      {"トリックを手に入れましたトリックを手に入れました", 200, 5},
      {"one\ntwo", 0, 2},
      {"short", 1000, 1},
  };
  for (const auto& c : cases) {
    auto lines = ts.wrap(c.text, 36, c.width);
    EXPECT_GE(lines.size(), c.minLines) << c.text;
    std::string joined;
    for (const auto& l : lines) {
      if (c.width > 0) {
        EXPECT_LE(ts.measure(l, 36), c.width + 1) << "line \"" << l << "\" of " << c.text;
      }
      EXPECT_NE(l.front(), ' ') << "a break leaves no leading space";
      joined += l;
    }
    // Nothing is lost but the spaces and newlines at the breaks.
    std::string stripped;
    for (char ch : c.text)
      if (ch != ' ' && ch != '\n') stripped += ch;
    std::string j2;
    for (char ch : joined)
      if (ch != ' ') j2 += ch;
    EXPECT_EQ(j2, stripped);
  }
  // A UTF-8 sequence is never cut in half.
  for (const auto& l : ts.wrap("描画描画描画描画描画", 36, 50)) EXPECT_EQ(l.size() % 3, 0u);
}

TEST_F(Fonts, RasterisesAlignedLines) {
  auto& ts = render::textSystem();
  auto bm = ts.rasterise({"W", "WWWW"}, 32, eng::TextAlign::Right);
  ASSERT_GT(bm.width, 0);
  ASSERT_EQ(bm.alpha.size(), size_t(bm.width) * size_t(bm.height));
  // Right-aligned: the short first line has ink at the right end, none at the left end.
  int top = bm.height / 2, leftInk = 0, rightInk = 0;
  for (int y = 0; y < top; ++y) {
    for (int x = 0; x < bm.width / 4; ++x) leftInk += bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)] > 128;
    for (int x = bm.width * 3 / 4; x < bm.width; ++x) rightInk += bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)] > 128;
  }
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 0);
  EXPECT_EQ(ts.rasterise({""}, 32, eng::TextAlign::Left).width, 0);
}

}  // namespace
#endif  // JIB_HAVE_RENDER
