// The park edit screen over the real park scene: the add board, the purchase, undo and
// redo with Back, saving, the texture board, the release, and the desktop keys.
#include "EditScreensFixture.h"
#include "otherpark/ParkShare.h"
#include "data/DBJib.h"
#include "ui/UIParkJibAddThm.h"

using eng::GameObject;

// Thumbnail numbers and template ids part ways in places: 45, 50 and 55 are shifted by 455, so 50
// gives 505, and 58 gives 511, while 56 and 59 stand for themselves.
TEST_F(EditScreens, ThumbnailsStandForTheirTemplatesAndPicturesCarryTheId) {
  const std::pair<int, int> map[] = {{0, 0}, {44, 44}, {45, 500}, {50, 505}, {55, 510}, {56, 56}, {58, 511}, {59, 59}};
  for (auto [k, idp] : map) EXPECT_EQ(UIParkJibAddThm::TemplateOfThumb(k), idp) << k;
  EXPECT_EQ(UIParkJibAddThm::PictureName(505), "thm505");
  EXPECT_EQ(UIParkJibAddThm::TemplateOfPicture("Texture/ui/jibthm/thm007"), 7);
  EXPECT_EQ(UIParkJibAddThm::TemplateOfPicture("thm"), -1);
  // The pop-up takes the template from the picture's name.
  openEditPark();
  // The argument is the thumbnail's number; idAdd receives the template, so 50 becomes 505.
  ep()->addJibSelect(50);
  EXPECT_EQ(ep()->idAdd, 505);
  ep()->addJibSelect(58);
  EXPECT_EQ(ep()->idAdd, 511);
  // Pictures are drawn from the templates: something is drawn, the corners stay clear.
  auto pic = UIParkJibAddThm::Picture(5);
  ASSERT_TRUE(pic);
  int drawn = 0;
  // Starts at byte 3 and steps by 4, so it reads the alpha of each RGBA pixel and counts those not
  // fully clear.
  for (size_t i = 3; i < pic->image.rgba.size(); i += 4) drawn += pic->image.rgba[i] != 0;
  EXPECT_GT(drawn, 500);
  EXPECT_EQ(pic->image.rgba[3], 0);
}

TEST_F(EditScreens, ThumbnailsShowStockSizeOrPrice) {
  eng::Widget grid(eng::WidgetKind::Panel, "grid");
  UIParkJibAddThm t(&grid, 42, {0, 0}, {160, 180});
  struct Case {
    JibStockInfo row;
    bool stockShown;
    std::string stock;
    float grey;
    std::string price;
  };
  // By the expected texts, the arguments are the kind, the price 10, the stock 5 and a length in
  // metres.
  JibStockInfo limited(42, 10, 5, 8);
  limited.Remain = 2;
  JibStockInfo none(42, 10, 5, 8);
  none.Remain = 0;
  // With price 0 and a stock of 999 the label gives the length, 2.5 m, in a darker tone than a
  // count.
  JibStockInfo free(20, 0, 999, 2.5f);
  const Case cases[] = {
      {limited, true, "2 / 5", 1.0f, ""}, {none, false, "", 0, "10"}, {free, true, "2.5 m", 0.62f, ""}};
  for (const Case& c : cases) {
    // One thumbnail takes the three rows in turn, so SetNum() must also bring back what the row
    // before had hidden: the second hides the stock label and the third shows it again.
    t.SetNum(c.row);
    EXPECT_EQ(t.txHaveNum->visible, c.stockShown);
    EXPECT_EQ(t.goCoin->visible, !c.stockShown);
    if (c.stockShown) {
      EXPECT_EQ(t.txHaveNum->text, c.stock);
      EXPECT_NEAR(t.txHaveNum->textColor.r, c.grey, 1e-3f);
    } else {
      EXPECT_EQ(t.txCoinNum->text, c.price);
    }
  }
}

// Fills the park to 150 objects. The ASSERT in the loop ends the test if a placement fails, which
// would otherwise repeat without end.
TEST_F(EditScreens, AddAtTheLimitAsksForTheAdvertAndRefuses) {
  openEditPark();
  while (jl()->GetJibsCount() < 150) ASSERT_TRUE(pe()->AppearJib(0, false));
  pe()->SelectEnd();
  int ads = host->count("ShowAD");
  tap("btnAdd");
  EXPECT_EQ(host->count("ShowAD"), ads + 1);
  EXPECT_FALSE(ep()->IsAddBoardOpen());
  EXPECT_TRUE(dialogSays("The park holds the most objects it can.\nNo more can be added."));
  closeDialog();
  // Copy is refused the same way.
  pe()->SelectTransform = &GameObject::findGameObjectsWithTag("Jib").front()->transform();
  // The selection is set by hand, so its template id has to be worked out from the object's name,
  // and marking() called, before Copy is tapped.
  pe()->SelectIdp = JibList::PrefabIdOf(pe()->SelectTransform->gameObject()->name);
  pe()->marking();
  tap("btnCopy");
  EXPECT_TRUE(dialogSays("The park holds the most objects it can.\nNo more can be added."));
  EXPECT_EQ(jl()->GetJibsCount(), 150);
}

TEST_F(EditScreens, BuyingWithExactlyThePricePlacesTheObject) {
  DB& db = DB::instance();
  openEditPark();
  // The screen's coin button opens the coin shop; coins bought show at once.
  db.CurrentFreeX = 10;
  tap("btnCoinHeader");
  ASSERT_TRUE(showing("goXtoCoin"));
  tap("btnCoin100");
  tap("btnYes");
  frames(1);
  EXPECT_EQ(db.CurrentCoin, 100);
  EXPECT_EQ(text("txCoinHeaderNum"), "100");
  dialog()->RemoveDialog();
  tap("btnAdd");
  ASSERT_TRUE(ep()->IsAddBoardOpen());
  const int k = 66;  // a kind with no unit owned: it has to be bought
  // A copy of the row, not a reference, because the purchase changes the row and the later checks
  // compare with the old figures.
  const JibStockInfo before = *db.dbJib.GetStockInfo(66);
  // With a unit left over the pop-up would offer it for nothing and no coins would move.
  ASSERT_EQ(before.Remain, 0);
  tap("btnThm" + std::to_string(k));
  ASSERT_TRUE(ep()->IsAddPopOpen());
  EXPECT_EQ(text("txAddPopCoinNum"), std::to_string(before.Cost));
  EXPECT_TRUE(showing("goAddPopCoinThm"));
  // One coin short: refused, nothing placed.
  db.CurrentCoin = before.Cost - 1;
  const int count = jl()->GetJibsCount();
  tap("btnAddPopYes");
  EXPECT_TRUE(dialogSays("Not enough coins."));
  closeDialog();
  EXPECT_EQ(jl()->GetJibsCount(), count);
  // Exactly the price: bought and placed, selected, the stock grew.
  db.CurrentCoin = before.Cost;
  // The refusal left the pop-up open, so the same button can be tapped again.
  tap("btnAddPopYes");
  EXPECT_EQ(db.CurrentCoin, 0);
  EXPECT_EQ(db.dbJib.GetStockInfo(66)->Stock, before.Stock + 1);
  EXPECT_EQ(db.dbJib.GetStockInfo(66)->Remain, 0);  // the unit bought is in use
  EXPECT_EQ(jl()->GetJibsCount(), count + 1);
  ASSERT_TRUE(pe()->SelectTransform);
  EXPECT_EQ(JibList::PrefabIdOf(pe()->SelectTransform->gameObject()->name), 66);
  EXPECT_FALSE(ep()->IsAddBoardOpen());
  EXPECT_FALSE(ep()->IsAddPopOpen());
  EXPECT_TRUE(showing("onSelectBoard"));
  EXPECT_EQ(text("txCoinNum" + std::to_string(k)), std::to_string(before.Cost));
  // A free unit costs nothing and hides the price.
  tap("btnSelectEnd");
  tap("btnAdd");
  tap("btnThm42");
  EXPECT_EQ(text("txAddPopCoinNum"), "0");
  EXPECT_FALSE(showing("goAddPopCoinThm"));
}

TEST_F(EditScreens, BackUndoesWhileUndoShowsThenStepsOut) {
  openEditPark();
  GameObject* o = pe()->AppearJib(0, true);
  ASSERT_TRUE(o);
  frames(1);
  ASSERT_TRUE(showing("btnUndo"));
  // Driven by hand instead of through frames(), because the key has to go down between
  // beginFrame() and the world's frame.
  eng::Input::beginFrame();
  eng::Input::setKey("Escape", true);
  world->frame(1.0f / 60);
  eng::Input::setKey("Escape", false);
  frames(1);
  // Undo switches the object off without destroying it, so o can still be read and a redo has
  // something to bring back.
  EXPECT_FALSE(o->activeSelf());   // the placement was undone
  EXPECT_TRUE(ep()->IsShowing());  // still editing
  EXPECT_FALSE(showing("btnUndo"));
  EXPECT_TRUE(showing("btnRedo"));
  // Nothing left to undo: Back ends the screen and returns to the menu.
  UIController::instance()->back();
  frames(1);
  EXPECT_FALSE(ep()->IsShowing());
  EXPECT_FALSE(pe()->OnDesign);
  EXPECT_TRUE(UIController::instance()->IsMainMenuShowing());
}

TEST_F(EditScreens, BackClosesBoardsBeforeLeaving) {
  openEditPark();
  tap("btnAdd");
  ASSERT_TRUE(ep()->IsAddBoardOpen());
  UIController::instance()->back();
  EXPECT_FALSE(ep()->IsAddBoardOpen());
  tap("btnTexAll");
  ASSERT_TRUE(ep()->IsTextureBoardOpen());
  UIController::instance()->back();
  EXPECT_FALSE(ep()->IsTextureBoardOpen());
  EXPECT_TRUE(ep()->IsShowing());
}

TEST_F(EditScreens, SavingWritesTheParkAndHidesUndoAndRedo) {
  openEditPark();
  GameObject* o = pe()->AppearJib(0, true);
  o->transform().setPosition({3, 0, 9});
  // The move above bypassed the editor, so SetInfo() has to pass the new position to the list
  // before it is saved.
  jl()->SetInfo(o);
  tap("btnSelectEnd");
  ASSERT_TRUE(showing("btnUndo"));
  ASSERT_TRUE(showing("btnReserve"));
  tap("btnReserve");
  EXPECT_TRUE(dialogSays("Saved."));
  EXPECT_FALSE(showing("btnUndo"));
  EXPECT_FALSE(showing("btnRedo"));
  EXPECT_FALSE(showing("btnReserve"));
  // Saving empties the action history, so both buttons are gone and what was saved can no longer
  // be undone.
  EXPECT_EQ(jl()->GetActionCount(), 0);
  // Reads the file back from disk, so this checks what was written and not the list in memory.
  auto park = JibListForJson::FromJson(*eng::Files::readText(DB::instance().GetParkJsonPath()));
  ASSERT_TRUE(park);
  bool found = false;
  // The park may hold other objects too, so one matching record anywhere is enough.
  for (const JJ& r : park->parkInfo) found |= r.a == 0 && r.c == "3,0,9";
  EXPECT_TRUE(found);
  // Starting design again: save shows only after a change.
  tap("btnOk");
  tap("btnEnd");
  UIController::instance()->OpenEditPark(true);
  frames(1);
  EXPECT_FALSE(showing("btnReserve"));
}

TEST_F(EditScreens, TextureBoardChangesTheSelectedSlot) {
  openEditPark();
  GameObject* o = pe()->AppearJib(5, true);  // a bank: surface and edge slots
  frames(1);
  tap("btnTexEach");
  ASSERT_TRUE(ep()->IsTextureBoardOpen());
  EXPECT_EQ(ep()->nowTabTex, 1);
  EXPECT_TRUE(showing("texBankBoard"));
  // Button names carry the tab and the texture: tab 1, texture 13, which then shows up in the
  // object's slot 0.
  tap("btnThmTex1_13");  // brick
  EXPECT_EQ(jl()->GetMatIdsByTra(o)[0], 13);
  EXPECT_TRUE(ep()->isChangeTex);
  tap("btnTabTex3");
  EXPECT_TRUE(showing("texRailBoard"));
  EXPECT_FALSE(showing("texBankBoard"));
  tap("btnTabTex0");
  EXPECT_TRUE(showing("texGroundBoard"));
  tap("btnThmTex0_3");
  // The ground texture belongs to the whole park, so it is looked for in the park's JSON and not
  // on the object.
  EXPECT_NE(jl()->BuildJson().find("\"idmg\":3"), std::string::npos);
  // Selecting another object closes the board.
  tap("btnTexEach");
  // The button that opened the board also shuts it when tapped again.
  EXPECT_FALSE(ep()->IsTextureBoardOpen());
}

TEST_F(EditScreens, ReleaseTakesThePictureAndRecordsTheTime) {
  openEditPark();
  int pictures = 0;
  ep()->takeParkPicture = [&] { ++pictures; };
  tap("btnRelease");
  EXPECT_TRUE(dialogSays("Please take capture for a thumbnail. It will be published automatically afterwards"));
  EXPECT_FALSE(showing("RightBoard"));
  tap("btnOk");
  ASSERT_TRUE(ep()->OnCapture());
  tap("btnCapture");
  EXPECT_EQ(pictures, 1);
  // 70 frames of 1/60 s are about 1.17 s, enough to pass the one-second wait.
  frames(70);  // the release ends a second later
  EXPECT_FALSE(ep()->OnCapture());
  EXPECT_TRUE(dialogSays("Park was released."));
  EXPECT_TRUE(showing("RightBoard"));
  // False straight after a release: the date does not allow another one yet, and the next tap is
  // refused.
  EXPECT_FALSE(DB::instance().IsParkReleaseDate());
  tap("btnOk");
  // Again within the hour: refused.
  tap("btnRelease");
  EXPECT_TRUE(
      dialogSays("Release is up to once per hour. Please wait until one hour has passed since the last release."));
  EXPECT_FALSE(ep()->OnCapture());
}

TEST_F(EditScreens, DesktopKeysWorkTheEditor) {
  openEditPark();
  GameObject* o = pe()->AppearJib(0, true);
  frames(1);
  // Modifiers go down before beginFrame() and the key after it, so in this frame the modifier is
  // already held and the key is newly pressed. Everything is let go before the extra frame.
  auto press = [&](std::vector<std::string> held, const std::string& key) {
    for (auto& h : held) eng::Input::setKey(h, true);
    eng::Input::beginFrame();
    eng::Input::setKey(key, true);
    world->frame(1.0f / 60);
    eng::Input::setKey(key, false);
    for (auto& h : held) eng::Input::setKey(h, false);
    frames(1);
  };
  const eng::Vec3 p0 = o->transform().position();
  press({"Left Shift"}, "Right");
  EXPECT_NEAR(o->transform().position().x, p0.x + 0.5f, 1e-4f);
  press({"Left Shift"}, "E");
  EXPECT_NEAR(o->transform().eulerAngles().y, 5, 1e-3f);
  press({"Left Ctrl"}, "Z");
  EXPECT_NEAR(o->transform().eulerAngles().y, 0, 1e-3f);
  press({"Left Ctrl"}, "Y");
  EXPECT_NEAR(o->transform().eulerAngles().y, 5, 1e-3f);
  press({"Left Ctrl", "Left Shift"}, "Z");  // redo with nothing to redo: ignored
  EXPECT_NEAR(o->transform().eulerAngles().y, 5, 1e-3f);
  press({}, "Delete");
  EXPECT_FALSE(o->activeSelf());
  press({"Left Ctrl"}, "S");
  EXPECT_TRUE(dialogSays("Saved."));
  tap("btnOk");
  // The movement keys pan the design camera.
  eng::Transform& cam = CameraController::instance()->transform();
  const eng::Vec3 c0 = cam.position();
  eng::Input::setAxis("Horizontal", 1);
  // Twenty frames, a third of a second, with the axis held; it is put back to 0 before the checks.
  frames(20);
  eng::Input::setAxis("Horizontal", 0);
  EXPECT_GT(glm::length(cam.position() - c0), 1.0f);
  EXPECT_NEAR(cam.position().y, c0.y, 1e-3f);
}

TEST_F(EditScreens, AReleasedParkIsSharedAsAFileAFriendCanRead) {
  openEditPark();
  EXPECT_FALSE(showing("btnExport"));  // not released yet
  ep()->takeParkPicture = [] {};
  tap("btnRelease");
  tap("btnOk");
  tap("btnCapture");
  frames(70);
  tap("btnOk");
  ASSERT_TRUE(showing("btnExport"));
  // Set before the export because the file is named after it: Kai gives exports/Kai.jibpark.
  DB::instance().UserDisplayName = "Kai";
  tap("btnExport");
  const std::string path = eng::Files::dataPath("exports/Kai.jibpark");
  EXPECT_TRUE(showing("goDialog"));
  std::string why;
  auto shared = ParkShare::ReadFile(path, &why);
  ASSERT_TRUE(shared) << why;
  EXPECT_EQ(shared->owner.displayName, "Kai");
  EXPECT_EQ(shared->owner.userName, DB::instance().UserID);
  EXPECT_EQ(JibListForJson::FromJson(shared->parkJson)->parkInfo.size(),
            JibListForJson::FromJson(DB::instance().GetParkJsonBytes())->parkInfo.size());
}
