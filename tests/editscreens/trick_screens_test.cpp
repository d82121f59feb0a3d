// The trick screen (lists, switches, odds, draw buttons) and the draw show.
#include "EditScreensFixture.h"
#include "skater/Skater.h"
#include "ui/TrickNames.h"
#include "ui/UITrickBar.h"

namespace {
// Adds the trick screen to the park fixture. In dt().Tricks the size of a value is the number of
// copies and a negative sign means the trick is switched off, so the tests read the sign for the
// switch and add up absolute values for ownership.
struct TrickScreens : EditScreens {
  UIEditTrick* et() { return UIEditTrick::instance(); }
  DBTrick& dt() { return DB::instance().dbTrick; }
  // Leaves exactly these tricks owned, one copy each and switched on. The list is indexed by
  // position, not by id, hence PositionOf().
  void own(const std::vector<int>& ids) {
    for (int& v : dt().Tricks) v = 0;
    for (int id : ids) dt().Tricks[DBTrick::PositionOf(id)] = 1;
  }
  // The first n air tricks in table order; fewer if the table runs out.
  std::vector<int> airIds(int n) {
    std::vector<int> out;
    for (const TrickInfo& t : dt().TrickInfoes)
      if (t.IsAir() && static_cast<int>(out.size()) < n) out.push_back(t.ID);
    return out;
  }
  // Through the main menu's own button, as a player opens it.
  void openTrick() {
    openMenu();
    closeDialog();
    ASSERT_TRUE(tap("btnEditTrick"));
    frames(1);
  }
};
}  // namespace

TEST_F(TrickScreens, SevenAirRowsMakeTheListTallerAndHideTheExplanation) {
  own(airIds(7));
  // The rows are built from Tricks at this call, so a change made directly to it needs a new
  // MakeList().
  et()->MakeList();
  EXPECT_EQ(et()->GetTrickNumAir(), 7);
  EXPECT_FLOAT_EQ(et()->goListContentAir->size.y, 920);
  EXPECT_FALSE(et()->goExplain->visible);
  // Three rows, one of them off: the penalty is shown and explained.
  own(airIds(3));
  et()->MakeList();
  EXPECT_FLOAT_EQ(et()->goListContentAir->size.y, 800);
  EXPECT_FALSE(et()->goExplain->visible);
  dt().TrickActivate(airIds(3)[2], false);
  et()->MakeList();
  EXPECT_TRUE(et()->goExplain->visible);
  EXPECT_TRUE(et()->txExplainEn->visible);
  EXPECT_FALSE(et()->txExplainJa->visible);
  EXPECT_NE(et()->listUtbAir[0]->txBonus->text.find("-10%"), std::string::npos) << et()->listUtbAir[0]->txBonus->text;
}

TEST_F(TrickScreens, OddsListStartsWithTheFiveStarNollie) {
  const std::string& t = et()->txGachaList->text;
  const TrickInfo* first = dt().GetTrickInfo(0);
  // The expected text below has NOLLIE written in, so the trick must be one.
  ASSERT_EQ(first->Type, TrickInfo::TrickType::NOLLIE);
  // rfind with position 0 can match only at the start, so a result of 0 means the list begins with
  // this text.
  EXPECT_EQ(t.rfind("★5\n0.33%   NOLLIE " + TrickDisplayName(*first) + "\n", 0), 0u) << t.substr(0, 80);
  EXPECT_NE(t.find("★4\n"), std::string::npos);
  EXPECT_EQ(t.find(dt().GetTrickInfo(123)->Name + "\n"), std::string::npos);
}

TEST_F(TrickScreens, RowSwitchesChangeTheQueueAndAreStoredOnClose) {
  std::vector<int> ids = airIds(2);
  own(ids);
  et()->MakeList();
  openTrick();
  ASSERT_EQ(et()->GetTrickNumAir(), 2);
  tap("btnTrickBar" + std::to_string(ids[0]));
  EXPECT_LT(dt().Tricks[DBTrick::PositionOf(ids[0])], 0);  // off
  // The queue is rebuilt from the switches; four picks in a row then give the one trick still on.
  dt().SetQueueTrick();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(dt().GetTrickNextA(true)->ID, ids[1]);
  // The last one on cannot go off.
  tap("btnTrickBar" + std::to_string(ids[1]));
  EXPECT_GT(dt().Tricks[DBTrick::PositionOf(ids[1])], 0);
  EXPECT_TRUE(dialogSays("At least one air trick must stay on."));
  tap("btnOk");
  // Back closes the screen and stores the switch.
  UIController::instance()->back();
  EXPECT_FALSE(et()->IsActive());
  // The stored value is the trick's position in Tricks, not its id.
  EXPECT_EQ(eng::Prefs::getString("Inactive", ""), std::to_string(DBTrick::PositionOf(ids[0])));
  // Reopened, the row is still off; switched on, the trick is back.
  ASSERT_TRUE(tap("btnEditTrick"));
  et()->MakeList();
  EXPECT_FALSE(et()->listUtbAir[0]->IsOn());
  tap("btnTrickBar" + std::to_string(ids[0]));
  EXPECT_GT(dt().Tricks[DBTrick::PositionOf(ids[0])], 0);
}

TEST_F(TrickScreens, DrawButtonsCheckTheParkAndTheBalance) {
  DB& db = DB::instance();
  openTrick();
  // Eleven tricks cost 100 X, so 90 is refused.
  db.CurrentFreeX = 90;
  tap("btnNewTrick11");
  EXPECT_TRUE(dialogSays("Not enough X."));
  tap("btnOk");
  // Free X goes first: the price of 10 takes all 5 free and then 5 of the 20 charged, which leaves
  // 0 and 15.
  db.CurrentFreeX = 5;
  db.CurrentChargedX = 20;
  tap("btnNewTrick1");
  EXPECT_TRUE(dialogSays("Get 1 trick(s)?\n\nIt uses X 10."));
  tap("btnYes");
  EXPECT_EQ(db.CurrentFreeX, 0);
  EXPECT_EQ(db.CurrentChargedX, 15);
  EXPECT_EQ(dt().GachaResults.size(), 1u);
  EXPECT_TRUE(UIGacha::instance()->IsShowing());
  EXPECT_EQ(UIGacha::instance()->LengthGacha, 1);
  EXPECT_EQ(jl()->GetJibsCount(), 0);  // the park is hidden for the show
  // Outside the own park the buttons only explain.
  db.gameMode = DB::GameMode::OTHERPARK;
  dialog()->RemoveDialog();
  // Called directly rather than through the button, since the draw show is still open.
  et()->NewTrick(1);
  EXPECT_TRUE(dialogSays("It can only be done at MyPark."));
  db.gameMode = DB::GameMode::MYPARK;
}

TEST_F(TrickScreens, AnElevenDrawShowEndsOnTheTrickScreenWithTheParkBack) {
  DB& db = DB::instance();
  const int parkObjects = jl()->GetJibsCount();
  int copies = 0;
  for (int v : dt().Tricks) copies += std::abs(v);
  openTrick();
  db.CurrentChargedX = 100;
  tap("btnNewTrick11");
  tap("btnYes");
  EXPECT_EQ(db.GetTotalX(), 0);
  UIGacha* g = UIGacha::instance();
  ASSERT_TRUE(g->IsShowing());
  std::vector<std::string> cards;
  bool slowed = false;
  // At most 90 seconds of frames, so a show that gets stuck ends in a failed check and not an
  // endless loop.
  for (int f = 0; f < 60 * 90 && !showing("goResult"); ++f) {
    frames(1);
    slowed |= eng::Time::timeScale() < 0.5f;
    if (showing("btnTap")) {
      // Stored before the tap, so the size of cards is already the number the counter shows: the
      // first card reads 1 / 11.
      cards.push_back(text("txCardName"));
      EXPECT_EQ(text("txCardCount"), std::to_string(cards.size()) + " / 11");
      tap("btnTap");
      EXPECT_TRUE(showing("goCard"));
    }
  }
  ASSERT_TRUE(showing("goResult"));
  EXPECT_TRUE(slowed);
  ASSERT_EQ(cards.size(), 11u);
  // The cards and the result rows are the tricks drawn, in draw order.
  for (int i = 0; i < 11; ++i) {
    const TrickInfo* t = dt().GetTrickInfo(dt().GachaResults[i]);
    std::string name = (t->Type == TrickInfo::TrickType::NOLLIE ? "NOLLIE " : "") + TrickDisplayName(*t);
    EXPECT_EQ(cards[i], name) << i;
    EXPECT_EQ(g->resultBars[i]->TrickId, t->ID);
    EXPECT_FALSE(g->resultBars[i]->goOn->visible);
  }
  // Result rows ignore taps.
  const std::vector<int> before = dt().Tricks;
  g->resultBars[0]->BarTap();
  EXPECT_EQ(dt().Tricks, before);
  tap("btnOkResult");
  frames(2);
  EXPECT_FALSE(g->IsShowing());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_TRUE(et()->IsActive());
  EXPECT_EQ(jl()->GetJibsCount(), parkObjects);
  int after = 0;
  for (int v : dt().Tricks) after += std::abs(v);
  // A trick drawn again adds a copy, so the sum rises by 11 even when there are repeats.
  EXPECT_EQ(after, copies + 11);
}
