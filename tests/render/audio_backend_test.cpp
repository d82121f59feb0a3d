// The OpenAL backend against OpenAL Soft's null output (no sound card needed): the engine's
// audio sources drive real OpenAL voices for play, position, pause, stop and one-shots.
#ifdef JIB_HAVE_RENDER
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/desktop_audio.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/world.h"

namespace {

std::shared_ptr<eng::AudioClip> tone(const std::string& name, float seconds) {
  auto c = std::make_shared<eng::AudioClip>();
  c->name = name;
  c->sampleRate = 22050;
  c->samples.resize(size_t(seconds * 22050));
  for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.3f * std::sin(float(i) * 0.06f);
  return c;
}

void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class OpenAl : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::setEcho(false);
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (!al.open()) GTEST_SKIP() << "OpenAL Soft has no null output here";
    eng::Audio::registerClip(tone("test_tone", 3));
    eng::Audio::registerClip(tone("test_click", 0.2f));
    eng::Audio::setBackend(&al);
    src = eng::GameObject::create("speaker")->addComponent<eng::AudioSource>();
    src->setClip("test_tone");
  }
  void TearDown() override {
    eng::Audio::setPaused(false);
    eng::Audio::setBackend(nullptr);
    al.close();
  }
  eng::World world;
  app::OpenAlBackend al;
  eng::AudioSource* src = nullptr;
};

TEST_F(OpenAl, PlayingSourceAdvancesOnTheDeviceAndStops) {
  EXPECT_LT(al.playPosition(*src), 0) << "nothing plays before play()";
  src->play();
  ASSERT_TRUE(src->isPlaying());
  wait(250);
  float t = al.playPosition(*src);
  EXPECT_GT(t, 0.05f);
  EXPECT_LT(t, 1.5f);
  src->stop();
  EXPECT_LT(al.playPosition(*src), 0);
}

TEST_F(OpenAl, SetTimeMovesThePlayPosition) {
  src->play();
  src->setTime(2.0f);
  float t = al.playPosition(*src);
  EXPECT_GT(t, 1.9f);
  EXPECT_LT(t, 2.6f);
}

TEST_F(OpenAl, GlobalPauseHoldsThePositionAndResumes) {
  src->play();
  wait(150);
  eng::Audio::setPaused(true);
  float a = al.playPosition(*src);
  wait(200);
  float b = al.playPosition(*src);
  EXPECT_NEAR(a, b, 0.02f) << "a paused voice must not move";
  eng::Audio::setPaused(false);
  wait(200);
  EXPECT_GT(al.playPosition(*src), b + 0.05f);
}

TEST_F(OpenAl, OneShotsAndDestroyedSourcesAreSafe) {
  for (int i = 0; i < 40; ++i) src->playOneShot("test_click", 0.5f);  // more than the voice pool
  src->playOneShot("no_such_clip", 1);  // logged by the engine, ignored here
  src->setPitch(0);                     // a zero pitch is not an OpenAL value: clamped
  src->play();
  EXPECT_GE(al.playPosition(*src), 0);
  eng::GameObject::destroy(src->gameObject());
  world.flushDestroyed();  // the backend forgets the source; nothing dangles
  SUCCEED();
}

}  // namespace
#endif  // JIB_HAVE_RENDER
