/*
 * Drives input state and audio sources by hand and checks what they report. Input follows a fixed
 * order: beginFrame opens a frame, setters feed it, and queries then read held state and edges. A
 * source's clock is moved by advance or by whole world frames, and one test plugs in a backend
 * that counts the calls it gets. Input and Audio keep global state, so both fixtures put it back
 * before and after a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/world.h"

using namespace eng;

namespace {

struct InputFixture : ::testing::Test {
  void SetUp() override { Input::reset(); }
  void TearDown() override { Input::reset(); }
};

TEST_F(InputFixture, EdgesComeFromHeldChangesBetweenFrames) {
  // Each row: what the feeder sets during one frame, and what the frame then reads.
  struct Frame {
    // Values set one after another within a frame. The rows build on each other, because held
    // state carries over from the row before.
    std::vector<bool> sets;
    // Down records any change from released to held during the frame, and up the reverse. The last
    // row goes held, released, held: both edges show and it ends held.
    bool held, down, up;
  } frames[] = {
      {{}, false, false, false},
      {{true}, true, true, false},
      {{true}, true, false, false},        // still held: no new edge
      {{}, true, false, false},            // nothing set: held stays
      {{false}, false, false, true},
      {{false}, false, false, false},
      {{true, false}, false, true, true},  // a tap inside one frame shows both edges
      {{true, false, true}, true, true, true},
  };
  int i = 0;
  for (const Frame& f : frames) {
    Input::beginFrame();
    for (bool h : f.sets) {
      // Button, key and pointer get the same values, since all three must follow the same edge
      // rules.
      Input::setButton("Jump", h);
      Input::setKey("F", h);
      Input::setPointer(Vec2{10, 20}, h);
    }
    EXPECT_EQ(Input::button("Jump"), f.held) << "frame " << i;
    EXPECT_EQ(Input::buttonDown("Jump"), f.down) << "frame " << i;
    EXPECT_EQ(Input::buttonUp("Jump"), f.up) << "frame " << i;
    EXPECT_EQ(Input::key("F"), f.held) << "frame " << i;
    EXPECT_EQ(Input::keyDown("F"), f.down) << "frame " << i;
    EXPECT_EQ(Input::keyUp("F"), f.up) << "frame " << i;
    EXPECT_EQ(Input::pointerHeld(), f.held) << "frame " << i;
    EXPECT_EQ(Input::pointerDown(), f.down) << "frame " << i;
    EXPECT_EQ(Input::pointerUp(), f.up) << "frame " << i;
    ++i;
  }
  // Keys and buttons are apart by name.
  EXPECT_FALSE(Input::key("G"));
  EXPECT_FALSE(Input::button("Fire"));
}

TEST_F(InputFixture, AxesClampAndUnknownOnesReadZero) {
  struct Case {
    // Finite values are clamped to -1 .. 1, but NaN and infinity read as 0, so INFINITY does not
    // become 1.
    float set, read;
  } cases[] = {{0.5f, 0.5f}, {-0.25f, -0.25f}, {3, 1}, {-7, -1}, {NAN, 0}, {INFINITY, 0}};
  for (const Case& c : cases) {
    Input::setAxis("Horizontal", c.set);
    EXPECT_FLOAT_EQ(Input::axis("Horizontal"), c.read) << c.set;
  }
  EXPECT_FLOAT_EQ(Input::axis("VerticalOllie"), 0);
  Input::beginFrame();
  EXPECT_FLOAT_EQ(Input::axis("Horizontal"), 0);  // the last value set stays
}

TEST_F(InputFixture, ScrollAddsUpWithinAFrameAndPointerStateStays) {
  Input::addScroll(1);
  Input::addScroll(0.5f);
  EXPECT_FLOAT_EQ(Input::scrollDelta(), 1.5f);
  Input::setPointer(Vec2{100, 200}, true);
  Input::setPointerOverUI(true);
  std::vector<Input::Touch> t(2);
  t[1].id = 7;
  t[1].phase = Input::Touch::Moved;
  Input::setTouches(t);
  // A new frame clears the scroll, which is an amount per frame. Position, hold, the UI flag and
  // touches are states and last until they are set again or reset.
  Input::beginFrame();
  EXPECT_FLOAT_EQ(Input::scrollDelta(), 0);
  EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 200}));
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_TRUE(Input::pointerOverUI());
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touches()[1].id, 7);
  Input::reset();
  EXPECT_FALSE(Input::pointerHeld());
  EXPECT_EQ(Input::touchCount(), 0);
}

// --- audio ---

class RecordingBackend : public AudioBackend {
 public:
  int syncs = 0, forgets = 0;
  std::vector<bool> pauses;
  // Minus one stands for a device that knows no position; the source then keeps its own clock.
  float position = -1;
  void sync(AudioSource&) override { ++syncs; }
  void forget(AudioSource&) override { ++forgets; }
  void setPaused(bool p) override { pauses.push_back(p); }
  float playPosition(const AudioSource&) override { return position; }
};

struct AudioFixture : ::testing::Test {
  World world;
  AudioSource* src = nullptr;
  void SetUp() override {
    Audio::setBackend(nullptr);
    Audio::setPaused(false);
    auto clip = std::make_shared<AudioClip>();
    clip->name = "roll";
    // 200 samples / 100 per second gives the 2 second length that the end-of-clip cases count on.
    clip->sampleRate = 100;
    clip->samples.assign(200, 0.f);  // two seconds
    Audio::registerClip(clip);
    src = GameObject::create("Speaker")->addComponent<AudioSource>();
    // The clip is found by its registered name; an unknown name leaves play without effect.
    src->setClip("roll");
  }
  void TearDown() override {
    // Runs before the World member is destroyed, so no source that goes down with it still refers
    // to a backend local to a test.
    Audio::setBackend(nullptr);
    Audio::setPaused(false);
  }
};

TEST_F(AudioFixture, TimeAdvancesByPitchAndStopsOrWrapsAtTheEnd) {
  struct Case {
    bool loop;
    float pitch;
    std::vector<float> steps;
    // Time grows by step * pitch. Looping at pitch 1, 1.5 + 1.0 = 2.5 wraps to 0.5; at pitch 3,
    // one second gives 3 and wraps to 1.
    float time;
    bool playing;
  } cases[] = {
      {false, 1, {0.5f}, 0.5f, true},
      {false, 2, {0.5f}, 1.0f, true},
      {false, 0.5f, {1, 1}, 1.0f, true},
      {false, 1, {1.5f, 1.0f}, 2.0f, false},  // a once clip stops at its length
      {true, 1, {1.5f, 1.0f}, 0.5f, true},    // a looping one wraps
      {true, 3, {1.0f}, 1.0f, true},
  };
  for (const Case& c : cases) {
    src->loop = c.loop;
    src->setPitch(c.pitch);
    src->play();
    for (float s : c.steps) src->advance(s);
    EXPECT_NEAR(src->time(), c.time, 1e-5f) << "loop " << c.loop << " pitch " << c.pitch;
    EXPECT_EQ(src->isPlaying(), c.playing) << "loop " << c.loop << " pitch " << c.pitch;
    // Stopping rewinds to 0. Without it a stopped source would begin the next case wherever its
    // clock stood.
    src->stop();
  }
}

TEST_F(AudioFixture, PlayStopAndSetTime) {
  EXPECT_FALSE(src->isPlaying());
  src->setTime(0.75f);
  src->play();  // a stopped source starts where it was set
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.75f);
  src->advance(0.25f);
  src->play();  // a playing one restarts
  EXPECT_FLOAT_EQ(src->time(), 0);
  src->advance(0.5f);
  src->stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0);
  src->advance(1);
  EXPECT_FLOAT_EQ(src->time(), 0);  // stopped: the clock stands
  src->setTime(99);
  EXPECT_FLOAT_EQ(src->time(), 2);  // clamped to the clip

  // An ended once clip plays again from the start.
  src->play();
  src->advance(5);
  ASSERT_FALSE(src->isPlaying());
  src->play();
  EXPECT_FLOAT_EQ(src->time(), 0);
  EXPECT_TRUE(src->isPlaying());

  // Without a clip nothing plays.
  src->setClip("no-such-sound");
  src->play();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioFixture, GlobalPauseFreezesEveryClock) {
  installStandardSystems(world);
  src->play();
  world.frame(0.25f);
  EXPECT_NEAR(src->time(), 0.25f, 1e-5f);
  Audio::setPaused(true);
  world.frame(0.25f);
  // Calling advance directly shows that the pause is honoured inside it, not merely by the frame
  // loop.
  src->advance(0.5f);
  EXPECT_NEAR(src->time(), 0.25f, 1e-5f);
  // Paused is not stopped: the source still counts as playing and goes on without another play.
  EXPECT_TRUE(src->isPlaying());
  Audio::setPaused(false);
  world.frame(0.25f);
  EXPECT_NEAR(src->time(), 0.5f, 1e-5f);
}

TEST_F(AudioFixture, OneShotsAreRecordedAndTheBackendHearsEveryChange) {
  RecordingBackend be;
  Audio::setBackend(&be);
  src->playOneShot("roll", 0.5f);
  src->playOneShot("unknown-shot", 2.0f);  // recorded, logged once
  ASSERT_EQ(src->shots.size(), 2u);
  EXPECT_EQ(src->shots[0].clip, "roll");
  EXPECT_FLOAT_EQ(src->shots[0].volume, 0.5f);
  EXPECT_EQ(src->shots[1].clip, "unknown-shot");
  EXPECT_EQ(src->shotsStarted, 2u);
  // Both shots reach the backend, even the one whose clip is unknown.
  EXPECT_EQ(be.syncs, 2);

  src->play();
  src->setVolume(3);
  EXPECT_FLOAT_EQ(src->volume, 1);
  src->setPitch(1.5f);
  src->setTime(0.2f);
  src->stop();
  // The 2 shots plus play, setVolume, setPitch, setTime and stop make 7.
  EXPECT_EQ(be.syncs, 7);

  Audio::setPaused(true);
  Audio::setPaused(true);  // no change, no call
  Audio::setPaused(false);
  EXPECT_EQ(be.pauses, (std::vector<bool>{true, false}));

  // The device's position wins while it knows one.
  src->play();
  be.position = 1.25f;
  EXPECT_FLOAT_EQ(src->time(), 1.25f);

  // Many shots: the record stays short, the count goes on.
  for (int i = 0; i < 100; ++i) src->playOneShot("roll", 1);
  EXPECT_EQ(src->shots.size(), AudioSource::kMaxShots);
  // 2 earlier shots + 100 = 102. Use this count, not the size of shots, to notice new ones,
  // because the list is capped at kMaxShots.
  EXPECT_EQ(src->shotsStarted, 102u);

  // Removal has to reach the backend while it still exists, so that a device can let go of the
  // source.
  src->gameObject()->removeComponent(src);
  EXPECT_EQ(be.forgets, 1);
}

}  // namespace
