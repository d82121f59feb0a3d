/*
 * Checks how a bot's SkaterAI collects rideable things into jibs, picks one as targetJib with a
 * targetType, and works out the points it will ride to. Creating the bot already runs the
 * collection and the first pick, so each test places its objects before calling bot(). Later calls
 * to GetTarget or GetTargetAir repeat the choice from the cached traPos, traFor and the body's
 * velocity, which the tests set by hand where they matter.
 */
#include "BotFixture.h"

using eng::Vec3;

TEST_F(BotTest, EmptyParkGivesNoJib) {
  Skater* s = bot({10, 0, 10});
  EXPECT_TRUE(ai(s)->jibs.empty());
  EXPECT_EQ(ai(s)->targetType, "NOJIB");
}

TEST_F(BotTest, CandidatesByTypeCodeAndLevel) {
  jib(5, {30, 0.75f, 0});                         // jump target
  jib(14, {-30, 0.6f, 0});                        // pyramid: nothing
  eng::GameObject* ledge = jib(20, {0, 0.5f, 30}, 0, {0.6f, 1, 4});
  line(ledge, "col", {-0.3f, 0.5f, 0}, 4);
  line(ledge, "col (1)", {0.3f, 0.5f, 0}, 4);
  eng::GameObject* sloped = jib(21, {0, 0.5f, -30}, 0, {0.6f, 1, 8}, 10);
  line(sloped, "col", {-0.3f, 0.5f, 0}, 8);
  line(sloped, "col (1)", {0.3f, 0.5f, 0}, 8);
  railJib({40, 0, 40}, 8);
  railJib({-40, 0, 40}, 8, 0.6f, 0, 5);  // a sloped rail
  Skater* s = bot({0, 0, 0});
  std::vector<std::string> names;
  for (auto* t : ai(s)->jibs) names.push_back(t->gameObject()->name);
  // One for the jump object, two for the level ledge's lines and one for the level rail; the
  // pyramid and both sloped pieces add nothing.
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "col"), 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), "col (1)"), 1);
}

TEST_F(BotTest, TooHighCandidatesAreSkipped) {
  // The height limit lies between 1.6 and 2.0 for rails, and between 0.9 and 1.2 for objects.
  struct C { bool rail; float height; bool taken; } cases[] = {
      {true, 2.0f, false}, {true, 1.6f, true}, {false, 1.2f, false}, {false, 0.9f, true}};
  for (const C& c : cases) {
    // Resetting first destroys the old world before the new one is built; assignment alone would
    // build the new one while the old still lived. The DB singleton outlives both, so its Skaters
    // list is emptied separately.
    world.reset();
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    DB::instance().Skaters.clear();
    ground = box("Ground", "Ground", {0, -0.5f, 0}, {400, 1, 400});
    eng::GameObject* target = c.rail ? railJib({0, 0, 20}, 8, c.height) : jib(5, {0, c.height, 20});
    Skater* s = bot({0, 0, 0});
    // Height does not keep a candidate out of the list; it only stops it from being chosen.
    ASSERT_EQ(ai(s)->jibs.size(), 1u);
    bool taken = ai(s)->targetJib != nullptr;
    EXPECT_EQ(taken, c.taken) << (c.rail ? "rail " : "object ") << c.height;
    // A rail is targeted through its child line, so the parent is compared as well.
    if (taken) { EXPECT_TRUE(ai(s)->targetJib == &target->transform() || ai(s)->targetJib->parent() == &target->transform()); }
  }
}

TEST_F(BotTest, SingleCandidateIsTakenWhateverItsPlace) {
  railJib({0, 0, -3}, 4);  // behind the bot and close
  Skater* s = bot({0, 0, 0});
  EXPECT_EQ(ai(s)->targetType, "GRIND");
  ASSERT_TRUE(ai(s)->targetJib);
  EXPECT_FALSE(ai(s)->flgResetApproach);
  // The first pick was made inside bot(), so this second one finds the same target and raises the
  // flag.
  ai(s)->GetTarget();
  EXPECT_TRUE(ai(s)->flgResetApproach);  // the same rail again
}

TEST_F(BotTest, RailEntryAndExitPoints) {
  // A rail 8 long along x at z 20; the bot stands to the left of its west end.
  railJib({10, 0, 20}, 8, 0.6f, 90);
  Skater* s = bot({-10, 0, 20});
  SkaterAI* a = ai(s);
  a->traPos = s->transform().position();
  a->GetTarget();
  ASSERT_EQ(a->targetType, "GRIND");
  EXPECT_NEAR(a->railLenHalf, 4, 1e-4);
  EXPECT_NEAR(a->targetRh, 0.6f, 1e-4);
  EXPECT_NEAR(a->jibFor.x, 1, 1e-4);  // pointing away from the bot
  // The rail spans x 6 to 14. Entry is half a unit inside the near end, 6.5, at ground height;
  // exit is 13.5, at rail height.
  EXPECT_NEAR(a->randPosHoriz.x, 10 - 4 + 0.5f, 1e-3);
  EXPECT_NEAR(a->randPosHoriz.y, 0, 1e-6);
  EXPECT_NEAR(a->randPosHoriz.z, 20, 1e-3);
  EXPECT_NEAR(a->grindEndPos.x, 10 + 4 - 0.5f, 1e-3);
  EXPECT_NEAR(a->grindEndPos.y, 0.6f, 1e-3);
}

TEST_F(BotTest, NearestWellPlacedCandidateWins) {
  // Nearer than 5: skipped; 12 ahead: chosen over 30 ahead; a rail whose line points
  // back at the bot (front over 80) is not chosen.
  jib(5, {0, 0.75f, 4});
  eng::GameObject* mid = jib(5, {0, 0.75f, 12});
  jib(5, {0, 0.75f, 30});
  Skater* s = bot({0, 0, 0});
  EXPECT_EQ(ai(s)->targetJib, &mid->transform());
  EXPECT_EQ(ai(s)->targetType, "AIR");
}

TEST_F(BotTest, JumpLipByKind) {
  struct C { int code; float jfo, b; } cases[] = {{5, 2, 1.5f}, {8, 1.5f, 1.5f}, {9, 1.5f, 2}, {10, 1.5f, 2}, {17, 2, 1.5f}};
  for (const C& c : cases) {
    world.reset();
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    DB::instance().Skaters.clear();
    ground = box("Ground", "Ground", {0, -0.5f, 0}, {400, 1, 400});
    eng::GameObject* o = jib(c.code, {0, 0, 20}, 0, {4, 1, 4});
    o->transform().setLocalScale({3, 0.5f, 2});  // wide: the aim moves 0.2 x scale right
    // Made after the scaling, since the lip is computed from the scale during this call.
    Skater* s = bot({0, 0, 0});
    SkaterAI* a = ai(s);
    ASSERT_EQ(a->targetType, "AIR") << c.code;
    EXPECT_FLOAT_EQ(a->jfo, c.jfo) << c.code;
    EXPECT_FLOAT_EQ(a->radius, 3 + 4);
    EXPECT_NEAR(a->targetJibPosition.x, 0.6f, 1e-4);
    // Code 5 gives z 20 + 2 x 2 = 24 and y 1.5 x 0.5 = 0.75; code 9 gives z 23 and y 1.
    EXPECT_NEAR(a->targetLipPos.z, 20 + c.jfo * 2, 1e-4) << c.code;
    EXPECT_NEAR(a->targetLipPos.y, c.b * 0.5f, 1e-4) << c.code;
    EXPECT_EQ(a->randPosHoriz, Vec3(0));
  }
}

TEST_F(BotTest, FromTheAirARailAheadIsTaken) {
  railJib({0, 0, 14}, 8, 0.6f);  // line from z 10 to 18
  Skater* s = bot({0, 1, 0});
  SkaterAI* a = ai(s);
  s->Rigi->setVelocity({0, 1, 8});
  a->traPos = s->transform().position();
  a->GetTargetAir();
  EXPECT_EQ(a->targetType, "GRIND");
  EXPECT_NEAR(a->jibFor.z, 1, 1e-4);
  // Flying straight up: nothing changes.
  a->targetType = "X";
  // Almost no horizontal speed, so the call must leave the marker type untouched.
  s->Rigi->setVelocity({0, 10, 0.1f});
  a->GetTargetAir();
  EXPECT_EQ(a->targetType, "X");
  // Going sideways past it: no rail, the type stays empty.
  s->Rigi->setVelocity({8, 0, 0});
  s->transform().setRotation(eng::angleAxis(90, eng::kUp));
  a->traFor = {1, 0, 0};
  a->GetTargetAir();
  // Empty rather than "X" shows that the search ran and cleared the old type before finding
  // nothing.
  EXPECT_EQ(a->targetType, "");
  EXPECT_EQ(a->targetLipPos, Vec3(0));
}
