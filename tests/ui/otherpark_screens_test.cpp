// The park list, the owner pop-up and the visitor list in the park scene.
#include "screens_fixture.h"

#include "engine/clock.h"
#include "otherpark/OtherParks.h"
#include "ui/UIOtherPark.h"
#include "ui/UIPopGoPark.h"
#include "ui/UIVisitor.h"

namespace {
struct OtherParkScreens : ParkScreens {
  UIOtherPark* list() { return UIOtherPark::instance(); }
  UIPopGoPark* pop() { return UIPopGoPark::instance(); }
  UIVisitor* visitors() { return UIVisitor::instance(); }
  int slots(eng::Widget* content) { return int(content->children().size()); }
};
}  // namespace

TEST_F(OtherParkScreens, GridsHoldTheirSlotsInRowsOfFourAndTheNewGridStaysForTenMinutes) {
  load();
  toMenu();
  tap("btnOtherPark");
  ASSERT_TRUE(list()->IsActive());
  EXPECT_FALSE(list()->IsNewTabShown());  // the picked tab first
  EXPECT_EQ(slots(list()->goContentPick), 24);
  EXPECT_FLOAT_EQ(list()->contentHeightPick, 1800);
  EXPECT_FLOAT_EQ(list()->contentYPick, -900);

  tap("btnTabNew");
  EXPECT_TRUE(list()->IsNewTabShown());
  EXPECT_EQ(slots(list()->goContentNew), 48);
  EXPECT_FLOAT_EQ(list()->contentHeightNew, 3600);
  EXPECT_EQ(list()->btnTabNew->textColor.a, 1.0f);
  EXPECT_EQ(list()->btnTabPick->textColor.a, 0.5f);
  eng::Widget* first = list()->goContentNew->children()[0].get();
  // Within ten minutes the grid is kept; once the list is due, it is built again.
  tap("btnTabPick");
  tap("btnTabNew");
  EXPECT_EQ(list()->goContentNew->children()[0].get(), first);
  DB::instance().dateLastUpdateParkList = eng::Clock::nowMs() - 11 * DB::MinuteMs;
  tap("btnTabPick");
  tap("btnTabNew");
  EXPECT_NE(list()->goContentNew->children()[0].get(), first);
  EXPECT_FALSE(DB::instance().IsTimeUpdateParkList());
  // Back closes the list and the menu is there again.
  uic->back();
  EXPECT_FALSE(list()->IsActive());
  EXPECT_TRUE(menu->IsActive());
}

TEST_F(OtherParkScreens, SlotsSitByRowAndColumnAroundTheTemplate) {
  EXPECT_EQ(UIOtherPark::SlotOffset(5, 48), eng::Vec2(300, 1350));  // row 1, column 1
  EXPECT_EQ(UIOtherPark::SlotOffset(0, 24), eng::Vec2(0, 750));
  EXPECT_EQ(UIOtherPark::SlotOffset(23, 24), eng::Vec2(900, -750));
  load();
  toMenu();
  tap("btnOtherPark");
  tap("btnTabNew");
  eng::Widget* s5 = eng::UI::find("btnParkNew5");
  ASSERT_TRUE(s5);
  // Widgets measure y downwards: 1350 above the template is -1350.
  EXPECT_EQ(s5->position, eng::Vec2(UIOtherPark::kTemplatePos.x + 300, -1350));
}

TEST_F(OtherParkScreens, ASlotOpensTheOwnersPopUpAndGoVisitsThePark) {
  load(true);
  toMenu();
  tap("btnOtherPark");
  runFor(0.5f);  // a few park pictures are drawn
  DB& db = DB::instance();
  const auto entry = db.ListParkInfoPick[2];
  tap("btnParkPick2");
  ASSERT_TRUE(pop()->IsPop());
  EXPECT_EQ(pop()->txName->text, entry[1]);
  EXPECT_EQ(pop()->CurrentStrWear, entry[2]);
  EXPECT_TRUE(pop()->btnGoPark->visible);
  EXPECT_FALSE(pop()->goNotOpen->visible);
  EXPECT_TRUE(list()->IsActive());  // stepped aside for the pop-up, not closed
  // The same skater again is not dressed again.
  const int dressed = pop()->dressings;
  pop()->ShowPopup(true, entry[0], entry[1], entry[2], entry[3], nullptr);
  EXPECT_EQ(pop()->dressings, dressed);
  // Back closes the pop-up first, then the list.
  uic->back();
  EXPECT_FALSE(pop()->IsPop());
  EXPECT_TRUE(list()->root->visible);
  tap("btnParkPick2");
  tap("btnGoPark");
  EXPECT_EQ(db.gameMode, DB::GameMode::OTHERPARK);
  EXPECT_EQ(db.CurrentParkOwnerName, entry[0]);
  EXPECT_FALSE(list()->IsActive());
  EXPECT_TRUE(uic->IsSkateShowing());
  EXPECT_EQ(bots(), 1);  // one bot rides a visited park
  // The player's own name while visiting asks to go home.
  pop()->ShowPopup(true, db.UserID, "me", WearCode::Default, "", nullptr);
  tap("btnGoPark");
  EXPECT_EQ(text(), "This is your park.\nGo back to it?");
  tap("btnYes");
  EXPECT_EQ(db.gameMode, DB::GameMode::MYPARK);
  EXPECT_EQ(bots(), 3);
}

TEST_F(OtherParkScreens, VisitorListShowsTheClosedPanelOrARowPerVisit) {
  load();
  toMenu();
  DB& db = DB::instance();
  tap("btnVisitor");
  ASSERT_TRUE(visitors()->IsActive());
  EXPECT_TRUE(visitors()->goClose->visible);
  EXPECT_TRUE(visitors()->bars.empty());
  EXPECT_EQ(eng::UI::find("txClose1")->text, "Let's release the park");
  uic->back();
  EXPECT_FALSE(visitors()->IsActive());

  // A released park with seven visitors: seven rows, the list 300 taller than five rows.
  load();
  db.SetLastRelease();
  db.Visitors.clear();
  for (int k = 0; k < 7; ++k)
    db.Visitors.emplace_back("v" + std::to_string(k), "Visitor " + std::to_string(k), WearCode::Default, "", k + 1,
                             "03/15/2024 1" + std::to_string(k) + ":00:00", k % 2 == 0);
  db.CurrentVisitor = 7;
  toMenu();
  tap("btnVisitor");
  EXPECT_FALSE(visitors()->goClose->visible);
  ASSERT_EQ(visitors()->bars.size(), 7u);
  EXPECT_FLOAT_EQ(visitors()->contentHeight, UIVisitor::kViewHeight + 300);
  EXPECT_EQ(visitors()->bars[3]->txName->text, "Visitor 3");
  EXPECT_EQ(visitors()->bars[3]->txEx->text, "+4 EX");
  EXPECT_EQ(visitors()->bars[1]->button->position.y - visitors()->bars[0]->button->position.y, 150);
  // A row opens the visitor's pop-up; a visitor whose park is closed has no go button.
  tap("btnVisitor1");
  ASSERT_TRUE(pop()->IsPop());
  EXPECT_FALSE(pop()->btnGoPark->visible);
  EXPECT_TRUE(pop()->goNotOpen->visible);
  uic->back();
  EXPECT_TRUE(visitors()->root->visible);
}
