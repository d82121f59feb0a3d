/*
 * Drives small scene components through a real world and checks the public fields they leave
 * behind. Each test builds its objects in the world made by SetUp, which also supplies a camera
 * tagged MainCamera, then either steps frames or calls the component directly. Results are read
 * from transforms, materials, lights and the component itself, or from the log lines a handler
 * collects. Input, UI and render scale live outside the world, so SetUp, TearDown or the test that
 * changes them puts them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "fx/BillBoarder.h"
#include "fx/BlinkCursor.h"
#include "fx/ButtonUD.h"
#include "fx/FpsView.h"
#include "fx/LoadAnim.h"

namespace {

struct FxTest : ::testing::Test {
  std::unique_ptr<eng::World> world;
  eng::GameObject* camGo = nullptr;
  std::vector<std::string> lines;
  int handler = -1;
  void SetUp() override {
    eng::Log::setEcho(false);
    eng::Input::reset();
    eng::UI::reset();
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    camGo = eng::GameObject::create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->addComponent<eng::Camera>();
    handler = eng::Log::addHandler([this](eng::LogLevel, const std::string& l) { lines.push_back(l); });
  }
  // The handler goes first because its lambda holds this fixture's address. The world is destroyed
  // before the UI is reset, so components end while their widgets still exist.
  void TearDown() override {
    eng::Log::removeHandler(handler);
    world.reset();
    eng::UI::reset();
  }
  void run(float seconds, float dt) {
    // Adding 0.5 rounds to the nearest frame count, so float error cannot drop a frame: 1 s at
    // 0.02 gives 50 frames, 4.875 s at 0.125 gives 39.
    for (int i = 0; i < int(seconds / dt + 0.5f); ++i) world->frame(dt);
  }
};

TEST_F(FxTest, LabelsFaceTheCameraAndGrowWithDistance) {
  auto* rider = eng::GameObject::create("rider");
  auto* name = eng::GameObject::create("name", &rider->transform());
  auto* rank = eng::GameObject::create("rank", &rider->transform());
  auto* bbName = name->addComponent<BillBoarder>();
  auto* bbRank = rank->addComponent<BillBoarder>();
  // This flag is the sole difference between the two labels, so it accounts for the heights 2.24
  // and 2.8 expected below.
  bbRank->IsRankNumber = true;

  camGo->transform().setPosition({30, 0, 0});
  world->frame(0.02f);
  world->frame(0.02f);  // turned from where it stood the frame before
  EXPECT_NEAR(bbName->scaleByDis, 1.2f, 1e-5f);
  EXPECT_NEAR(name->transform().position().y, 2.24f, 1e-4f);
  EXPECT_NEAR(rank->transform().position().y, 2.8f, 1e-4f);
  EXPECT_NEAR(name->transform().localScale().x, -1.2f, 1e-5f);  // mirrored so the text reads
  const eng::Vec3 toCam = glm::normalize(camGo->transform().position() - name->transform().position());
  EXPECT_NEAR(glm::dot(name->transform().forward(), toCam), 1, 1e-4f);

  // Scales multiply down the hierarchy: with the parent at -1, a local x of +1.2 still gives -1.2
  // overall, so the label's own sign has to flip.
  rider->transform().setLocalScale({-1, 1, 1});  // a switched rider is already mirrored
  world->frame(0.02f);
  EXPECT_NEAR(name->transform().localScale().x, 1.2f, 1e-4f);

  // One unit past the limit hides the label with scale 0, while exactly 60 still gives the largest
  // scale checked here, 2.2.
  camGo->transform().setPosition({61, 0, 0});
  world->frame(0.02f);
  EXPECT_EQ(bbName->scaleByDis, 0);
  EXPECT_EQ(BillBoarder::ScaleForDistance(60), 2.2f);
}

TEST_F(FxTest, CursorFadesBetweenLowAndHigh) {
  auto* c = eng::GameObject::create("cursor");
  auto* mr = c->addComponent<eng::MeshRenderer>();
  mr->materials.resize(1);
  auto* blink = c->addComponent<BlinkCursor>();
  // The extremes start reversed so the first sample replaces them, and prev starts at 0 so the
  // first rise is not taken for a fall.
  float lo = 1, hi = 0;
  bool fell = false;
  float prev = 0;
  for (int i = 0; i < 200; ++i) {
    world->frame(1.0f / 60);
    lo = std::min(lo, blink->alp);
    hi = std::max(hi, blink->alp);
    if (blink->alp < prev) fell = true;
    prev = blink->alp;
  }
  EXPECT_NEAR(hi, 0.81f, 0.011f);
  EXPECT_GE(lo, 0.0f);
  EXPECT_TRUE(fell);
  EXPECT_FLOAT_EQ(mr->materials[0].color.a, blink->alp);
}

// From 10 degrees, 50 frames of 2 degrees each end at 110. The 0.5 tolerance is less than one
// frame's turn, so a skipped or doubled frame fails.
TEST_F(FxTest, SpinnerTurnsAHundredDegreesASecond) {
  auto* s = eng::GameObject::create("spin");
  s->transform().setEulerAngles({0, 10, 0});
  s->addComponent<Rotate>();
  run(1.0f, 0.02f);
  EXPECT_NEAR(s->transform().eulerAngles().y, 110, 0.5f);
}

TEST_F(FxTest, WatchdogJudgesTheAverageOfTwentySamples) {
  // Below 24 the scene is drawn smaller first; below 10 the shadows go as well.
  struct Case { float sample; bool shadows; float scale; };
  // Both limits are strict: an average of exactly 10 keeps the shadows and exactly 24 keeps full
  // scale, while 9.99 loses both.
  for (const Case& c : {Case{10, true, 0.75f}, Case{9.99f, false, 0.75f}, Case{24, true, 1}, Case{30, true, 1}}) {
    // The render scale is global, so a reduction made by one case would otherwise carry over into
    // the next.
    eng::RenderSettings::setRenderScale(1);
    auto* go = eng::GameObject::create("sun");
    auto* light = go->addComponent<eng::Light>();
    auto* w = go->addComponent<FpsView>();
    w->light = light;
    for (int i = 0; i < 19; ++i) w->AddSample(c.sample);
    EXPECT_TRUE(light->shadows);
    w->AddSample(c.sample);
    EXPECT_EQ(light->shadows, c.shadows) << c.sample;
    EXPECT_FLOAT_EQ(eng::RenderSettings::renderScale(), c.scale) << c.sample;
    EXPECT_FLOAT_EQ(w->ave, c.sample);
    for (int i = 0; i < 5; ++i) w->AddSample(1);  // judged once per scene
    EXPECT_FLOAT_EQ(w->ave, c.sample);
  }
  eng::RenderSettings::setRenderScale(1);
}

TEST_F(FxTest, WatchdogMeasuresAfterTheSettlingTime) {
  auto* slowGo = eng::GameObject::create("sun");
  auto* light = slowGo->addComponent<eng::Light>();
  // The light field is left unset here, unlike in the test above, so the watchdog has to find the
  // light by itself before it can switch the shadows off.
  auto* w = slowGo->addComponent<FpsView>();
  run(4.875f, 0.125f);  // 8 frames per second
  EXPECT_EQ(w->countNum, 0);
  EXPECT_NEAR(w->fps, 8, 1e-3f);
  run(11, 0.125f);
  EXPECT_GE(w->countNum, 20);
  EXPECT_FALSE(light->shadows);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FPS-AVERAGE: 8"), lines.end());
}

TEST_F(FxTest, LoadAnimCopiesTheExampleClipsOnce) {
  auto clip = [](const char* name) {
    auto c = std::make_shared<eng::Clip>();
    c->name = name;
    return c;
  };
  auto* example = eng::GameObject::create("example");
  auto* body = eng::GameObject::create("body", &example->transform());
  auto* from = body->addComponent<eng::AnimationPlayer>();  // the player may sit below
  from->addClip(clip("Push"));
  from->addClip(clip("Air"));
  auto* go = eng::GameObject::create("copy");
  auto* to = go->addComponent<eng::AnimationPlayer>();
  to->addClip(clip("IdleHigh"));
  auto* la = go->addComponent<LoadAnim>();
  la->exampleObj = example;
  world->frame(0.02f);
  EXPECT_EQ(la->m_States, std::vector<std::string>{"IdleHigh"});  // only mirrors the list
  // The flag is a one-time request: the component copies the clips on its next frame and clears
  // it, which is why the clip added later stays out.
  la->isGenerate = true;
  world->frame(0.02f);
  EXPECT_FALSE(la->isGenerate);
  EXPECT_TRUE(to->hasClip("Push") && to->hasClip("Air") && to->hasClip("IdleHigh"));
  EXPECT_EQ(la->m_States.size(), 3u);
  from->addClip(clip("Crouch"));
  world->frame(0.02f);
  EXPECT_FALSE(to->hasClip("Crouch"));  // copied once, when asked
}

TEST_F(FxTest, PressAndReleaseReportTheDrag) {
  ButtonUD b;
  int down = 0, up = 0;
  b.ActBtnDown = [&] { ++down; };
  b.ActBtnUp = [&] { ++up; };
  b.OnPress({300, 200});
  b.OnRelease({300, 200});
  EXPECT_EQ(b.DistanceDrag, eng::Vec2(0, 0));
  b.OnPress({300, 200});
  // The drag is release minus press: (350 - 300, 180 - 200) = (50, -20). It is measured afresh
  // from each press.
  b.OnRelease({350, 180});
  EXPECT_EQ(b.DistanceDrag, eng::Vec2(50, -20));
  EXPECT_EQ(down, 2);
  EXPECT_EQ(up, 2);

  ButtonUD unset;  // no actions: still measures
  eng::Widget* w = eng::UI::root().add(eng::WidgetKind::Button, "switch");
  unset.Bind(w);
  ASSERT_TRUE(eng::UI::press("switch"));
  EXPECT_EQ(unset.DistanceDrag, eng::Vec2(0, 0));
}

}  // namespace
