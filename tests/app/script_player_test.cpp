// A script drives a desktop run exactly as it drives a headless one: the same events at the
// same frames, and a held jump stays held while the devices are read every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless.h"
#include "app/script_player.h"
#include "engine/input.h"
#ifdef JIB_HAVE_RENDER
#include "app/desktop_input.h"
#endif

namespace {

std::vector<app::ScriptEvent> parse(const std::string& text) {
  std::string err;
  auto s = app::parseScript(text, err);
  EXPECT_TRUE(s.has_value()) << err;
  return s ? *s : std::vector<app::ScriptEvent>{};
}

struct Edges {
  std::vector<int> downs, ups;
  int heldFrames = 0;
  float lastVertical = 0;
};

// Runs `frames` frames at 60 per second; `feed` writes the frame's input after the edges
// of the last frame were cleared, as the runner or the shell does.
template <class Feed>
Edges run(int frames, Feed feed) {
  eng::Input::reset();
  Edges e;
  for (int f = 0; f < frames; ++f) {
    eng::Input::beginFrame();
    feed(f / 60.0);
    if (eng::Input::buttonDown("Jump")) e.downs.push_back(f);
    if (eng::Input::buttonUp("Jump")) e.ups.push_back(f);
    if (eng::Input::button("Jump")) ++e.heldFrames;
    e.lastVertical = eng::Input::axis("Vertical");
  }
  return e;
}

const char* kHold = "0 stick 0 1\n3.0 jump down\n5.0 jump up\n";

}  // namespace

TEST(ScriptPlayer, AHeldJumpGoesDownAndUpOnceAtItsTimes) {
  app::ScriptPlayer headless(parse(kHold));
  Edges h = run(400, [&](double t) { headless.applyDue(t); });
  EXPECT_EQ(h.downs, std::vector<int>{180});
  EXPECT_EQ(h.ups, std::vector<int>{300});
  EXPECT_EQ(h.heldFrames, 120);
  EXPECT_FLOAT_EQ(h.lastVertical, 1);
}

TEST(ScriptPlayer, QuitStopsThePlay) {
  app::ScriptPlayer p(parse("0 stick 1 0\n1 quit\n2 stick 0 1\n"));
  EXPECT_TRUE(p.applyDue(0.5));
  EXPECT_FALSE(p.applyDue(1.0));
  EXPECT_EQ(p.move(), eng::Vec2(1, 0));
}

#ifdef JIB_HAVE_RENDER
// The desktop reads its devices every frame after the script's events; before, the idle
// devices released the script's jump on the next frame and the script pressed it again,
// so a two-second hold was a string of jumps.
TEST(ScriptPlayer, TheDesktopDevicesKeepWhatTheScriptHolds) {
  app::ScriptPlayer script(parse(kHold));
  app::DeviceInput devices;
  Edges d = run(400, [&](double t) {
    script.applyDue(t);
    devices.apply(false, &script);
  });
  app::ScriptPlayer headless(parse(kHold));
  Edges h = run(400, [&](double t) { headless.applyDue(t); });
  EXPECT_EQ(d.downs, h.downs);
  EXPECT_EQ(d.ups, h.ups);
  EXPECT_EQ(d.heldFrames, h.heldFrames);
  EXPECT_FLOAT_EQ(d.lastVertical, h.lastVertical);
  // Without a script the idle devices hold nothing.
  Edges none = run(10, [&](double) { devices.apply(false); });
  EXPECT_TRUE(none.downs.empty());
  EXPECT_EQ(none.heldFrames, 0);
}
#endif
