/*
 * Drives AnimationPlayer with small clips built in code and checks its clock, blend weights,
 * events and the bone poses that result. A test adds clips, starts one with play or crossFade,
 * moves time with advance, and then reads the player's state or a bone's local rotation. The
 * fixture supplies a new world, object and player per test; table-driven tests add further players
 * so that no state carries over between cases. The last tests demand bit-for-bit equal poses, so
 * there even a harmless-looking change in the order of float operations counts as a failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/world.h"

using namespace eng;

namespace {

// The clip has no channels unless the caller adds some, so tests of time, weight and events run
// without any bones.
std::shared_ptr<Clip> makeClip(const std::string& name, float length, bool loop,
                               std::vector<ClipEvent> events = {}) {
  auto c = std::make_shared<Clip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  c->events = std::move(events);
  return c;
}

Quat yaw(float deg) { return angleAxis(deg, kUp); }
// For a turn about y, w is cos(a/2) and y is sin(a/2), so the angle is twice their arctangent: at
// 90 degrees both are 0.7071, giving 2 * 45. It is meaningful for rotations about y alone.
float yawOf(const Quat& q) {
  Quat n = glm::normalize(q);
  // q and -q are the same rotation; choosing w >= 0 keeps the angle within -180 to 180.
  if (n.w < 0) n = -n;
  return glm::degrees(2.f * std::atan2(n.y, n.w));
}

// A constant channel: the bone held at one yaw for the whole clip.
void holdYaw(Clip& c, const std::string& bone, float deg) {
  Channel ch;
  ch.bone = bone;
  Keyframe k;
  k.rotation = yaw(deg);
  ch.keys.push_back(k);
  c.channels.push_back(ch);
}

// The fixture holds plain pointers to the object and player and does not delete them; they are of
// use only while world exists.
struct AnimFixture : ::testing::Test {
  World world;
  GameObject* go = nullptr;
  AnimationPlayer* anim = nullptr;
  std::vector<std::string> fired;
  void SetUp() override {
    go = GameObject::create("Skater");
    anim = go->addComponent<AnimationPlayer>();
  }
  void listen(const std::vector<std::string>& names) {
    // The name is captured by copy because the loop reference is gone by the time an event fires.
    for (auto& n : names) anim->bind(n, [this, n] { fired.push_back(n); });
  }
};

TEST_F(AnimFixture, PlayStartsAloneFromTheStartAtFullWeight) {
  anim->addClip(makeClip("Push", 2, true));
  anim->addClip(makeClip("Idle", 1, true));
  ASSERT_TRUE(anim->play("Idle"));
  anim->advance(0.4f);
  // Push is given a time while stopped so that the next play has something to rewind.
  anim->setNormalizedTime("Push", 0.5f);
  ASSERT_TRUE(anim->play("Push"));
  EXPECT_FLOAT_EQ(anim->normalizedTime("Push"), 0);
  EXPECT_FLOAT_EQ(anim->weight("Push"), 1);
  EXPECT_TRUE(anim->isPlaying("Push"));
  EXPECT_FALSE(anim->isPlaying("Idle"));
  EXPECT_FLOAT_EQ(anim->weight("Idle"), 0);
  EXPECT_EQ(anim->currentClip(), "Push");
  // An unknown name returns false and leaves the running clip alone.
  EXPECT_FALSE(anim->play("Nope"));
  EXPECT_TRUE(anim->isPlaying("Push"));
}

TEST_F(AnimFixture, NormalizedTimeLoopsGrowAndOnceClipsClampAtTheirEnd) {
  // With a clip length of 2 the expected value is the sum of the steps times speed, divided by 2:
  // steps 1 and 2 at speed 1 give 1.5, and one step of 3 at speed 0.5 gives 0.75. Once clips are
  // cut off at 1.
  struct Case {
    bool loop;
    float speed;
    std::vector<float> steps;
    float normalized;
    bool playing;
  } cases[] = {
      {true, 1, {1.0f}, 0.5f, true},
      {true, 1, {1.0f, 2.0f}, 1.5f, true},       // grows past 1 when looping
      {true, 2, {0.5f}, 0.5f, true},             // speed multiplies the step
      {false, 1, {1.0f}, 0.5f, true},
      {false, 1, {1.5f, 1.5f}, 1.0f, false},      // holds at the end, not playing
      {false, 0.5f, {3.0f}, 0.75f, true},
      {false, 0, {5.0f}, 0.0f, true},            // speed 0 freezes the pose
  };
  for (const Case& c : cases) {
    AnimationPlayer* a = go->addComponent<AnimationPlayer>();
    a->addClip(makeClip("Clip", 2, c.loop));
    a->play("Clip");
    a->setSpeed("Clip", c.speed);
    for (float s : c.steps) a->advance(s);
    EXPECT_NEAR(a->normalizedTime("Clip"), c.normalized, 1e-5f) << "loop " << c.loop << " speed " << c.speed;
    EXPECT_EQ(a->isPlaying("Clip"), c.playing) << "loop " << c.loop << " speed " << c.speed;
    // Without a name the question is whether any clip plays; this player has just the one.
    EXPECT_EQ(a->isPlaying(), c.playing);
  }
}

TEST_F(AnimFixture, CrossFadeMovesWeightsLinearlyAndStopsTheFadedClips) {
  anim->addClip(makeClip("A", 1, true));
  anim->addClip(makeClip("B", 1, true));
  anim->play("A");
  anim->advance(0.3f);
  ASSERT_TRUE(anim->crossFade("B", 0.5f));
  // The target becomes the current clip at once, while its weight is still 0.
  EXPECT_EQ(anim->currentClip(), "B");
  struct Step {
    float dt, a, b;
    // A step of 0.125 is a quarter of the 0.5 fade, so 0.25 of weight moves across. The third step
    // completes the fade and stops A; the fourth shows that the weights then stay put.
    bool aPlaying;
  } steps[] = {{0.125f, 0.75f, 0.25f, true}, {0.125f, 0.5f, 0.5f, true}, {0.25f, 0, 1, false}, {0.5f, 0, 1, false}};
  for (const Step& s : steps) {
    anim->advance(s.dt);
    EXPECT_NEAR(anim->weight("A"), s.a, 1e-5f);
    EXPECT_NEAR(anim->weight("B"), s.b, 1e-5f);
    EXPECT_EQ(anim->isPlaying("A"), s.aPlaying);
    EXPECT_TRUE(anim->isPlaying("B"));
  }
  // The faded clip was rewound when it stopped.
  EXPECT_FLOAT_EQ(anim->normalizedTime("A"), 0);
  // B started from where its time stood (0) and ran for the whole second since.
  EXPECT_NEAR(anim->normalizedTime("B"), 1.0f, 1e-5f);
}

TEST_F(AnimFixture, CrossFadeFromAPartialBlendReachesTheTargetsTogether) {
  anim->addClip(makeClip("A", 1, true));
  anim->addClip(makeClip("B", 1, true));
  anim->play("A");
  anim->crossFade("B", 1.0f);
  anim->advance(0.5f);  // A 0.5, B 0.5
  // The new fade starts from the weights reached so far and spreads the remaining 0.5 over its
  // full second. After half of it A stands at 0.75; a fixed rate of one per second would already
  // have brought it to 1.
  anim->crossFade("A", 1.0f);
  anim->advance(0.5f);
  EXPECT_NEAR(anim->weight("A"), 0.75f, 1e-5f);
  EXPECT_NEAR(anim->weight("B"), 0.25f, 1e-5f);
  anim->advance(0.5f);
  EXPECT_NEAR(anim->weight("A"), 1, 1e-5f);
  EXPECT_NEAR(anim->weight("B"), 0, 1e-5f);
  EXPECT_FALSE(anim->isPlaying("B"));
}

TEST_F(AnimFixture, CrossFadeWithoutTimeSwitchesAtOnceKeepingTheTime) {
  // A negative fade time is treated like zero.
  for (float t : {0.0f, -1.0f}) {
    AnimationPlayer* a = go->addComponent<AnimationPlayer>();
    a->addClip(makeClip("A", 1, true));
    a->addClip(makeClip("B", 2, true));
    a->play("A");
    a->setNormalizedTime("B", 0.25f);
    ASSERT_TRUE(a->crossFade("B", t));
    EXPECT_FLOAT_EQ(a->weight("B"), 1);
    EXPECT_FLOAT_EQ(a->weight("A"), 0);
    EXPECT_FALSE(a->isPlaying("A"));
    // Unlike play, crossFade does not rewind its target.
    EXPECT_FLOAT_EQ(a->normalizedTime("B"), 0.25f);
    a->advance(0.5f);
    // 0.25 of a length of 2 is 0.5 s; another 0.5 s makes 1 s, which is half the clip.
    EXPECT_FLOAT_EQ(a->normalizedTime("B"), 0.5f);
  }
}

TEST_F(AnimFixture, CrossFadeToAFinishedOnceClipStartsItAgain) {
  anim->addClip(makeClip("Ollie", 1, false));
  anim->addClip(makeClip("Push", 1, true));
  anim->play("Ollie");
  anim->advance(2);
  ASSERT_FALSE(anim->isPlaying("Ollie"));
  EXPECT_FLOAT_EQ(anim->normalizedTime("Ollie"), 1);
  anim->crossFade("Push", 0.2f);
  anim->advance(0.1f);
  // The finished clip still held full weight, and 0.1 of a 0.2 fade takes away half of it.
  EXPECT_NEAR(anim->weight("Ollie"), 0.5f, 1e-5f);  // a finished clip still fades out
  EXPECT_FALSE(anim->isPlaying("Ollie"));
  anim->crossFade("Ollie", 0.2f);
  // Ollie's time stood at its end. Without a rewind it would be finished again immediately, so
  // this is the exception to crossFade keeping the target's time.
  EXPECT_TRUE(anim->isPlaying("Ollie"));
  anim->advance(0.25f);
  EXPECT_NEAR(anim->normalizedTime("Ollie"), 0.25f, 1e-5f);
}

TEST_F(AnimFixture, SetNormalizedTimeWorksOnAnyClip) {
  anim->addClip(makeClip("Loop", 2, true));
  anim->addClip(makeClip("Once", 2, false));
  anim->setNormalizedTime("Loop", 1.5f);
  anim->setNormalizedTime("Once", 0.25f);
  // A looping clip keeps its whole passes in the normalized time, so 1.5 is not folded back to
  // 0.5.
  EXPECT_FLOAT_EQ(anim->normalizedTime("Loop"), 1.5f);
  EXPECT_FLOAT_EQ(anim->normalizedTime("Once"), 0.25f);
  EXPECT_FALSE(anim->isPlaying("Once"));
  anim->setNormalizedTime("Once", 3);  // a once clip cannot pass its end
  EXPECT_FLOAT_EQ(anim->normalizedTime("Once"), 1);
  anim->setNormalizedTime("Missing", 0.5f);  // ignored
  // Reading an unknown clip gives 0 instead of failing.
  EXPECT_FLOAT_EQ(anim->normalizedTime("Missing"), 0);
}

TEST_F(AnimFixture, EventsFireOncePerPassInOrder) {
  // A step fires what lies after the old time up to and including the new one, and the first step
  // also includes time 0. In the third case time goes from 0.5 to 2.5: b ends the first pass,
  // start, a and b make up the second, and start and a open the third. Looping clips carry an
  // event named x at their end, for which no handler is bound.
  struct Case {
    std::string what;
    bool loop;
    std::vector<float> steps;
    std::vector<std::string> expected;
  } cases[] = {
      {"first half", true, {0.5f}, {"start", "a"}},
      {"exactly on an event", true, {0.25f}, {"start", "a"}},
      {"one large step over several passes", true, {0.5f, 2.0f}, {"start", "a", "b", "start", "a", "b", "start", "a"}},
      {"small steps", true, {0.2f, 0.2f, 0.2f, 0.2f}, {"start", "a", "b"}},
      {"once clip fires its end and then stays silent", false, {0.9f, 0.5f, 5.0f}, {"start", "a", "b", "end"}},
  };
  for (const Case& c : cases) {
    AnimationPlayer* a = go->addComponent<AnimationPlayer>();
    std::vector<std::string> got;
    for (std::string n : {"start", "a", "b", "end"}) a->bind(n, [&got, n] { got.push_back(n); });
    // Given out of order on purpose.
    a->addClip(makeClip("Clip", 1, c.loop, {{0.75f, "b"}, {0.0f, "start"}, {0.25f, "a"}, {1.0f, c.loop ? "x" : "end"}}));
    a->play("Clip");
    for (float s : c.steps) a->advance(s);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST_F(AnimFixture, FadingOutClipsAreSilentAndFadingInClipsFire) {
  listen({"outEvent", "inEvent"});
  anim->addClip(makeClip("Out", 1, true, {{0.5f, "outEvent"}}));
  anim->addClip(makeClip("In", 1, true, {{0.25f, "inEvent"}}));
  anim->play("Out");
  anim->advance(0.4f);
  // Silence begins with the fade, not when the weight runs out: after the next step Out still has
  // 0.4 of the weight, yet its event must not fire.
  anim->crossFade("In", 0.5f);
  anim->advance(0.3f);  // Out passes 0.5 while fading out; In passes 0.25 while fading in
  EXPECT_EQ(fired, std::vector<std::string>{"inEvent"});
}

TEST_F(AnimFixture, HandlersMayChangeClipsDuringTheirEvent) {
  anim->addClip(makeClip("Jump", 1, false, {{0.5f, "land"}}));
  anim->addClip(makeClip("Ride", 1, true));
  int lands = 0;
  // The handler runs from inside advance. It stops the clip being advanced and then replaces the
  // clip whose event list is being walked, so advance must not rely on either staying as it was.
  anim->bind("land", [&] {
    ++lands;
    anim->play("Ride");
    anim->addClip(makeClip("Jump", 2, false));  // replaced while its event runs
  });
  anim->play("Jump");
  anim->advance(0.75f);
  EXPECT_EQ(lands, 1);
  // What the handler started has to survive the rest of the same advance call.
  EXPECT_TRUE(anim->isPlaying("Ride"));
  EXPECT_FALSE(anim->isPlaying("Jump"));
}

TEST_F(AnimFixture, PosesBonesFoundBelowThePlayerAndInterpolatesKeys) {
  GameObject* hips = GameObject::create("Hips", &go->transform());
  // Arm sits two levels below the player, so the search for bones has to go deeper than direct
  // children.
  GameObject* arm = GameObject::create("Arm", &hips->transform());
  auto c = makeClip("Wave", 1, true);
  Channel ch;
  ch.bone = "Arm";
  Keyframe k0, k1;
  k0.time = 0;
  k0.rotation = yaw(0);
  k0.position = Vec3{0, 0, 0};
  k0.hasPosition = true;
  k1.time = 1;
  k1.rotation = yaw(90);
  k1.position = Vec3{0, 2, 0};
  k1.hasPosition = true;
  ch.keys = {k0, k1};
  c->channels.push_back(ch);
  anim->addClip(c);
  anim->play("Wave");
  anim->advance(0.5f);
  // Halfway between the keys the yaw is half of 90 and the height half of 2.
  EXPECT_NEAR(yawOf(arm->transform().localRotation()), 45, 1e-3f);
  EXPECT_NEAR(arm->transform().localPosition().y, 1, 1e-5f);
  // The total is 1.25 s, so one pass is dropped and a quarter of 90 is 22.5.
  anim->advance(0.75f);  // looping: local time 0.25
  EXPECT_NEAR(yawOf(arm->transform().localRotation()), 22.5f, 1e-3f);
  EXPECT_EQ(anim->boneFor("Arm"), &arm->transform());
  EXPECT_EQ(anim->boneFor("Nobody"), nullptr);
}

TEST_F(AnimFixture, BlendsByWeightAndFillsWithTheRestPose) {
  GameObject* arm = GameObject::create("Arm", &go->transform());
  // Set before any clip drives the arm; afterwards the local rotation holds the animated pose and
  // the 30 could not be recovered from it.
  arm->transform().setLocalRotation(yaw(30));  // rest pose
  auto a = makeClip("A", 1, true);
  holdYaw(*a, "Arm", 90);
  auto b = makeClip("B", 1, true);
  holdYaw(*b, "Arm", 0);
  auto none = makeClip("None", 1, true);  // does not drive the arm
  anim->addClip(a);
  anim->addClip(b);
  anim->addClip(none);

  anim->play("A");
  anim->advance(0.1f);
  EXPECT_NEAR(yawOf(arm->transform().localRotation()), 90, 1e-3f);
  anim->crossFade("B", 1);
  anim->advance(0.5f);
  // Both clips hold a constant yaw, so the time within them does not matter: 0.5 * 90 + 0.5 * 0 =
  // 45.
  EXPECT_NEAR(yawOf(arm->transform().localRotation()), 45, 1e-3f);

  anim->play("A");
  anim->advance(0.1f);
  anim->crossFade("None", 1);
  anim->advance(0.5f);  // half A (90), half rest (30)
  // None has no channel for the arm, so its half of the weight goes to the rest pose: 45 + 15 =
  // 60. Spreading A's share over the whole would leave the arm at 90.
  EXPECT_NEAR(yawOf(arm->transform().localRotation()), 60, 1e-3f);
  anim->advance(0.6f);
  // The fade is over and no playing clip drives the arm, so it must return to rest rather than
  // stay where A left it.
  EXPECT_NEAR(yawOf(arm->transform().localRotation()), 30, 1e-3f);
}

TEST_F(AnimFixture, FindsANewBoneAfterTheRigIsRebuilt) {
  GameObject* arm = GameObject::create("Arm", &go->transform());
  auto a = makeClip("A", 1, true);
  holdYaw(*a, "Arm", 90);
  anim->addClip(a);
  anim->play("A");
  anim->advance(0.1f);
  EXPECT_NEAR(yawOf(arm->transform().localRotation()), 90, 1e-3f);
  GameObject::destroy(arm);
  // Destruction is deferred until this call. The player has already posed the old arm, so it must
  // notice that the bone is gone and look up the name again.
  world.flushDestroyed();
  GameObject* arm2 = GameObject::create("Arm", &go->transform());
  anim->advance(0.1f);
  EXPECT_NEAR(yawOf(arm2->transform().localRotation()), 90, 1e-3f);
}

TEST_F(AnimFixture, TheWorldAdvancesEnabledPlayersAfterUpdate) {
  installStandardSystems(world);
  anim->addClip(makeClip("A", 10, true));
  anim->play("A");
  // advance is not called in this test; time has to reach the player through the world's frame.
  world.frame(0.5f);
  EXPECT_NEAR(anim->state("A")->time, 0.5f, 1e-5f);
  anim->setEnabled(false);
  world.frame(0.5f);
  // A disabled player keeps its time, neither advancing nor rewinding.
  EXPECT_NEAR(anim->state("A")->time, 0.5f, 1e-5f);
}

}  // namespace

namespace {

// Only the clips in play are walked each frame; a stopped clip whose time was moved must
// still be rewound by the next play or cross-fade, as every stopped clip is.
TEST_F(AnimFixture, AStoppedClipWithAMovedTimeIsRewoundByTheNextPlay) {
  anim->addClip(makeClip("A", 1, true));
  anim->addClip(makeClip("B", 2, false));
  anim->addClip(makeClip("C", 1, true));
  anim->play("A");
  anim->advance(0.25f);
  anim->setNormalizedTime("B", 0.5f);
  EXPECT_FLOAT_EQ(anim->normalizedTime("B"), 0.5f);
  EXPECT_FALSE(anim->isPlaying("B"));
  anim->play("C");
  // B has not been played at all, so rewinding just the clips that were running would miss it.
  EXPECT_FLOAT_EQ(anim->normalizedTime("B"), 0);
  EXPECT_FLOAT_EQ(anim->normalizedTime("A"), 0);
  anim->setNormalizedTime("B", 0.5f);
  // A fade of zero length switches at once and must rewind the other clips just as play does.
  anim->crossFade("A", 0);
  EXPECT_FLOAT_EQ(anim->normalizedTime("B"), 0);
  anim->setNormalizedTime("B", 0.5f);
  anim->stop();
  EXPECT_FLOAT_EQ(anim->normalizedTime("B"), 0);
  EXPECT_FALSE(anim->isPlaying());
}

// The pose between two keys is exactly glm's slerp of them (the game's recorded rides
// depend on every bit), on the short way round, the long way and for nearly equal keys.
TEST_F(AnimFixture, PosesBetweenKeysAreExactlyTheSlerpOfTheKeys) {
  GameObject* arm = GameObject::create("Arm", &go->transform());
  struct Case {
    const char* name;
    Quat from, to;
  };
  // The cases take different branches of slerp. A negative dot product makes it flip one
  // quaternion to follow the shorter arc, and for nearly equal keys it blends linearly, since
  // dividing by the sine of a tiny angle would lose all precision.
  const Case cases[] = {
      {"short way", angleAxis(10, kUp), angleAxis(80, kUp) * angleAxis(20, kRight)},
      {"long way", angleAxis(0, kUp), -angleAxis(120, kUp)},
      {"nearly equal", angleAxis(30, kUp), angleAxis(30.0001f, kUp)},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    auto c = makeClip(cs.name, 1, true);
    Channel ch;
    ch.bone = "Arm";
    Keyframe k0, k1;
    k0.rotation = cs.from;
    k1.time = 1;
    k1.rotation = cs.to;
    ch.keys = {k0, k1};
    c->channels.push_back(ch);
    anim->addClip(c);
    anim->play(cs.name);
    for (float f : {0.25f, 0.5f, 0.75f}) {
      anim->setNormalizedTime(cs.name, f);
      // sample poses the bones for the time just set without moving the clock.
      anim->sample();
      // Normalising a quaternion that is already of unit length can still change its last bit, so
      // the number of normalize calls is part of the expected value.
      Quat want = glm::normalize(glm::normalize(glm::normalize(glm::slerp(cs.from, cs.to, f))));
      Quat got = arm->transform().localRotation();
      EXPECT_EQ(got.w, want.w) << f;
      EXPECT_EQ(got.x, want.x) << f;
      EXPECT_EQ(got.y, want.y) << f;
      EXPECT_EQ(got.z, want.z) << f;
    }
  }
}

// The key pair is found from the one used last time when it still fits: poses after any
// walk through the clip (forward steps, jumps back, exact key times, wrapping, keys that
// share a time) must be the very bits a fresh player finds for the same time.
TEST_F(AnimFixture, PosesDoNotDependOnTheTimesSampledBefore) {
  auto c = makeClip("Walk", 2, false);
  Channel ch;
  ch.bone = "Arm";
  // Two keys share 0.3, which leaves a pair of zero length between them: the interpolation factor
  // must not be computed by dividing by that gap.
  const float times[] = {0, 0.3f, 0.3f, 0.9f, 1.4f, 2};
  for (size_t i = 0; i < std::size(times); ++i) {
    Keyframe k;
    k.time = times[i];
    // Turning about two axes by amounts that differ from key to key makes a wrongly chosen pair
    // show up in the pose.
    k.rotation = angleAxis(37.f * float(i), kUp) * angleAxis(11.f * float(i * i), kRight);
    k.position = Vec3{float(i), 0.5f * float(i), -float(i)};
    // Every second key has a position, so neighbouring keys differ in whether they carry one.
    k.hasPosition = i % 2 == 0;
    ch.keys.push_back(k);
  }
  c->channels.push_back(ch);
  GameObject* arm = GameObject::create("Arm", &go->transform());
  anim->addClip(c);
  anim->play("Walk");
  // Times in seconds, halved below because the clip lasts 2 s. 2.5 and -1 lie outside the clip on
  // purpose.
  const float walk[] = {0, 0.1f, 0.2f, 0.3f, 0.31f, 0.9f, 1.0f, 0.05f, 1.9f, 2, 2.5f, 0.3f, -1, 1.4f, 0.6f, 0.7f};
  for (float t : walk) {
    SCOPED_TRACE(t);
    anim->setNormalizedTime("Walk", t / 2);
    anim->sample();
    GameObject* other = GameObject::create("Other");
    GameObject* otherArm = GameObject::create("Arm", &other->transform());
    // A new player has no earlier key pair to start from, so it gives the reference pose. Its arm
    // hangs below a separate object, which keeps the two rigs from finding each other's bone.
    auto* fresh = other->addComponent<AnimationPlayer>();
    fresh->addClip(c);
    fresh->play("Walk");
    fresh->setNormalizedTime("Walk", t / 2);
    fresh->sample();
    Quat got = arm->transform().localRotation(), want = otherArm->transform().localRotation();
    Vec3 gp = arm->transform().localPosition(), wp = otherArm->transform().localPosition();
    // Comparing bytes is stricter than ==, which treats 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    EXPECT_EQ(std::memcmp(&gp, &wp, sizeof gp), 0);
  }
}

}  // namespace
