// The park editor in design: drags (move, rotate, scale), copy, remove, undo / redo, the
// deploy-id limit, and a full pointer drag through the cursor and drag cylinder.
#include "ParkFixture.h"
#include "camera/CameraController.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "skater/WarpCol.h"

using eng::GameObject;
using eng::Vec3;
using Mode = ParkEditor::ModeCursor;

namespace {

struct DesignTest : ParkTest {
  GameObject* obj = nullptr;
  void SetUp() override {
    ParkTest::SetUp();
    ed->InitDesign();
  }
  GameObject* place(int idp, Vec3 pos = Vec3{0}, Vec3 euler = Vec3{0}) {
    obj = ed->AppearJib(idp, false);
    obj->transform().setPosition(pos);
    obj->transform().setEulerAngles(euler);
    ed->marking();
    return obj;
  }
  void drag(Mode m, float dx, float dy, float dz) {
    ed->modeCursor = m;
    ed->dragX = dx;
    ed->dragY = dy;
    ed->dragZ = dz;
    ed->applyDrag();
  }
};

}  // namespace

struct MoveYCase {
  float pitch;
  float drag;
  float y;
};
TEST_F(DesignTest, MoveYSnapsToTheGroundAndStopsAtTheLimits) {
  const MoveYCase cases[] = {
      {0, 0.07f, 0.0f},     // level object near the ground snaps to 0
      {346, 0.07f, 0.07f},  // a tilted one does not
      {0, -0.09f, 0.0f},    // from below too
      {0, 0.1f, 0.1f},      // 0.1 is not strictly inside
      {0, 500, 100},        // clamps
      {0, -500, -10},
  };
  for (const auto& c : cases) {
    place(5, Vec3{3, 0, 4}, Vec3{c.pitch, 90, 0});
    drag(Mode::MOVE_Y, 0, c.drag, 0);
    EXPECT_NEAR(obj->transform().position().y, c.y, 1e-5f) << "pitch " << c.pitch << " drag " << c.drag;
    EXPECT_FLOAT_EQ(obj->transform().position().x, 3);
    EXPECT_EQ(ed->cursorMove->transform().position(), obj->transform().position());
  }
}

TEST_F(DesignTest, RotationDragsTurnInStepsOfFiveDegrees) {
  const std::pair<float, float> yaw[] = {{1.3f, 10}, {0.6f, 5}, {0.3f, 0}, {-1.3f, -10}, {0.75f, 5}};
  for (auto [amount, deg] : yaw) {
    place(5, Vec3{0}, Vec3{0, 30, 0});
    drag(Mode::ROT_X, amount, 0, 0);
    EXPECT_NEAR(eng::wrap180(obj->transform().eulerAngles().y - 30), deg, 1e-3f) << amount;
  }
  // The z handles turn the pitch (Euler x), the y handles the roll (Euler z).
  place(5, Vec3{0}, Vec3{0, 0, 0});
  drag(Mode::ROT_Z, 0, 0, 1.3f);
  EXPECT_NEAR(obj->transform().eulerAngles().x, 10, 1e-3f);
  place(5, Vec3{0}, Vec3{0, 0, 0});
  drag(Mode::ROT_Y, 0, 0.6f, 0);
  EXPECT_NEAR(obj->transform().eulerAngles().z, 5, 1e-3f);
  EXPECT_EQ(ed->txAngle->text, "5°");
}

TEST_F(DesignTest, UniformScaleStopsAtTen) {
  place(30);  // stairs: scaled uniformly
  ed->setCursor(Mode::SCALE_X);
  ASSERT_TRUE(ed->cursorScaleAll->activeSelf());
  drag(Mode::SCALE_X, 47, 0, 0);  // 47 / 5 = 9.4 -> x would be 10.4
  EXPECT_EQ(obj->transform().localScale(), Vec3{10});
  EXPECT_EQ(ed->txScaleAll->text, "1000%");
  ed->defScale = Vec3{1};
  drag(Mode::SCALE_X, 2.5f, 0, 0);  // 0.5 -> 1.5 on all axes
  EXPECT_NEAR(obj->transform().localScale().z, 1.5f, 1e-5f);
  EXPECT_EQ(ed->txScaleAll->text, "150%");
}

TEST_F(DesignTest, PerAxisScaleMirrorsNegativeValuesAndCapsEachAxis) {
  place(5);
  ed->setCursor(Mode::SCALE_X);
  ASSERT_TRUE(ed->cursorScale->activeSelf());
  drag(Mode::SCALE_X, -11.5f, 0, 0);  // stepped to -2.3
  EXPECT_NEAR(obj->transform().localScale().x, 1.3f, 1e-5f);
  EXPECT_EQ(obj->transform().localScale().y, 1.0f);
  EXPECT_EQ(ed->txScale->text, "130%");
  ed->defScale = Vec3{9.5f, 1, 1};
  drag(Mode::SCALE_Y, 0, 60, 0);
  EXPECT_EQ(obj->transform().localScale(), (Vec3{9.5f, 10, 1}));
  // No lower bound: a drag to exactly zero gives zero.
  ed->defScale = Vec3{1};
  drag(Mode::SCALE_Z, 0, 0, 5);  // z = 1 - 1
  EXPECT_EQ(obj->transform().localScale().z, 0.0f);
}

TEST_F(DesignTest, CopyIsRefusedForRestrictedKinds) {
  for (int idp : {511, 60, 42, 59}) {
    place(idp);
    EXPECT_FALSE(ed->Duplicate()) << idp;
    EXPECT_EQ(ed->SelectTransform, nullptr);
  }
  GameObject* a = place(21, Vec3{4, 0, 4}, Vec3{0, 45, 0});
  a->transform().setLocalScale({1, 2, 3});
  ASSERT_TRUE(ed->Duplicate());
  ASSERT_TRUE(ed->SelectTransform);
  GameObject* b = ed->SelectTransform->gameObject();
  EXPECT_NE(a, b);
  EXPECT_EQ(JibList::PrefabIdOf(b->name), 21);
  EXPECT_EQ(b->transform().position(), (Vec3{5, 0, 5}));
  EXPECT_EQ(b->transform().localScale(), (Vec3{1, 2, 3}));
  EXPECT_NEAR(b->transform().eulerAngles().y, 45, 1e-3f);
}

TEST_F(DesignTest, RemovingAWarpTakesItsTwinAndFreesOneUnit) {
  DB& db = DB::instance();
  int before = db.dbJib.GetStockInfo(59)->Remain;
  GameObject* w = place(59, Vec3{5, 0, 5});
  EXPECT_EQ(db.dbJib.GetStockInfo(59)->Remain, before - 1);
  eng::Transform* twinT = w->getComponentInChildren<WarpCol>(true)->ToWarp;
  ASSERT_TRUE(twinT);
  EXPECT_EQ(twinT->gameObject()->layer, eng::Layer::Glow);  // a fresh twin glows like its warp
  ed->ToRemove();
  EXPECT_FALSE(w->activeSelf());
  EXPECT_FALSE(twinT->gameObject()->activeSelf());
  EXPECT_EQ(twinT->position().y, -100.0f);
  EXPECT_EQ(w->transform().position().y, -100.0f);
  EXPECT_EQ(db.dbJib.GetStockInfo(59)->Remain, before);
  EXPECT_EQ(jl->GetJibsCount(), 0);
  EXPECT_EQ(ed->SelectTransform, nullptr);
}

TEST_F(DesignTest, UndoAndRedoMoveTheObjectAndItsStock) {
  DB& db = DB::instance();
  int before = db.dbJib.GetStockInfo(42)->Remain;
  GameObject* o = place(42, Vec3{0});
  jl->SetInfo(o);  // the pose set after placing
  o->transform().setPosition({7, 0, 7});
  jl->SetInfo(o);
  ed->ToUnRedo(true);
  EXPECT_EQ(o->transform().position(), Vec3{0});
  EXPECT_EQ(ed->SelectTransform, &o->transform());
  ed->ToUnRedo(true);  // the pose step
  ed->ToUnRedo(true);  // the placement
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(db.dbJib.GetStockInfo(42)->Remain, before);
  EXPECT_EQ(ed->SelectTransform, nullptr);
  ed->ToUnRedo(false);
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(db.dbJib.GetStockInfo(42)->Remain, before - 1);
  ed->ToUnRedo(false);
  ed->ToUnRedo(false);
  EXPECT_EQ(o->transform().position(), (Vec3{7, 0, 7}));
  ed->ToUnRedo(false);  // nothing left: ignored
  EXPECT_EQ(o->transform().position(), (Vec3{7, 0, 7}));
}

TEST_F(DesignTest, PlacementIsRefusedWhenNoDeployIdIsLeft) {
  std::string refused;
  ed->onRefuse = [&](const std::string& t) { refused = t; };
  jl->idDepInc = 999;
  GameObject* last = ed->AppearJib(5, false);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->name, "999_005");
  EXPECT_EQ(ed->AppearJib(5, false), nullptr);
  EXPECT_FALSE(refused.empty());
  EXPECT_EQ(jl->idDepInc, 1000);
  // A warp needs two ids: refused as a whole, no half pair.
  jl->idDepInc = 999;
  size_t n = eng::GameObject::findGameObjectsWithTag("Jib").size();
  EXPECT_EQ(ed->AppearJib(59, false), nullptr);
  EXPECT_EQ(eng::GameObject::findGameObjectsWithTag("Jib").size(), n);
  // A removed object can still be reused without a new id.
  ed->SelectTransform = &last->transform();
  ed->SelectIdp = 5;
  ed->ToRemove();
  GameObject* again = ed->AppearJib(5, false);
  EXPECT_EQ(again, last);
}

// A whole press, drag and release with the pointer through a camera.
TEST_F(DesignTest, PointerSelectsDragsUpAndRecordsTheMove) {
  GameObject* camGo = GameObject::create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->addComponent<eng::Camera>();
  camGo->transform().setPosition({0, 6, -16});
  camGo->transform().lookAt(Vec3{0, 1, 0});
  GameObject* pad = ed->AppearJib(1, false);
  pad->transform().setPosition({0, 0, 0});
  ed->SelectEnd();
  step(2);
  eng::Camera* cam = camGo->getComponent<eng::Camera>();
  auto frame = [&](Vec3 world, bool held) {
    eng::Input::beginFrame();
    Vec3 s = cam->worldToScreen(world);
    eng::Input::setPointer({s.x, s.y}, held);
    step();
  };
  auto screenFrame = [&](eng::Vec2 s, bool held) {
    eng::Input::beginFrame();
    eng::Input::setPointer(s, held);
    step();
  };
  // Tap the pad: selected, move cursor shown.
  frame({0, 0.35f, -1}, true);
  frame({0, 0.35f, -1}, false);
  ASSERT_EQ(ed->SelectTransform, &pad->transform());
  ASSERT_TRUE(ed->cursorMove->activeSelf());
  // Press the y arrow and drag upwards on the screen.
  Vec3 handle = ed->cursorMove->transform().transformPoint({0, 2.2f, 0});
  Vec3 s0 = cam->worldToScreen(handle);
  int steps = jl->GetActionCount();
  screenFrame({s0.x, s0.y}, true);
  EXPECT_EQ(ed->modeCursor, Mode::MOVE_Y);
  EXPECT_TRUE(ed->goCyYinc->activeSelf());
  for (int k = 1; k <= 5; ++k) screenFrame({s0.x, s0.y - 20.0f * k}, true);
  float y = pad->transform().position().y;
  EXPECT_GT(y, 0.5f);
  // The object follows the pointer along the arrow one to one.
  EXPECT_NEAR(y, ed->hit.point.y - ed->defPointGround.y, 0.02f);
  screenFrame({s0.x, s0.y - 100.0f}, false);
  EXPECT_FALSE(ed->goCyYinc->activeSelf());
  EXPECT_EQ(jl->GetActionCount(), steps + 1);
  EXPECT_EQ(jl->actions.back().toStatus.pos.y, y);
  EXPECT_EQ(ed->modeCursor, Mode::NONE);
  // Still selected after a handle drag; a tap on the ground ends it.
  EXPECT_EQ(ed->SelectTransform, &pad->transform());
  frame({8, 0, 6}, true);
  frame({8, 0, 6}, false);
  EXPECT_EQ(ed->SelectTransform, nullptr);
  eng::Input::reset();
}

// Taps and pans with the scene camera's controller: a tap on another object only ends the
// selection; a pan of 3 or more does not select the object under the pointer; a pan with
// an object selected keeps it.
TEST_F(DesignTest, TapsAndPansDecideTheSelection) {
  GameObject* camGo = GameObject::create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->addComponent<eng::Camera>();
  camGo->addComponent<CameraController>();
  camGo->transform().setPosition({0, 8, -18});
  camGo->transform().lookAt(Vec3{0, 0, 0});
  GameObject* a = ed->AppearJib(1, false);
  a->transform().setPosition({-4, 0, 0});
  GameObject* b = ed->AppearJib(1, false);
  b->transform().setPosition({4, 0, 0});
  ed->SelectEnd();
  step(2);
  eng::Camera* cam = camGo->getComponent<eng::Camera>();
  auto at = [&](Vec3 w) {
    Vec3 s = cam->worldToScreen(w);
    return eng::Vec2{s.x, s.y};
  };
  auto frame = [&](eng::Vec2 s, bool held) {
    eng::Input::beginFrame();
    eng::Input::setPointer(s, held);
    step();
  };
  eng::Vec2 pa = at({-4, 0.35f, -1}), pb = at({4, 0.35f, -1});
  frame(pa, true);
  frame(pa, false);
  ASSERT_EQ(ed->SelectTransform, &a->transform());
  frame(pb, true);
  frame(pb, false);
  EXPECT_EQ(ed->SelectTransform, nullptr);  // the first tap on b only ended the selection
  frame(pb, true);
  frame(pb, false);
  EXPECT_EQ(ed->SelectTransform, &b->transform());
  ed->SelectEnd();
  // Press on a, pan far, come back over a and release: the camera moved, nothing is selected.
  frame(pa, true);
  for (int k = 1; k <= 10; ++k) frame({pa.x + 40.0f * k, pa.y}, true);
  Vec3 moved = camGo->transform().position();
  EXPECT_GT(glm::length(moved - Vec3{0, 8, -18}), 3.0f);
  frame(at({-4, 0.35f, -1}), true);
  frame(at({-4, 0.35f, -1}), false);
  EXPECT_EQ(ed->SelectTransform, nullptr);
  // With an object selected, a pan over the ground keeps the selection; a tap ends it.
  frame(at({-4, 0.35f, -1}), true);
  frame(at({-4, 0.35f, -1}), false);
  ASSERT_EQ(ed->SelectTransform, &a->transform());
  eng::Vec2 g0 = at({-12, 0, 6});
  frame(g0, true);
  for (int k = 1; k <= 6; ++k) frame({g0.x + 30.0f * k, g0.y + 10.0f * k}, true);
  frame({g0.x + 180.0f, g0.y + 60.0f}, false);
  EXPECT_EQ(ed->SelectTransform, &a->transform());
  frame(g0, true);
  frame(g0, false);
  EXPECT_EQ(ed->SelectTransform, nullptr);
  eng::Input::reset();
}
