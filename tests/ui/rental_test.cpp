// The free trick rental: when it is offered, and the circle of end dialogs (A buy back,
// B give back, C not enough X) worked through real button presses.
#include "screens_fixture.h"
#include "ui/UIEditTrick.h"
#include "ui/UIGacha.h"

namespace {

struct Rental : ParkScreens {
  // Owns `air` distinct air tricks and nothing else in the air.
  void ownAirTricks(int air) {
    DBTrick& t = DB::instance().dbTrick;
    for (size_t i = 0; i < t.Tricks.size(); ++i) {
      const auto type = t.TrickInfoes[i].Type;
      const bool isAir = type != TrickInfo::TrickType::GRIND && type != TrickInfo::TrickType::OTHER;
      if (!isAir) continue;
      t.Tricks[i] = air > 0 ? 1 : 0;
      if (air > 0) --air;
    }
  }
  void rentedAgo(int64_t ms) {
    DB& db = DB::instance();
    db.PhaseRental = 1;
    db.RentalStartTime = db.GetUtcTime(false) - ms;
  }
};

TEST_F(Rental, OfferedFromTheFifthLoginToPlayersWithFewerThanFifteenAirTricks) {
  load();
  struct Case {
    int logins, air;
    bool offered;
  };
  for (const Case& c : {Case{4, 14, false}, Case{5, 14, true}, Case{5, 15, false}, Case{9, 0, true}}) {
    DB& db = DB::instance();
    db.PhaseRental = 0;
    db.LoginCount = c.logins;
    ownAirTricks(c.air);
    EXPECT_EQ(uic->GetTrickNumAir(), c.air);
    toMenu();
    EXPECT_EQ(dialogUp(), c.offered) << c.logins << " " << c.air;
    if (c.offered) EXPECT_EQ(text(), "RENTAL TRICK\n\nYou can rent 11 tricks for free one day. How is it?");
    dlg->RemoveDialog();
    tap("btnBack");
  }
}

TEST_F(Rental, YesRentsElevenTricksAndNoNeverAsksAgain) {
  load();
  DB& db = DB::instance();
  db.LoginCount = 5;
  ownAirTricks(3);
  toMenu();
  tap("btnNo");
  EXPECT_EQ(db.PhaseRental, -1);
  tap("btnBack");
  toMenu();
  EXPECT_FALSE(dialogUp());
  tap("btnBack");

  db.PhaseRental = 0;
  toMenu();
  tap("btnYes");
  EXPECT_EQ(db.PhaseRental, 1);
  EXPECT_EQ(db.dbTrick.GachaResults.size(), 11u);
  EXPECT_EQ(db.GetTotalX(), 0);  // free
  // The draw show presents the eleven; its end brings the trick screen back.
  ASSERT_TRUE(uic->uiGacha && uic->uiGacha->IsShowing());
  uic->uiGacha->endGacha();
  settle();
  EXPECT_TRUE(uic->uiEditTrick->IsActive());
}

TEST_F(Rental, EndDialogOnlyAfterAFullDay) {
  load();
  DB& db = DB::instance();
  rentedAgo(DB::DayMs - 60 * 1000);
  toMenu();
  EXPECT_FALSE(dialogUp());
  tap("btnBack");
  rentedAgo(DB::DayMs + 1000);
  toMenu();
  ASSERT_TRUE(dialogUp());
  EXPECT_EQ(text(), "The rental period has ended.\nYou can get the 11 tricks you rented by X100. How is it?");
  db.CurrentFreeX = 60;
  db.CurrentChargedX = 40;
  tap("btnYes");
  EXPECT_EQ(db.PhaseRental, 2);
  EXPECT_EQ(db.GetTotalX(), 0);
  EXPECT_EQ(text(), "You got 11 tricks.");
  tap("btnOk");
  tap("btnBack");
  toMenu();
  EXPECT_FALSE(dialogUp());  // settled: nothing more is asked
}

TEST_F(Rental, CircleAtoCtoTheXShopAndBackToA) {
  load();
  DB& db = DB::instance();
  db.CurrentChargedX = 99;
  rentedAgo(2 * DB::DayMs);
  toMenu();
  const std::string a = "The rental period has ended.\nYou can get the 11 tricks you rented by X100. How is it?";
  ASSERT_EQ(text(), a);
  tap("btnYes");
  settle();
  EXPECT_EQ(text(), "You do not have enough X.\nGet more X?");
  tap("btnYes");
  EXPECT_TRUE(dlg->goX->visible);
  EXPECT_FALSE(dialogUp());
  uic->back();  // Back leaves the shop as its back button does: A comes back
  EXPECT_FALSE(dlg->goX->visible);
  EXPECT_TRUE(dialogUp());
  EXPECT_EQ(text(), a);
  EXPECT_EQ(db.PhaseRental, 1);
  EXPECT_EQ(db.CurrentChargedX, 99);

  // Once more, now buying X in the shop: the credit's OK brings A back.
  tap("btnYes");
  settle();
  tap("btnYes");
  tap("btnX10");
  tap("btnYes");
  EXPECT_EQ(host->count("CashVideo"), 1);
  ASSERT_TRUE(Host::SendMessage(Host::kReceiverObject, "CashVideo_CallBack"));
  EXPECT_EQ(text(), "You got X 10.");
  tap("btnOk");
  EXPECT_FALSE(dlg->goX->visible);
  EXPECT_EQ(text(), a);
  tap("btnYes");  // 109 X now
  EXPECT_EQ(db.PhaseRental, 2);
  EXPECT_EQ(db.CurrentChargedX, 9);
}

TEST_F(Rental, CircleAtoBandBackToAThenGiveBack) {
  load();
  DB& db = DB::instance();
  rentedAgo(2 * DB::DayMs);
  toMenu();
  const std::string a = "The rental period has ended.\nYou can get the 11 tricks you rented by X100. How is it?";
  const std::string b = "You will lose 11 tricks you've rented.\nIs it OK?";
  ASSERT_EQ(text(), a);
  tap("btnNo");
  settle();
  EXPECT_EQ(text(), b);
  tap("btnNo");
  settle();
  EXPECT_EQ(text(), a);
  tap("btnNo");
  settle();
  tap("btnYes");
  EXPECT_EQ(text(), "Rental has ended.");
  EXPECT_EQ(db.PhaseRental, 2);

  // From C, No goes to B as well.
  db.PhaseRental = 1;
  uic->RentalDialogC();
  tap("btnNo");
  settle();
  EXPECT_EQ(text(), b);
}

}  // namespace
