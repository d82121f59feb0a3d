// The skater model and its clips: every clip the game asks for exists, the board and the
// limbs move as the trick names say, and the clips carry the events the skater waits for.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/SkaterClips.h"
#include "content/SkaterModel.h"
#include "data/DBTrick.h"
#include "engine/animation.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace {

using eng::Vec3;

eng::Transform* findDeep(eng::Transform& root, const std::string& name) {
  if (root.gameObject()->name == name) return &root;
  for (auto* c : root.children())
    if (auto* t = findDeep(*c, name)) return t;
  return nullptr;
}

class SkaterModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<eng::World> world;
  eng::GameObject* holder = nullptr;
  eng::GameObject* model = nullptr;
  eng::AnimationPlayer* anim = nullptr;

  void SetUp() override {
    eng::Log::setEcho(false);
    world = std::make_unique<eng::World>();
    holder = eng::GameObject::create("Holder");
    model = content::buildSkaterModel(*holder, false);
    anim = model->getComponent<eng::AnimationPlayer>();
    ASSERT_NE(anim, nullptr);
  }
  void TearDown() override { world.reset(); }

  eng::Transform& bone(const std::string& name) {
    eng::Transform* t = findDeep(model->transform(), name);
    EXPECT_NE(t, nullptr) << name;
    return *t;
  }

  // Poses the rig at a normalized time of a clip.
  void poseAt(const std::string& clip, float u) {
    ASSERT_TRUE(anim->play(clip)) << clip;
    anim->setNormalizedTime(clip, u);
    anim->sample();
  }

  // Distance from a world point to the deck (a thin box in the board's frame).
  float distanceToDeck(const Vec3& world) {
    eng::Transform& b = bone("Board");
    Vec3 p = b.inverseTransformPoint(world);
    Vec3 c{std::clamp(p.x, -0.105f, 0.105f), std::clamp(p.y, -0.02f, 0.02f), std::clamp(p.z, -0.4f, 0.4f)};
    return glm::length(p - c);
  }
  Vec3 palm(const std::string& hand) { return bone(hand).transformPoint(Vec3{0, -0.05f, 0}); }
  Vec3 sole(const std::string& foot) { return bone(foot).transformPoint(Vec3{0, -0.075f, 0.07f}); }
  // The board's axes in the model's frame.
  Vec3 boardAxis(const Vec3& local) {
    Vec3 w = bone("Board").transformDirection(local);
    return model->transform().inverseTransformDirection(w);
  }
};

const std::vector<std::string>& stateClips() {
  static const std::vector<std::string> names = {
      "IdleHigh", "IdleMiddle", "IdleLow",    "Push",    "TurnRight",    "TurnLowRight", "TurnLeft",  "TurnLowLeft",
      "Air",      "BrakeTail",  "BrakeSlide", "Crouch",  "CrouchNollie", "Rand",         "RandShort", "FallOver",
      "RunStart", "Running",    "Running2",   "RunWait", "RunTurnRight", "RunTurnLeft",  "RunRand",   "RunJump",
      "RunEnd",   "Pose",       "PoseTired",  "Coffin",  "CoffinReturn", "Grind",        "Ollie"};
  return names;
}

}  // namespace

TEST_F(SkaterModelTest, EveryClipTheGameAsksForResolves) {
  std::set<std::string> wanted(stateClips().begin(), stateClips().end());
  DBTrick tricks;
  ASSERT_EQ(tricks.TrickInfoes.size(), 150u);
  for (const TrickInfo& t : tricks.TrickInfoes) wanted.insert(t.MotionName);
  auto names = content::skaterClipNames();
  std::set<std::string> have(names.begin(), names.end());
  EXPECT_EQ(have.size(), names.size()) << "clip names repeat";
  for (const std::string& n : wanted) {
    EXPECT_TRUE(have.count(n)) << n;
    EXPECT_TRUE(anim->hasClip(n)) << n;
    EXPECT_NE(eng::Resources::clip(n), nullptr) << n;
    auto c = content::skaterClip(n);
    ASSERT_NE(c, nullptr) << n;
    EXPECT_EQ(c->name, n);
  }
  EXPECT_EQ(content::skaterClip("NoSuchTrick"), nullptr);
}

TEST_F(SkaterModelTest, ModelHasNamedBonesBoardPartsAndBothBodies) {
  for (const std::string& b : content::skaterBoneNames()) EXPECT_NE(findDeep(model->transform(), b), nullptr) << b;
  for (const char* p : {"Truck.F", "Truck.B", "Wheel.FL", "Wheel.FR", "Wheel.BL", "Wheel.BR"}) {
    eng::Transform* t = findDeep(model->transform(), p);
    ASSERT_NE(t, nullptr) << p;
    EXPECT_TRUE(t->isChildOf(findDeep(model->transform(), "Board"))) << p << " rides with the board";
  }
  for (const char* p : {"skateboard", "body", "face", "hair", "tops", "pants", "Shoes"}) {
    auto parts = content::skaterParts(*model, p);
    ASSERT_FALSE(parts.empty()) << p;
    for (auto* r : parts) {
      ASSERT_NE(r->mesh, nullptr);
      EXPECT_EQ(r->mesh->positions.size(), r->mesh->normals.size());
      EXPECT_EQ(r->mesh->positions.size(), r->mesh->uvs.size());
      EXPECT_EQ(r->materials.size(), r->mesh->subMeshes.size());
      for (auto& s : r->mesh->subMeshes) {
        EXPECT_EQ(s.indices.size() % 3, 0u);
        for (uint32_t i : s.indices) ASSERT_LT(i, r->mesh->positions.size());
      }
    }
  }
  // The woman's hair falls lower and her chest is narrower.
  eng::GameObject* woman = content::buildSkaterModel(*holder, true);
  auto lowest = [](eng::GameObject& m) {
    float y = 1e9f;
    for (auto* r : content::skaterParts(m, "hair")) {
      Vec3 mn, mx;
      r->mesh->bounds(mn, mx);
      y = std::min(y, mn.y);
    }
    return y;
  };
  auto width = [](eng::GameObject& m) {
    float w = 0;
    for (auto* r : content::skaterParts(m, "tops")) {
      Vec3 mn, mx;
      r->mesh->bounds(mn, mx);
      w = std::max(w, mx.x - mn.x);
    }
    return w;
  };
  EXPECT_LT(lowest(*woman), lowest(*model) - 0.1f);
  EXPECT_LT(width(*woman), width(*model) - 0.02f);
}

TEST_F(SkaterModelTest, FeetStandOnTheBoardWhileRiding) {
  for (const char* clip : {"IdleHigh", "IdleLow", "TurnRight", "TurnLowLeft", "Crouch", "Grind", "BrakeSlide"}) {
    for (float u : {0.f, 0.5f}) {
      poseAt(clip, u);
      for (const char* f : {"Foot.L", "Foot.R"})
        EXPECT_LT(distanceToDeck(sole(f)), 0.04f) << clip << " " << f << " at " << u;
    }
  }
  // The board rolls on the ground.
  poseAt("IdleHigh", 0);
  eng::Transform* wheel = findDeep(model->transform(), "Wheel.FL");
  EXPECT_NEAR(wheel->position().y, 0.027f, 0.01f);
}

struct TurnCase {
  const char* clip;
  Vec3 keptAxis;   // board axis that stays put (board-local)
  Vec3 movedAxis;  // board axis that turns away from where it started
  float maxDot;    // the moved axis' dot with its start at mid-trick is at most this
};

TEST_F(SkaterModelTest, BoardTurnsAboutTheAxisTheTrickNames) {
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const TurnCase cases[] = {
      {"KickFlip", z, y, -0.5f},                                    // about its length: upside down halfway
      {"HeelFlip", z, y, -0.5f},      {"PopShoveit", y, z, 0.5f},   // about the vertical: crosswise halfway
      {"PopShoveit360", y, z, -0.5f}, {"Impossible", x, y, -0.5f},  // end over end about its width
  };
  for (const TurnCase& c : cases) {
    poseAt(c.clip, 0.45f);
    EXPECT_GT(std::fabs(glm::dot(boardAxis(c.keptAxis), c.keptAxis)), 0.85f) << c.clip;
    EXPECT_LT(glm::dot(boardAxis(c.movedAxis), c.movedAxis), c.maxDot) << c.clip;
    // Feet are off the board while it turns.
    EXPECT_GT(distanceToDeck(sole("Foot.L")), 0.06f) << c.clip;
  }
  // A kick flip and a heel flip turn the opposite ways.
  poseAt("KickFlip", 0.32f);
  float kick = glm::dot(boardAxis(x), y);
  poseAt("HeelFlip", 0.32f);
  float heel = glm::dot(boardAxis(x), y);
  EXPECT_GT(std::fabs(kick), 0.3f);
  EXPECT_LT(kick * heel, 0);
  // A plain ollie keeps the board the right way up.
  poseAt("Ollie", 0.45f);
  EXPECT_GT(glm::dot(boardAxis(y), y), 0.9f);
}

TEST_F(SkaterModelTest, GrabsBringTheHandToTheBoard) {
  struct G {
    const char* clip;
    const char* hand;
  };
  const G cases[] = {{"Indy", "Hand.R"},       {"Mute", "Hand.L"},        {"Melon", "Hand.L"},
                     {"Stalefish", "Hand.R"},  {"NoseGrab", "Hand.L"},    {"TailGrab", "Hand.R"},
                     {"Crail", "Hand.R"},      {"Seatbelt", "Hand.L"},    {"Method", "Hand.L"},
                     {"Judo", "Hand.L"},       {"MuteToMelon", "Hand.L"}, {"FingerFlip", "Hand.L"},
                     {"Cannonball", "Hand.L"}, {"Cannonball", "Hand.R"}};
  for (const G& g : cases) {
    poseAt(g.clip, 0.55f);
    EXPECT_LT(distanceToDeck(palm(g.hand)), 0.12f) << g.clip << " " << g.hand;
  }
  // Without a grab the hands stay away from the board.
  poseAt("Ollie", 0.55f);
  EXPECT_GT(distanceToDeck(palm("Hand.L")), 0.3f);
  EXPECT_GT(distanceToDeck(palm("Hand.R")), 0.3f);
}

TEST_F(SkaterModelTest, OneFootTricksTakeAFootOffTheBoard) {
  struct F {
    const char* clip;
    const char* off;
    const char* on;
  };
  const F cases[] = {{"OneFoot", "Foot.R", "Foot.L"},
                     {"OneFootFS", "Foot.L", "Foot.R"},
                     {"Benihana", "Foot.R", "Foot.L"},
                     {"Judo", "Foot.L", "Foot.R"}};
  for (const F& f : cases) {
    poseAt(f.clip, 0.55f);
    EXPECT_GT(distanceToDeck(sole(f.off)), 0.2f) << f.clip;
    EXPECT_LT(distanceToDeck(sole(f.on)), 0.05f) << f.clip;
  }
}

TEST_F(SkaterModelTest, TrickClipsAreSnappyAndLandUpright) {
  DBTrick tricks;
  std::set<std::string> motions;
  for (const TrickInfo& t : tricks.TrickInfoes)
    if (t.IsAir()) motions.insert(t.MotionName);
  for (const std::string& m : motions) {
    auto c = content::skaterClip(m);
    ASSERT_NE(c, nullptr) << m;
    EXPECT_FALSE(c->loop) << m;
    EXPECT_GE(c->length, 0.3f) << m;
    EXPECT_LE(c->length, 1.2f) << m;
    poseAt(m, 1.0f);
    EXPECT_GT(glm::dot(boardAxis({0, 1, 0}), Vec3(0, 1, 0)), 0.98f) << m << " lands with the board upright";
    // A shove-it may land the board end for end; the deck is the same both ways.
    EXPECT_GT(std::fabs(glm::dot(boardAxis({0, 0, 1}), Vec3(0, 0, 1))), 0.98f) << m << " lands with the board straight";
    for (const char* f : {"Foot.L", "Foot.R"}) EXPECT_LT(distanceToDeck(sole(f)), 0.04f) << m << " " << f;
  }
  // Held states loop; the grind clips too.
  for (const char* n : {"IdleHigh", "Running", "RunWait", "Grind", "GrindNose", "GrindTail", "Crouch", "Air"})
    EXPECT_TRUE(content::skaterClip(n)->loop) << n;
}

TEST_F(SkaterModelTest, ClipsCarryTheSkatersEvents) {
  struct E {
    const char* clip;
    const char* event;
    float minT;
    bool atEnd;
  };
  const E cases[] = {
      {"Push", content::kEventPushKick, 0.2f, false},     {"Rand", content::kEventRandingEnd, 0, true},
      {"RandShort", content::kEventRandingEnd, 0, true},  {"FallOver", content::kEventFallOverEnd, 0, true},
      {"RunRand", content::kEventRunRandingEnd, 0, true}, {"CoffinReturn", content::kEventCoffinEnd, 0, true}};
  for (const E& e : cases) {
    auto c = content::skaterClip(e.clip);
    ASSERT_NE(c, nullptr);
    int found = 0;
    for (auto& ev : c->events) {
      if (ev.name != e.event) continue;
      ++found;
      EXPECT_GE(ev.time, e.minT) << e.clip;
      EXPECT_LE(ev.time, c->length) << e.clip;
      if (e.atEnd)
        EXPECT_NEAR(ev.time, c->length, 0.02f) << e.clip;
      else
        EXPECT_LT(ev.time, c->length * 0.8f) << e.clip;
    }
    EXPECT_EQ(found, 1) << e.clip << " " << e.event;
  }
  // Played for real: the landing end fires once, when the landing has run its course.
  int ends = 0;
  anim->bind(content::kEventRandingEnd, [&] { ++ends; });
  ASSERT_TRUE(anim->play("Rand"));
  for (int i = 0; i < 27; ++i) anim->advance(1 / 60.f);  // 0.45 s
  EXPECT_EQ(ends, 0);
  for (int i = 0; i < 6; ++i) anim->advance(1 / 60.f);
  EXPECT_EQ(ends, 1);
  for (int i = 0; i < 30; ++i) anim->advance(1 / 60.f);
  EXPECT_EQ(ends, 1);
  // The push kick fires once per push, while the foot is on the ground.
  int kicks = 0;
  anim->bind(content::kEventPushKick, [&] { ++kicks; });
  ASSERT_TRUE(anim->play("Push"));
  for (int i = 0; i < 60; ++i) anim->advance(1 / 60.f);
  EXPECT_EQ(kicks, 1);
  // Riding clips fire nothing the skater would act on.
  for (const char* n : {"IdleHigh", "Crouch", "KickFlip", "Grind"})
    EXPECT_TRUE(content::skaterClip(n)->events.empty()) << n;
}

TEST_F(SkaterModelTest, ClipsKeyEveryBone) {
  auto bones = content::skaterBoneNames();
  for (const auto& c : content::skaterClips()) {
    std::set<std::string> keyed;
    for (auto& ch : c->channels) {
      keyed.insert(ch.bone);
      ASSERT_FALSE(ch.keys.empty());
      EXPECT_NEAR(ch.keys.back().time, c->length, 1e-4f) << c->name;
      for (size_t i = 1; i < ch.keys.size(); ++i) {
        ASSERT_GT(ch.keys[i].time, ch.keys[i - 1].time);
        // Samples close enough that the player's shortest-way blend keeps the turn's direction.
        float d = std::fabs(glm::dot(ch.keys[i].rotation, ch.keys[i - 1].rotation));
        EXPECT_GT(d, std::cos(glm::radians(60.f))) << c->name << " " << ch.bone;
      }
    }
    EXPECT_EQ(keyed.size(), bones.size()) << c->name;
  }
}

TEST_F(SkaterModelTest, LoopsCloseOnTheirFirstPose) {
  for (const auto& c : content::skaterClips()) {
    if (!c->loop) continue;
    for (auto& ch : c->channels) {
      float d = std::fabs(glm::dot(ch.keys.front().rotation, ch.keys.back().rotation));
      EXPECT_GT(d, 0.9999f) << c->name << " " << ch.bone;
    }
  }
}

TEST_F(SkaterModelTest, LyingHoldsWhenTheLyingJumpTakesTheClipOver) {
  // Lying down, then a jump while lying fades to the same clip without rewinding it.
  ASSERT_TRUE(anim->crossFade("Coffin", 0.1f));
  for (int i = 0; i < 60; ++i) anim->advance(1 / 60.f);
  float lying = bone("Hips").position().y;
  EXPECT_LT(lying, 0.45f);
  ASSERT_TRUE(anim->crossFade("Coffin", 0.1f));
  for (int i = 0; i < 3; ++i) anim->advance(1 / 60.f);
  EXPECT_NEAR(bone("Hips").position().y, lying, 0.02f) << "still lying, not standing up to lie down again";
  // Getting up ends standing on the board, with its event.
  int ends = 0;
  anim->bind(content::kEventCoffinEnd, [&] { ++ends; });
  ASSERT_TRUE(anim->play("CoffinReturn"));
  for (int i = 0; i < 40; ++i) anim->advance(1 / 60.f);
  EXPECT_EQ(ends, 1);
  EXPECT_GT(bone("Hips").position().y, 0.85f);
}

TEST_F(SkaterModelTest, MenuPoseFacesTheMenuCamera) {
  // The menu and face cameras stand ahead of the skater (its +z) and look back at it.
  poseAt("Pose", 0);
  Vec3 face = model->transform().inverseTransformDirection(bone("Head").forward());
  EXPECT_GT(face.z, 0.8f);
  // Riding, the rider stands across the board facing +x.
  poseAt("IdleHigh", 0);
  Vec3 chest = model->transform().inverseTransformDirection(bone("Chest").forward());
  EXPECT_GT(chest.x, 0.8f);
}
