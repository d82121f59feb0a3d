/*
 * Runs the appearance edit screen in process, mostly by calling its methods directly and sometimes
 * by pressing a named button or answering its dialog. A typical test opens a category, changes an
 * item, then reads back the unpaid price, the widgets and what the skater wears. Unpaid choices
 * outlive BackRoot, so several categories can add to one total before the player pays or leaves.
 * The screen, the skater's appearance and the DB singleton share that state, which is why unlocks
 * and coins are set on the DB before the step that depends on them.
 */
#include <memory>

#include "AppearanceFixture.h"
#include "engine/ui.h"
#include "ui/UIDialog.h"
#include "ui/UIEditSkater.h"

class EditScreenTest : public AppearanceTest {
 protected:
  std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();
  UIEditSkater* ui = nullptr;
  UIDialog* dialog = nullptr;

  // The base SetUp has to come first, because the screen is wired to `edit`, which the base
  // fixture supplies. The root menu is opened last, after the selectors are filled and one frame
  // has run.
  void SetUp() override {
    AppearanceTest::SetUp();
    DB::instance().Lang = "en";
    Host::setHost(host);
    eng::GameObject* go = eng::GameObject::create("Screens");
    dialog = go->addComponent<UIDialog>();
    ui = go->addComponent<UIEditSkater>();
    ui->skedi = edit;
    ui->SetAllSelector(DB::instance().Textures);
    frames(1);
    ui->ShowRootMenu(true);
  }
  void TearDown() override {
    Host::setHost(nullptr);
    AppearanceTest::TearDown();
  }
  // Price still owed for the item chosen in one category. It is 0 when that item is owned, so
  // picking an owned item after an unpaid one clears the debt.
  int unpaid(int category) const { return ui->cordinatePrices[0][size_t(category)]; }
};

TEST_F(EditScreenTest, TappingTheChosenThumbnailDoesNothing) {
  ui->OpenCategory(UIEditSkater::TOP, true);
  // Opening the category may record host calls of its own, so the list is emptied here and the
  // comparison below covers the tap alone.
  host->calls.clear();
  ASSERT_TRUE(eng::UI::press("btnTex1"));  // top 1 is worn
  EXPECT_EQ(host->calls, std::vector<std::string>{"ShowYS"});
  EXPECT_FALSE(ui->BtnCheck->visible);
  EXPECT_EQ(unpaid(UIEditSkater::TOP), 0);
  EXPECT_FALSE(ui->priceTagSelect->visible);
  // Price tags show on the items not owned, with their prices.
  EXPECT_FALSE(ui->priceTags[1]->visible);
  EXPECT_TRUE(ui->priceTags[9]->visible);
  EXPECT_EQ(ui->prices[9]->text, "1500");
}

TEST_F(EditScreenTest, UnpaidPricesAddUpOnThePayButton) {
  ui->OpenCategory(UIEditSkater::HEAD, true);
  ui->changeTex(6);
  EXPECT_EQ(edit->avater->strCurrentPrefabHeads, "head_m6_tp0") << "the skater wears it at once";
  EXPECT_TRUE(ui->BtnCheck->visible);
  EXPECT_EQ(ui->txCheckNum->text, "700");
  EXPECT_TRUE(ui->priceTagSelect->visible);
  // Variant buttons count from 0, so index 4 is the fifth. For the knit cap further down, index 2
  // is visible and index 3 is not, which makes three.
  EXPECT_TRUE(ui->btnsType[4]->visible) << "caps have five variants";
  ui->changeTex(4);  // owned
  EXPECT_EQ(unpaid(UIEditSkater::HEAD), 0);
  EXPECT_FALSE(ui->BtnCheck->visible);
  ui->changeTex(8);
  EXPECT_TRUE(ui->btnsType[2]->visible);
  EXPECT_FALSE(ui->btnsType[3]->visible) << "the knit cap has three";
}

TEST_F(EditScreenTest, HoodieShowingAnUnownedInnerTopLocksItsPrice) {
  ui->OpenCategory(UIEditSkater::TOP, true);
  ui->changeTex(3);  // an unowned plain top becomes the inner top
  EXPECT_EQ(unpaid(UIEditSkater::TOP), 700);
  // The hoodie's 1500 replaces the 700 of the plain top instead of adding to it, as both belong to
  // the same category and the inner top is hidden.
  ui->changeTex(9);
  EXPECT_EQ(unpaid(UIEditSkater::TOP), 1500) << "closed: the inner does not show";
  // Type 1 opens the hoodie, so the unowned top 3 shows and is charged too: 1500 + 700 = 2200.
  // Going back to type 0 releases the lock (-1) and the total falls to 1500.
  ui->changeType(1);
  EXPECT_EQ(ui->lockInnerId, 3);
  EXPECT_EQ(unpaid(UIEditSkater::TOP), 1500 + 700);
  EXPECT_TRUE(ui->innerSelector->visible);
  EXPECT_EQ(ui->priceSelectInner->text, "700");
  ui->changeType(0);
  EXPECT_EQ(ui->lockInnerId, -1);
  EXPECT_EQ(unpaid(UIEditSkater::TOP), 1500);
  EXPECT_FALSE(ui->innerSelector->visible);
}

TEST_F(EditScreenTest, LeavingWithUnpaidHeadAndDeckPutsThemBack) {
  ui->OpenCategory(UIEditSkater::HEAD, true);
  ui->changeTex(6);
  ui->BackRoot();
  ui->OpenCategory(UIEditSkater::DECK, true);
  ui->changeTex(3);
  ui->BackRoot();
  ASSERT_TRUE(ui->BtnCheck->visible);
  EXPECT_EQ(ui->Total(), 700 + 1500);
  // Back asks first; No keeps the screen.
  ASSERT_TRUE(ui->BackStep());
  ASSERT_TRUE(dialog->IsDialogActive());
  dialog->OnNo();
  EXPECT_TRUE(ui->IsActive());
  // The refused exit left the unpaid items in place, so the second BackStep has to ask again
  // before Yes can put head 2 and deck 0 back.
  ASSERT_TRUE(ui->BackStep());
  dialog->OnYes();
  EXPECT_FALSE(ui->IsActive());
  EXPECT_EQ(ui->headsSelector[0][0], 2);
  EXPECT_EQ(ui->decksSelector[0][0], 0);
  EXPECT_EQ(edit->avater->numCurrentTexHeads, 2);
  EXPECT_EQ(edit->avater->strCurrentPrefabHeads, "head_m2");
  EXPECT_EQ(skins().Decks->materials[0].texturePath, "Texture/decks/deck_muji");
  EXPECT_FALSE(ui->BtnCheck->visible);
  EXPECT_EQ(DB::instance().StrWear, WearCode::Default) << "nothing was committed";
}

TEST_F(EditScreenTest, CreatureBodiesHideTheClothingCategories) {
  ui->OpenCategory(UIEditSkater::BODY, true);
  EXPECT_FALSE(ui->btnsTex[5]->visible) << "five bodies";
  // Marks body 2 as owned. The first index is the category and the second the item, as with [2][7]
  // for top 7 in the paying test.
  DB::instance().ClothUnlocks[0][2] = 1;
  ui->changeTex(2);
  EXPECT_EQ(edit->goPerson->name, "person_robot");
  EXPECT_FALSE(ui->btnsColor[5]->visible) << "five robot colours";
  ui->BackRoot();
  for (int c = UIEditSkater::HEAD; c <= UIEditSkater::SHOES; ++c) EXPECT_FALSE(ui->btnsWearSelect[size_t(c)]->visible) << c;
  EXPECT_TRUE(ui->btnsWearSelect[UIEditSkater::DECK]->visible);
  ui->OpenCategory(UIEditSkater::BODY, true);
  ui->changeTex(1);
  ui->BackRoot();
  for (int c = UIEditSkater::HEAD; c <= UIEditSkater::SHOES; ++c) EXPECT_TRUE(ui->btnsWearSelect[size_t(c)]->visible) << c;
}

TEST_F(EditScreenTest, BodyChangeIsRefusedWhileItemsAreUnpaid) {
  ui->OpenCategory(UIEditSkater::SHOES, true);
  ui->changeTex(6);
  // Returning to the root menu does not drop the unpaid shoes, and they are what makes the body
  // change open a dialog and leave the person at 0.
  ui->BackRoot();
  ui->OpenCategory(UIEditSkater::BODY, true);
  ui->changeTex(1);
  EXPECT_TRUE(dialog->IsDialogActive());
  EXPECT_EQ(edit->numCurrentPerson, 0);
}

TEST_F(EditScreenTest, PayingBuysEverythingAndTheLookSurvivesARestart) {
  DB& db = DB::instance();
  ui->OpenCategory(UIEditSkater::TOP, true);
  ui->changeTex(7);
  ui->changeColor(6);
  ui->BackRoot();
  ui->OpenCategory(UIEditSkater::SHOES, true);
  ui->changeTex(2);
  // Too few coins: refused, nothing bought.
  db.CurrentCoin = 1000;
  ui->check();
  ASSERT_TRUE(dialog->IsDialogActive());
  dialog->OnOk();
  EXPECT_EQ(db.ClothUnlocks[2][7], 0);
  db.CurrentCoin = 2000;
  ui->check();
  dialog->OnYes();
  EXPECT_EQ(db.CurrentCoin, 2000 - 1000 - 300);
  EXPECT_EQ(db.ClothUnlocks[2][7], 1);
  EXPECT_EQ(db.ClothUnlocks[4][2], 1);
  EXPECT_FALSE(ui->BtnCheck->visible);
  EXPECT_FALSE(ui->priceTags[2]->visible);
  ui->BackRoot();
  ASSERT_TRUE(ui->BackStep());
  EXPECT_FALSE(ui->IsActive());
  // Copied by value, because the comparison after resetInstance is made against a newly loaded DB.
  // In the expected code the 7 is the bought top and the 6 its colour.
  const std::string wear = db.StrWear;
  EXPECT_EQ(wear, "0,2,7,1,2,2,0,2,2,1,6,0,4,0,0,0,0");
  // A new run reads the store: the same look and the lower coins.
  DB::resetInstance();
  DB& again = DB::instance();
  EXPECT_EQ(again.StrWear, wear);
  EXPECT_EQ(again.CurrentCoin, 700);
  EXPECT_EQ(again.ClothUnlocks[2][7], 1);
  Skater* next = spawn({3, 0, 3});
  ASSERT_TRUE(next && next->skedi);
  EXPECT_EQ(next->skedi->avater->strCurrentPrefabTops, "tops_m7_tp0");
  EXPECT_EQ(tex(next->skedi->GetSkins()->Tops, 0), "Texture/tops/flannel_red");
}
