/*
 * Checks the order and timing of the engine's frame loop with components that write their
 * callbacks to a shared log. A frame starts new components, runs fixed steps of 0.02 s from an
 * accumulator, then updates, due timers, late updates and, after drawing, the end-of-frame waits.
 * Destroyed objects drop out of lookups at once but are released at the end of the frame. Timed
 * calls and coroutines are filed under an owner's address, and a destroyed component loses its
 * pending calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "engine/world.h"

using namespace eng;

namespace {
// Set to the fixture's log for the length of one test. Probe writes through it directly, so probes
// belong in LoopFixture tests only, where the World in the test body is gone before TearDown()
// clears the pointer.
std::vector<std::string>* gLog = nullptr;

class Probe : public Behaviour {
 public:
  std::string id;
  void start() override { gLog->push_back(id + ".start"); }
  void fixedUpdate() override { gLog->push_back(id + ".fixed@" + std::to_string(Time::deltaTime())); }
  void update() override { gLog->push_back(id + ".update"); }
  void lateUpdate() override { gLog->push_back(id + ".late"); }
  void onEnable() override { gLog->push_back(id + ".enable"); }
  void onDisable() override { gLog->push_back(id + ".disable"); }
  void onDestroy() override { gLog->push_back(id + ".destroy"); }
};

class StepSystem : public WorldSystem {
 public:
  void fixedStep(float) override { gLog->push_back("physics"); }
};

struct LoopFixture : ::testing::Test {
  std::vector<std::string> log;
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  int count(const std::string& s) const { return int(std::count(log.begin(), log.end(), s)); }
};
}  // namespace

TEST_F(LoopFixture, FixedStepsUseAnAccumulator) {
  World w;
  w.addSystem(std::make_unique<StepSystem>());
  auto* p = GameObject::create("p")->addComponent<Probe>();
  p->id = "p";
  // 0.05 s = two steps of 0.02 with 0.01 carried over; the next 0.01 gives a third.
  w.frame(0.05f);
  EXPECT_EQ(count("physics"), 2);
  w.frame(0.01f);
  EXPECT_EQ(count("physics"), 3);
  // Half time scale: 0.04 s of frame is 0.02 s of game time, one step.
  Time::setTimeScale(0.5f);
  w.frame(0.04f);
  EXPECT_EQ(count("physics"), 4);
  EXPECT_NEAR(Time::deltaTime(), 0.02f, 1e-6);
}

TEST_F(LoopFixture, OrderInsideOneFrame) {
  World w;
  w.addSystem(std::make_unique<StepSystem>());
  auto* a = GameObject::create("a")->addComponent<Probe>();
  a->id = "a";
  auto* b = GameObject::create("b")->addComponent<Probe>();
  b->id = "b";
  // A zero delay still waits for the frame, and its timer falls between the updates and the late
  // updates.
  w.scheduler().invoke(a, "Later", 0.f, [&] { log.push_back("timer"); });
  // Drops the enable entries written when the probes were added.
  log.clear();
  w.frame(0.02f);
  const std::vector<std::string> want = {"a.start", "b.start", "a.fixed@0.020000", "b.fixed@0.020000", "physics",
                                         "a.update", "b.update", "timer", "a.late", "b.late"};
  EXPECT_EQ(log, want);
}

TEST_F(LoopFixture, EnableDisableAndDeferredDestroy) {
  World w;
  GameObject* g = GameObject::create("g");
  auto* p = g->addComponent<Probe>();
  EXPECT_EQ(log.back(), ".enable");  // enabled as it is added, before fields are set
  p->id = "p";
  g->setActive(false);
  EXPECT_EQ(log.back(), "p.disable");
  g->setActive(true);
  GameObject::destroy(g);
  EXPECT_TRUE(g->isDestroyed());
  EXPECT_EQ(GameObject::find("g"), nullptr);
  EXPECT_EQ(count("p.destroy"), 0);  // deferred to the end of the frame
  w.frame(0.016f);
  EXPECT_EQ(count("p.destroy"), 1);
  // Destroyed before its first frame, so it is not updated even in the frame that releases it.
  EXPECT_EQ(count("p.update"), 0);
  EXPECT_TRUE(w.allObjects().empty());
}

TEST_F(LoopFixture, ClearSceneKeepsSurvivors) {
  World w;
  GameObject* keep = GameObject::create("keep");
  GameObject::dontDestroyOnLoad(keep);
  GameObject::create("child", &keep->transform());
  GameObject::create("gone");
  w.clearScene();
  // Only keep was marked; its child survives with it, which makes two.
  ASSERT_EQ(w.allObjects().size(), 2u);
  EXPECT_NE(GameObject::find("keep/child"), nullptr);
}

TEST(Scheduler, InvokeByNameCancelAndQuery) {
  World w;
  int fired = 0;
  // Just an address to file the calls under, with the name as the second key.
  int owner = 0;
  w.scheduler().invoke(&owner, "Randing", 0.03f, [&] { ++fired; });
  EXPECT_TRUE(w.scheduler().isInvoking(&owner, "Randing"));
  EXPECT_FALSE(w.scheduler().isInvoking(&owner, "Other"));
  // 0.02 s is short of the 0.03 s delay; the next frame makes it 0.04 and the call fires once.
  w.frame(0.02f);
  EXPECT_EQ(fired, 0);
  w.frame(0.02f);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(w.scheduler().isInvoking(&owner, "Randing"));
  w.scheduler().invoke(&owner, "Randing", 0.01f, [&] { ++fired; });
  w.scheduler().cancelInvoke(&owner, "Randing");
  w.frame(0.05f);
  EXPECT_EQ(fired, 1);
}

TEST(Scheduler, DestroyedOwnerLosesItsCalls) {
  World w;
  int fired = 0;
  GameObject* g = GameObject::create("g");
  auto* b = g->addComponent<Behaviour>();
  w.scheduler().invoke(b, "X", 0.1f, [&] { ++fired; });
  GameObject::destroy(g);
  // The first frame completes the destruction; the second takes the time to 0.22 s, past the 0.1 s
  // delay.
  w.frame(0.02f);
  w.frame(0.2f);
  EXPECT_EQ(fired, 0);
}

namespace {
// The log is held by reference across the waits, so it must outlive the routine.
Routine waits(std::vector<std::string>& log) {
  log.push_back("begin");
  co_await WaitSeconds{0.1f};
  log.push_back("after seconds");
  co_await WaitEndOfFrame{};
  log.push_back("end of frame");
  co_await NextFrame{};
  log.push_back("next frame");
}
}  // namespace

TEST(Scheduler, RoutinesWaitForSecondsAndEndOfFrame) {
  World w;
  std::vector<std::string> log;
  int owner;
  w.onDraw = [&] { log.push_back("draw"); };
  w.scheduler().start(&owner, waits(log));
  // start() runs the routine up to its first wait before any frame.
  EXPECT_EQ(log, std::vector<std::string>{"begin"});
  w.frame(0.05f);
  EXPECT_EQ(log.back(), "draw");
  w.frame(0.06f);  // 0.11 s: the wait ends in this frame's timers, then the end-of-frame wait runs after draw
  std::vector<std::string> want = {"begin", "draw", "after seconds", "draw", "end of frame"};
  EXPECT_EQ(log, want);
  w.frame(0.01f);
  EXPECT_EQ(log[5], "next frame");
  EXPECT_EQ(w.scheduler().routineCount(&owner), 0);
}
