// Face and park pictures, and the class panel's standing.
#include "appearance/PictureController.h"
#include "engine/graphics.h"
#include "screens_fixture.h"

namespace {

TEST(PictureSquares, CentredSquaresOfTheScreen) {
  struct Case {
    int w, h;
    PictureController::Square face, park;
  };
  // The face side is a fifth of the height and the park side is the full height, both centred. For
  // 2340x1080: 1080 / 5 = 216, x = (2340 - 216) / 2 = 1062, y = (1080 - 216) / 2 = 432. For
  // 720x1280 the park starts at (720 - 1280) / 2 = -280.
  const Case cases[] = {
      {2340, 1080, {1062, 432, 216}, {630, 0, 1080}},
      {1920, 1080, {852, 432, 216}, {420, 0, 1080}},
      {1280, 720, {568, 288, 144}, {280, 0, 720}},
      {720, 1280, {232, 512, 256}, {-280, 0, 1280}},  // narrower than high: starts left of the screen
  };
  for (const Case& c : cases) {
    auto f = PictureController::FaceSquare(c.w, c.h);
    auto p = PictureController::ParkSquare(c.w, c.h);
    EXPECT_EQ(f.x, c.face.x) << c.w << "x" << c.h;
    EXPECT_EQ(f.y, c.face.y) << c.w << "x" << c.h;
    EXPECT_EQ(f.side, c.face.side) << c.w << "x" << c.h;
    EXPECT_EQ(p.x, c.park.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.park.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.side, c.park.side) << c.w << "x" << c.h;
  }
}

using Captures = ParkScreens;

TEST_F(Captures, FaceAndParkPicturesAreKeptInTheDataFolder) {
  load();
  auto* pc = uic->pictureController;
  ASSERT_NE(pc, nullptr);
  // The user id becomes part of the park picture's file name, park_u123.jpg below.
  DB::instance().UserID = "u123";
  // Without a stored face the default face shows.
  eng::Files::remove(eng::Files::dataPath(PictureController::FaceFile));
  EXPECT_EQ(PictureController::PlayerFace(), DB::instance().GetDefaultFace());

  pc->TakeFace();
  // TakeFace only makes the request; the flag turns true once the frame has been drawn and read.
  EXPECT_FALSE(pc->capture);
  frame();  // read at the end of the frame
  EXPECT_TRUE(pc->capture);
  EXPECT_EQ(pc->facesTaken, 1);
  // Checked first, so that reading the two marker bytes stays inside the data.
  ASSERT_GT(pc->lastFace.size(), 2u);
  EXPECT_EQ(pc->lastFace[0], 0xFF);  // JPEG start marker
  EXPECT_EQ(pc->lastFace[1], 0xD8);
  auto face = PictureController::PlayerFace();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->image.width, PictureController::kFaceSide);
  EXPECT_EQ(face->image.height, PictureController::kFaceSide);

  pc->TakePark();
  frame();
  EXPECT_EQ(pc->parksTaken, 1);
  auto park = eng::Files::readText(eng::Files::dataPath("park_u123.jpg"));
  ASSERT_TRUE(park.has_value());
  // The file must hold as many bytes as the picture kept in memory.
  EXPECT_EQ(park->size(), pc->lastPark.size());
}

TEST_F(Captures, DamagedFacePictureFallsBackToTheDefaultFaceQuietly) {
  load();
  // Starts with a valid JPEG marker, so a check of the first bytes alone would accept it; only
  // decoding shows the damage.
  ASSERT_TRUE(eng::Files::writeText(eng::Files::dataPath(PictureController::FaceFile), "\xFF\xD8 not a picture"));
  EXPECT_EQ(PictureController::PlayerFace(), DB::instance().GetDefaultFace());
  EXPECT_FALSE(dlg->IsDialogActive());
}

TEST_F(Captures, FaceCaptureAfterTheEditTakesAPictureAndReturnsToTheMenu) {
  load();
  toMenu();
  menu->ShowBtns(false);
  uic->CaptureFace();
  // The capture takes several frames, after which the menu must be active again without another
  // call.
  runFor(0.6f);
  EXPECT_EQ(uic->pictureController->facesTaken, 1);
  EXPECT_TRUE(menu->IsActive());
}

TEST(ClassStanding, ClassAndProgressOfARankHistory) {
  struct Case {
    const char* history;
    int index;
    float percent;
  };
  // A lower sum of ranks is a better class, and the percentage is the distance from the class's
  // worst sum divided by its width. Sum 20 in 18..26 gives (26 - 20) / 9, about 66.7 %. Sum 90 in
  // the lowest class gives (100 - 90) / 18, about 55.6 %. S has no class above it and shows 0.
  const Case cases[] = {
      {"-1,-1,-1,-1,-1,-1,-1,-1,-1,-1", 0, 0},     // no battles: N
      {"1,1,1,1,1,1,1,1,1,1", 8, 0},               // S
      {"1,1,1,1,1,1,1,1,1,2", 7, 6 * 100.0f / 7},  // A: sum 11 of 11..17
      {"2,2,2,2,2,2,2,2,2,2", 6, 6 * 100.0f / 9},  // B: sum 20 of 18..26
      {"10,10,10,10,10,10,10,10,10,10", 1, 0},     // G: sum 100, the worst
      {"9,9,9,9,9,9,9,9,9,9", 1, 10 * 100.0f / 18},
  };
  for (const Case& c : cases) {
    auto s = UIClass::StandingOf(c.history);
    EXPECT_EQ(s.classIndex, c.index) << c.history;
    EXPECT_NEAR(s.percent, c.percent, 1e-3) << c.history;
  }
}

TEST_F(Captures, ClassPanelMovesItsMarkerByTheProgress) {
  load();
  UIClass* cl = UIClass::instance();
  DB::instance().UserDisplayName = "Kai";
  cl->SetClassInfo(4, 0);
  const float y0 = cl->goLine->position.y;
  cl->SetClassInfo(4, 100);
  EXPECT_FLOAT_EQ(y0 - cl->goLine->position.y, 56);  // 100 % reaches the next class
  cl->SetClassInfo(5, 0);
  // Class 5 at 0 % sits exactly where class 4 at 100 % did, so the marker does not jump on
  // promotion.
  EXPECT_FLOAT_EQ(y0 - cl->goLine->position.y, 56);
  cl->SetClassInfo(2, 50);
  EXPECT_EQ(cl->txNum->text, "[ F ]  -  50%");
  EXPECT_EQ(cl->txName->text, "Kai");
}

TEST(RankList, RecordedBattlesNewestFirst) {
  EXPECT_EQ(UIRank::BattleCount("-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"), 0);
  // Only 3 and 10 count: -1 marks an empty place, x is no number and 99999999999 does not fit a
  // 32-bit int.
  EXPECT_EQ(UIRank::BattleCount("3,-1,10,x,99999999999,-1,-1,-1,-1,-1"), 2);  // bad entries skipped
  DB::resetInstance();
  DB::instance().Lang = "en";
  // The age comes from the place in the list, not from a count of battles: 7 is third, so it reads
  // 3 although the second place is empty.
  EXPECT_EQ(UIRank::ListText("3,-1,7"), "Last battle:  #3\n3 battle(s) ago:  #7");
  EXPECT_EQ(UIRank::ListText("-1,-1"), "");
  DB::resetInstance();
}

}  // namespace
