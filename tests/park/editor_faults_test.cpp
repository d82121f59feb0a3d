// Editing as a player does: warp pairs through undo and redo, poses restored after a copy
// or after the park came back from the draw show, undone placements, reuse after a save,
// the z scale handle, and a long session of every command.
#include "ParkFixture.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "skater/WarpCol.h"

using eng::GameObject;
using eng::Vec3;

namespace {

struct EditFaults : ParkTest {
  void SetUp() override {
    ParkTest::SetUp();
    ed->InitDesign();
  }
  int remain(int idp) { return DB::instance().dbJib.GetStockInfo(idp)->Remain; }
  int activeCount() { return static_cast<int>(GameObject::findGameObjectsWithTag("Jib").size()); }
  GameObject* place(int idp, Vec3 pos) {
    GameObject* o = ed->AppearJib(idp, false);
    o->transform().setPosition(pos);
    jl->SetInfo(o);
    ed->marking();
    return o;
  }
  void select(GameObject* o) {
    ed->SelectTransform = &o->transform();
    ed->SelectIdp = JibList::PrefabIdOf(o->name);
    ed->marking();
  }
};

}  // namespace

TEST_F(EditFaults, AWarpPairHoldsOneStockUnitThroughUndoAndRedo) {
  const int before = remain(59);
  GameObject* w = ed->AppearJib(59, false);
  GameObject* twin = w->getComponentInChildren<WarpCol>(true)->ToWarp->gameObject();
  EXPECT_EQ(remain(59), before - 1);
  // Undo of the placement takes both warps below and frees exactly one unit.
  ed->ToUnRedo(true);
  EXPECT_FALSE(w->activeSelf());
  EXPECT_FALSE(twin->activeSelf());
  EXPECT_EQ(remain(59), before);
  EXPECT_FALSE(jl->IsUndo());
  ed->ToUnRedo(false);
  EXPECT_TRUE(w->activeSelf());
  EXPECT_TRUE(twin->activeSelf());
  EXPECT_EQ(remain(59), before - 1);
  // Remove the pair, then undo and redo the removal.
  twin->transform().setPosition({10, 0, 0});
  jl->SetInfo(twin);
  select(w);
  ed->ToRemove();
  EXPECT_EQ(remain(59), before);
  ed->ToUnRedo(true);
  EXPECT_TRUE(w->activeSelf());
  EXPECT_TRUE(twin->activeSelf());
  EXPECT_EQ(twin->transform().position(), (Vec3{10, 0, 0}));
  EXPECT_EQ(remain(59), before - 1);
  ed->ToUnRedo(false);
  EXPECT_FALSE(w->activeSelf());
  EXPECT_FALSE(twin->activeSelf());
  EXPECT_EQ(remain(59), before);
  EXPECT_EQ(jl->GetJibsCount(), 0);
  // Back to the very start and forward again: never below zero, never above the stock.
  while (jl->IsUndo()) {
    ed->ToUnRedo(true);
    EXPECT_GE(remain(59), before - 1);
    EXPECT_LE(remain(59), before);
  }
  EXPECT_EQ(remain(59), before);
  while (jl->IsRedo()) ed->ToUnRedo(false);
  EXPECT_EQ(remain(59), before);
}

TEST_F(EditFaults, UndoAfterACopyRestoresTheCopysPose) {
  GameObject* a = place(21, Vec3{4, 0, 4});
  a->transform().setEulerAngles({0, 45, 0});
  a->transform().setLocalScale({1, 2, 3});
  jl->SetInfo(a);
  ASSERT_TRUE(ed->Duplicate());
  GameObject* b = ed->SelectTransform->gameObject();
  b->transform().setPosition({9, 0, 9});
  jl->SetInfo(b);
  ed->ToUnRedo(true);  // the move of the copy
  EXPECT_EQ(b->transform().position(), (Vec3{5, 0, 5}));
  EXPECT_NEAR(b->transform().eulerAngles().y, 45, 1e-3f);
  EXPECT_EQ(b->transform().localScale(), (Vec3{1, 2, 3}));
  ed->ToUnRedo(true);  // the copy itself
  EXPECT_FALSE(b->activeSelf());
  ed->ToUnRedo(false);  // the copy comes back where it was made
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(b->transform().position(), (Vec3{5, 0, 5}));
  EXPECT_EQ(b->transform().localScale(), (Vec3{1, 2, 3}));
}

TEST_F(EditFaults, UndoAfterTheParkCameBackRestoresTheDeployedPose) {
  ed->End();
  ed->deployPark(park({rec(21, 0, "6,0,7", "0,90,0", "1,2,1"), rec(5, 1, "-6,0,3")}));
  DB::instance().dbJib.JsonParkMy = jl->BuildJson();
  ed->HidePark();
  ed->AppearPark();  // the draw show hides the park and shows it again
  ed->InitDesign();
  GameObject* r = active(21).at(0);
  r->transform().setPosition({20, 0, 20});
  jl->SetInfo(r);
  ed->ToUnRedo(true);
  EXPECT_EQ(r->transform().position(), (Vec3{6, 0, 7}));
  EXPECT_NEAR(r->transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(r->transform().localScale(), (Vec3{1, 2, 1}));
}

TEST_F(EditFaults, UndonePlacementsNoLongerCountAndAreReused) {
  std::vector<GameObject*> objs;
  for (int k = 0; k < 4; ++k) objs.push_back(ed->AppearJib(5, false));
  EXPECT_EQ(jl->GetJibsCount(), 4);
  ed->ToUnRedo(true);
  ed->ToUnRedo(true);
  EXPECT_EQ(jl->GetJibsCount(), 2);
  const int ids = jl->idDepInc;
  GameObject* again = ed->AppearJib(5, false);
  EXPECT_EQ(again, objs[2]);  // the lowest undone one
  EXPECT_EQ(jl->idDepInc, ids);
  EXPECT_EQ(jl->GetJibsCount(), 3);
  EXPECT_EQ(activeCount(), 3);
}

TEST_F(EditFaults, RemovedObjectsAreReusedAfterASave) {
  GameObject* o = place(5, Vec3{3, 0, 3});
  for (int k = 0; k < 5; ++k) {
    select(o);
    ed->ToRemove();
    ed->ReservePark();
    jl->ResetAction();
    GameObject* again = ed->AppearJib(5, false);
    EXPECT_EQ(again, o) << "round " << k;
    EXPECT_EQ(jl->idDepInc, 1);
  }
  // The saved file holds the placed object only.
  ed->ReservePark();
  auto parkFile = JibListForJson::FromJson(*eng::Files::readText(parkPath()));
  ASSERT_TRUE(parkFile);
  EXPECT_EQ(parkFile->parkInfo.size(), 1u);
  // An object removed and saved stays out of the file but is still reused.
  select(o);
  ed->ToRemove();
  ed->ReservePark();
  parkFile = JibListForJson::FromJson(*eng::Files::readText(parkPath()));
  EXPECT_TRUE(parkFile->parkInfo.empty());
  EXPECT_EQ(jl->IsExistJibUnder(5), JibList::DeployIdOf(o->name));
}

// The scale cursor dragged with the pointer along each handle, outwards: every axis grows.
TEST_F(EditFaults, PullingEachScaleHandleOutwardsGrowsTheObject) {
  GameObject* camGo = GameObject::create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->addComponent<eng::Camera>();
  camGo->transform().setPosition({14, 12, -16});
  camGo->transform().lookAt(Vec3{0, 1, 0});
  eng::Camera* cam = camGo->getComponent<eng::Camera>();
  GameObject* pad = ed->AppearJib(1, false);
  pad->transform().setPosition({0, 0, 0});
  jl->SetInfo(pad);
  step(2);
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    pad->transform().setLocalScale(Vec3{1});
    select(pad);
    ed->ToScale();
    ASSERT_TRUE(ed->cursorScale->activeSelf());
    step();
    Vec3 handle = ed->cursorScale->transform().transformPoint(axes[a] * 2.2f);
    Vec3 farther = ed->cursorScale->transform().transformPoint(axes[a] * 4.2f);
    Vec3 s0 = cam->worldToScreen(handle), s1 = cam->worldToScreen(farther);
    auto frame = [&](float t, bool held) {
      eng::Input::beginFrame();
      eng::Input::setPointer({s0.x + (s1.x - s0.x) * t, s0.y + (s1.y - s0.y) * t}, held);
      step();
    };
    frame(0, true);
    ASSERT_EQ(static_cast<int>(ed->modeCursor), 8 + a) << "axis " << a;
    for (int k = 1; k <= 5; ++k) frame(k / 5.0f, true);
    frame(1, false);
    float grown = pad->transform().localScale()[a];
    EXPECT_GT(grown, 1.05f) << "axis " << a;
    for (int k = 0; k < 3; ++k)
      if (k != a) EXPECT_FLOAT_EQ(pad->transform().localScale()[k], 1) << "axis " << a;
  }
  eng::Input::reset();
}

// A hundred rounds of place, copy, move, remove, undo, redo and save: the count, the stock
// and the deploy ids stay consistent, and nothing runs into a false limit.
TEST_F(EditFaults, ALongEditingSessionStaysConsistent) {
  std::string refused;
  ed->onRefuse = [&](const std::string& t) { refused = t; };
  const int kinds[] = {5, 21, 59};
  std::map<int, int> stock;
  for (int k : kinds) stock[k] = DB::instance().dbJib.GetStockInfo(k)->Stock;
  for (int round = 0; round < 100; ++round) {
    int idp = kinds[round % 3];
    GameObject* o = ed->AppearJib(idp, false);
    ASSERT_TRUE(o) << "round " << round;
    o->transform().setPosition({float(round % 7), 0, float(round % 5)});
    jl->SetInfo(o);
    if (idp != 59) {
      select(o);
      ASSERT_TRUE(ed->Duplicate());
      GameObject* c = ed->SelectTransform->gameObject();
      c->transform().setPosition({-3, 0, float(round % 4)});
      jl->SetInfo(c);
    }
    select(o);
    ed->ToRemove();
    ed->ToUnRedo(true);
    ed->ToUnRedo(true);
    ed->ToUnRedo(false);
    if (round % 4 == 3) {
      ed->ReservePark();
      jl->ResetAction();
    }
    // Invariants after every round.
    EXPECT_EQ(jl->GetJibsCount(), activeCount()) << "round " << round;
    std::map<int, int> placed;
    for (GameObject* g : GameObject::findGameObjectsWithTag("Jib")) placed[JibList::PrefabIdOf(g->name)]++;
    for (int k : kinds) {
      int units = k == 59 ? (placed[k] + 1) / 2 : placed[k];
      EXPECT_EQ(remain(k), stock[k] - units) << "kind " << k << " round " << round;
    }
    // Keep the park small so the object limit is not what is tested.
    while (jl->GetJibsCount() > 12) {
      GameObject* g = GameObject::findGameObjectsWithTag("Jib").front();
      select(g);
      ed->ToRemove();
    }
  }
  EXPECT_TRUE(refused.empty()) << refused;
  EXPECT_LT(jl->idDepInc, 60);
}

// The draw show takes the park out and puts it back: what comes back is the park as the
// player left it, unsaved edits included, and the park file is not touched.
TEST_F(EditFaults, AParkShownAgainAfterTheDrawShowKeepsUnsavedEdits) {
  ed->End();
  ed->deployPark(park({rec(21, 0, "6,0,7"), rec(5, 1, "-6,0,3")}));
  ed->ReservePark();
  const std::string saved = *eng::Files::readText(parkPath());
  GameObject* r = active(21).at(0);
  r->transform().setPosition({12, 0, 12});
  jl->SetInfo(r);
  GameObject* b = active(5).at(0);
  select(b);
  ed->ToRemove();
  ed->HidePark();
  EXPECT_EQ(jl->GetJibsCount(), 0);
  ed->AppearPark();
  ASSERT_EQ(active(21).size(), 1u);
  EXPECT_EQ(active(21)[0]->transform().position(), (Vec3{12, 0, 12}));
  EXPECT_TRUE(active(5).empty());
  EXPECT_EQ(remain(5), DB::instance().dbJib.GetStockInfo(5)->Stock);
  EXPECT_EQ(*eng::Files::readText(parkPath()), saved);
}
