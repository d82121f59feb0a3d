// Keyboard and controller control of the menus: the highlight moves between the buttons a
// tap could reach and a press works the highlighted one.
#include "screens_fixture.h"
#include "ui/MenuNavigator.h"

namespace {

struct Navigator : ParkScreens {
  MenuNavigator* nav = nullptr;
  void SetUp() override {
    ParkScreens::SetUp();
    load();
    nav = MenuNavigator::instance();
    ASSERT_NE(nav, nullptr);
  }
  // A push of the stick (or an arrow key) for one frame, then let go.
  void push(float x, float y) {
    frame([&] {
      eng::Input::setAxis("Horizontal", x);
      eng::Input::setAxis("Vertical", y);
    });
    frame([] {
      eng::Input::setAxis("Horizontal", 0);
      eng::Input::setAxis("Vertical", 0);
    });
  }
  void pressA() {
    frame([] { eng::Input::setButton("Jump", true); });
    frame([] { eng::Input::setButton("Jump", false); });
  }
  std::string focused() const { return nav->focus ? nav->focus->name : ""; }
};

TEST_F(Navigator, RidingKeepsTheKeysForTheSkater) {
  push(1, 0);
  pressA();
  EXPECT_FALSE(nav->Active());
  EXPECT_EQ(nav->focus, nullptr);
}

TEST_F(Navigator, TheMouseTakesTheHighlightAway) {
  toMenu();
  nav->focus = menu->btnEditSkater;
  push(0, -1);
  ASSERT_TRUE(menu->btnEditTrick->highlighted);
  frame([] {
    eng::Input::setPointer({5, 5}, true);
  });
  frame([] { eng::Input::setPointer({5, 5}, false); });
  EXPECT_EQ(nav->focus, nullptr);
  EXPECT_FALSE(menu->btnEditTrick->highlighted);
}

TEST_F(Navigator, MovesBetweenTheMenuButtonsAndPressesOne) {
  toMenu();
  ASSERT_TRUE(nav->Active());
  nav->focus = menu->btnEditSkater;
  push(0, -1);  // down
  EXPECT_EQ(focused(), "btnEditTrick");
  push(0, -1);
  EXPECT_EQ(focused(), "btnEditPark");
  push(0, 1);  // up
  push(1, 0);  // right, along the row
  EXPECT_EQ(focused(), "btnBattle");
  nav->focus = menu->btnEx;
  pressA();
  EXPECT_TRUE(UIEx::instance()->IsActive());
  // The menu buttons are hidden now: the highlight goes to what can be reached.
  for (eng::Widget* w : MenuNavigator::Reachable()) EXPECT_NE(w->name.rfind("btnEdit", 0), 0u) << w->name;
}

TEST_F(Navigator, ADialogTakesTheHighlightAndCoversTheRest) {
  toMenu();
  int yes = 0, no = 0;
  dlg->ActYes = [&] { ++yes; };
  dlg->ActNo = [&] { ++no; };
  dlg->PutDialogYesNo("Sure?");
  std::vector<std::string> names;
  for (eng::Widget* w : MenuNavigator::Reachable()) names.push_back(w->name);
  EXPECT_EQ(names, (std::vector<std::string>{"btnYes", "btnNo"}));
  pressA();  // the first press shows the highlight on the first button
  EXPECT_EQ(focused(), "btnYes");
  EXPECT_TRUE(dlg->btnYes->highlighted);
  push(1, 0);
  EXPECT_EQ(focused(), "btnNo");
  // Only the focused button is drawn highlighted.
  EXPECT_TRUE(dlg->btnNo->highlighted);
  EXPECT_FALSE(dlg->btnYes->highlighted);
  push(1, 0);  // nothing further right: stays
  EXPECT_EQ(focused(), "btnNo");
  frame([] { eng::Input::setKey("Return", true); });
  frame([] { eng::Input::setKey("Return", false); });
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(dialogUp());
}

TEST_F(Navigator, TheQuitQuestionWhileRidingIsWorkedByTheKeysToo) {
  uic->back();
  ASSERT_TRUE(dialogUp());
  EXPECT_TRUE(nav->Active());
  pressA();
  push(1, 0);
  pressA();  // No
  EXPECT_FALSE(dialogUp());
  EXPECT_FALSE(eng::App::quitRequested());
  EXPECT_FALSE(nav->Active());
}

// The desktop host's break offer and delete-data question are worked by the keys while
// riding too, for as long as they are up.
TEST_F(Navigator, TheHostsPanelsWhileRidingAreWorkedByTheKeys) {
  EXPECT_FALSE(nav->Active());
  for (const char* n : {"HostOffer", "HostConfirm"}) {
    eng::Widget* p = eng::UI::root().add(eng::WidgetKind::Panel, n);
    EXPECT_TRUE(nav->Active()) << n;
    eng::UI::root().remove(p);
    EXPECT_FALSE(nav->Active()) << n;
  }
}

}  // namespace
