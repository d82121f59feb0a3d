// The help overlay: F1 and the riding HUD's "?" open it on the controls of the device in
// use; its tabs show the other devices; F1, "?" and CLOSE close it.
#include "ui/UIHelp.h"

#include "ui/UISkate.h"
#include "ui_fixture.h"

namespace {

// Runs the help overlay on top of a riding HUD with a skater. The device in use is static in
// UIHelp and outlives each test, so it is set to the keyboard both before and after.
struct HelpTest : UiWorld {
  UISkate* hud = nullptr;
  UIHelp* help = nullptr;
  void SetUp() override {
    UiWorld::SetUp();
    UIHelp::SetDevice(UIHelp::Device::Keyboard);
    hud = eng::GameObject::create("CanvasSkate")->addComponent<UISkate>();
    makeSkater();
    hud->Init(sk);
    help = hud->gameObject()->getComponent<UIHelp>();
  }
  void TearDown() override {
    UIHelp::SetDevice(UIHelp::Device::Keyboard);
    UiWorld::TearDown();
  }
  // A widget that does not exist counts as not shown. Parents are checked too, since a visible
  // widget inside a hidden canvas cannot be seen.
  static bool shown(const char* name) {
    eng::Widget* w = eng::UI::find(name);
    return w && w->visibleInHierarchy();
  }
  static std::string text(const std::string& name) {
    eng::Widget* w = eng::UI::find(name);
    return w ? w->text : "<none>";
  }
  // Input moves on after the world has stepped, so a key set before the call is seen by the
  // components in that step.
  void frame() {
    world->frame(1 / 60.f);
    eng::Input::beginFrame();
  }
  // The second frame sees the key released, so the next call with the same key is a new press and
  // can toggle the overlay again.
  void pressKey(const char* k) {
    eng::Input::setKey(k, true);
    frame();
    eng::Input::setKey(k, false);
    frame();
  }
};

}  // namespace

TEST_F(HelpTest, F1AndTheQuestionMarkOpenAndClose) {
  ASSERT_NE(help, nullptr);  // comes with the riding HUD
  EXPECT_FALSE(shown("CanvasHelp"));
  pressKey("F1");
  EXPECT_TRUE(shown("CanvasHelp"));
  pressKey("F1");
  EXPECT_FALSE(shown("CanvasHelp"));
  ASSERT_TRUE(eng::UI::press("btnHelp"));
  EXPECT_TRUE(shown("CanvasHelp"));
  ASSERT_TRUE(eng::UI::press("btnHelp"));
  EXPECT_FALSE(shown("CanvasHelp"));
  help->Show(true);
  ASSERT_TRUE(eng::UI::press("btnHelpClose"));
  EXPECT_FALSE(shown("CanvasHelp"));
}

TEST_F(HelpTest, OpensOnTheDeviceInUseAndTabsShowTheOthers) {
  struct Case {
    UIHelp::Device device;
    const char* title;
    const char* tab;
  } cases[] = {{UIHelp::Device::Pad, "CONTROLS - PAD", "btnHelpPad"},
               {UIHelp::Device::Touch, "CONTROLS - TOUCH", "btnHelpTouch"},
               {UIHelp::Device::Mouse, "CONTROLS - MOUSE", "btnHelpMouse"},
               {UIHelp::Device::Keyboard, "CONTROLS - KEYBOARD", "btnHelpKeyboard"}};
  for (const Case& c : cases) {
    UIHelp::SetDevice(c.device);
    help->Show(true);
    EXPECT_EQ(text("txHelpTitle"), c.title);
    const auto rows = UIHelp::ControlsFor(c.device);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(text("txHelpKey0"), rows[0].control);
    EXPECT_EQ(text("txHelpDo" + std::to_string(rows.size() - 1)), rows.back().action);  // no row cut off
    // Rows are numbered from 0 and there are ten. With 7 controls, txHelpDo6 holds the last action
    // and txHelpKey7 must be blank, with nothing left over from a longer page. With all ten used,
    // txHelpKey10 does not exist.
    EXPECT_EQ(text("txHelpKey" + std::to_string(rows.size())), rows.size() < 10 ? "" : "<none>");
    // Closing here makes the next pass open the overlay afresh, which is when it picks the page
    // for the device.
    help->Show(false);
  }
  // From the keyboard page, the pad tab shows the pad's controls.
  UIHelp::SetDevice(UIHelp::Device::Keyboard);
  help->Show(true);
  ASSERT_TRUE(eng::UI::press("btnHelpPad"));
  EXPECT_EQ(help->Shown(), UIHelp::Device::Pad);
  EXPECT_EQ(text("txHelpKey0"), UIHelp::ControlsFor(UIHelp::Device::Pad)[0].control);
  // Every page names the jump and the trick stick.
  for (auto d : {UIHelp::Device::Keyboard, UIHelp::Device::Mouse, UIHelp::Device::Touch, UIHelp::Device::Pad}) {
    std::string all;
    // Both columns are joined because the searched words may stand in either one. The search is
    // case-sensitive, so a control list has to keep these exact words.
    for (const auto& r : UIHelp::ControlsFor(d)) all += r.control + " " + r.action + "\n";
    EXPECT_NE(all.find("jump"), std::string::npos) << UIHelp::DeviceName(d);
    EXPECT_NE(all.find("spins and flips"), std::string::npos) << UIHelp::DeviceName(d) << all;
  }
}
