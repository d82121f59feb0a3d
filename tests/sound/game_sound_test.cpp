// GameSound on the scene object "Attach": effect keys, volumes and pitch, the rolling
// sound by speed, the sound switch and the three pieces of music, read from the null
// audio device.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/DB.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/world.h"
#include "sound/AudioManager.h"
#include "sound/GameSound.h"
#include "tests/support/ScratchData.h"

namespace {

// Gives each test its own data folder, preference store, DB and world, with one GameSound on
// "Attach". The defaults are sound on and the MYPARK mode, so a test that needs a battle or
// silence changes the DB itself.
class GameSoundTest : public ::testing::Test {
 protected:
  std::string dir;
  std::unique_ptr<eng::World> world;
  GameSound* gs = nullptr;

  void SetUp() override {
    dir = testsupport::uniqueScratchDir("jib-sound-");
    eng::Files::setDataDir(dir);
    eng::Log::setEcho(false);
    // A fixed seed makes draws from eng::Random repeat from run to run.
    eng::Random::seed(3);
    eng::Prefs::open();
    DB::resetInstance();
    world = testsupport::standardWorld();
    DB::instance().IsSound = true;
    DB::instance().gameMode = DB::GameMode::MYPARK;
    eng::GameObject* attach = eng::GameObject::create("Attach");
    gs = attach->addComponent<GameSound>();
  }
  void TearDown() override {
    // The world goes first, so its components end while the DB and the store still exist. The
    // folder is deleted last, once the store in it is closed.
    world.reset();
    DB::resetInstance();
    eng::Prefs::close();
    eng::Files::setDataDir("");
    std::filesystem::remove_all(dir);
  }
  void frames(int n) {
    // One frame is 1/60 s, so frames(60) is one second of play.
    for (int i = 0; i < n; ++i) world->frame(1 / 60.f);
  }
};

}  // namespace

TEST_F(GameSoundTest, PutPlaysTheClipOfEachKeyOnce) {
  struct K {
    const char* key;
    const char* clip;
  };
  const K keys[] = {
      {"ollie", "ollie"},     {"randing", "randing"},   {"rand", "rand"},     {"randingForward", "randingForward"},
      {"brake", "brake"},     {"rail", "rail"},         {"railto", "railto"}, {"slide", "slide"},
      {"noslide", "noslide"}, {"fallover", "fallover"}, {"edge", "edge"},     {"run", "run"},
      {"seChi", "seChi"},     {"seShu", "seShu"},       {"seCoin", "seCoin"}};
  ASSERT_NE(gs->audioSe, nullptr);
  for (const K& k : keys) {
    // A wrong pitch is set before each put, so the check for 1 below proves that put resets it.
    // Without the reset, an effect played after a grind would keep the grind's pitch.
    gs->audioSe->setPitch(0.5f);
    gs->put(k.key, 0.7f);
    EXPECT_EQ(gs->audioSe->clipName(), k.clip) << k.key;
    ASSERT_NE(gs->audioSe->clip(), nullptr) << k.key << " has a real clip";
    EXPECT_TRUE(gs->audioSe->isPlaying()) << k.key;
    EXPECT_FALSE(gs->audioSe->loop) << k.key;
    EXPECT_FLOAT_EQ(gs->audioSe->volume, 0.7f) << k.key;
    EXPECT_FLOAT_EQ(gs->audioSe->pitch, 1.f) << k.key;
  }
  // Played once: it ends by itself.
  gs->put("ollie", 0.5f);
  // One second is longer than the clip, and loop is off, so the source stops without a call.
  frames(60);
  EXPECT_FALSE(gs->audioSe->isPlaying());
}

TEST_F(GameSoundTest, UnknownKeyStopsTheEffectAndPlaysNothing) {
  gs->put("rail", 1);
  ASSERT_TRUE(gs->audioSe->isPlaying());
  // The key has no clip, yet the call still has two effects: the playing "rail" stops and the
  // volume becomes 0.4.
  gs->put("nothing", 0.4f);
  EXPECT_FALSE(gs->audioSe->isPlaying());
  EXPECT_FLOAT_EQ(gs->audioSe->volume, 0.4f);
}

// Starts an effect, the rolling sound and the waiting music with the switch on, then shows which
// calls still act once it is off.
TEST_F(GameSoundTest, SoundSwitchOffSilencesEverythingButEndWait) {
  gs->put("rail", 1);
  gs->switchRide(true, 10);
  gs->StartWait();
  ASSERT_TRUE(gs->audioSe->isPlaying());
  DB::instance().IsSound = false;
  gs->put("ollie", 0.5f);
  EXPECT_EQ(gs->audioSe->clipName(), "rail") << "a playing effect is not stopped";
  EXPECT_TRUE(gs->audioSe->isPlaying());
  EXPECT_FLOAT_EQ(gs->audioSe->volume, 1.f);
  // With the switch off even stop is ignored, as is switchRide(false, 0), so both sources go on
  // playing.
  gs->stop();
  gs->switchRide(false, 0);
  gs->switchGrind(10);
  gs->pushAdjust(1);
  EXPECT_TRUE(gs->audioSe->isPlaying());
  EXPECT_TRUE(gs->audioSeRide->isPlaying());
  // An unchanged 1 shows that neither later call got through: with sound on, switchGrind(10) would
  // set 0.8.
  EXPECT_FLOAT_EQ(gs->audioSe->volume, 1.f);
  gs->StartBattle();
  EXPECT_FALSE(gs->audioBgmBattle->isPlaying());
  // EndWait does not look at the switch, so waiting music started earlier can still be ended after
  // the sound is turned off.
  gs->EndWait();
  EXPECT_FALSE(gs->audioBgmWait->isPlaying());
}

TEST_F(GameSoundTest, RollingSoundFollowsSpeedAndRestartsWhenItEnds) {
  // The expected volumes are 0.03 times the speed: 20 gives 0.6, 26 gives 0.78 and 5 gives 0.15.
  gs->switchRide(true, 20);
  EXPECT_EQ(gs->audioSeRide->clipName(), "ride");
  EXPECT_TRUE(gs->audioSeRide->isPlaying());
  EXPECT_NEAR(gs->audioSeRide->volume, 0.6f, 1e-5f);
  gs->switchRide(true, 20 * 1.3f);  // turning at the same speed
  EXPECT_NEAR(gs->audioSeRide->volume, 0.78f, 1e-5f);
  // Still playing: not restarted.
  frames(30);
  float t = gs->audioSeRide->time();
  EXPECT_GT(t, 0.4f);
  // Callers may repeat this while rolling: a playing clip keeps its position and only a finished
  // one starts again. A restart on each call would never get past the clip's beginning.
  gs->switchRide(true, 20);
  EXPECT_FLOAT_EQ(gs->audioSeRide->time(), t);
  // It plays once and starts again when asked after it ended.
  frames(int(gs->audioSeRide->clip()->length() * 60) + 5);
  EXPECT_FALSE(gs->audioSeRide->isPlaying());
  gs->switchRide(true, 5);
  EXPECT_TRUE(gs->audioSeRide->isPlaying());
  EXPECT_NEAR(gs->audioSeRide->volume, 0.15f, 1e-5f);
  // False stops the sound at once, whatever speed is passed with it.
  gs->switchRide(false, 5);
  EXPECT_FALSE(gs->audioSeRide->isPlaying());
}

TEST_F(GameSoundTest, GrindAndPushAdjustTheEffect) {
  gs->put("rail", 1);
  // Grinding changes the effect that put already started and leaves the clip alone. From speed 10
  // to 2 the volume halves, from 0.8 to 0.4, while the pitch drops by only 0.02.
  gs->switchGrind(10);
  EXPECT_NEAR(gs->audioSe->volume, 0.8f, 1e-5f);
  EXPECT_NEAR(gs->audioSe->pitch, 0.94f, 1e-5f);
  gs->switchGrind(2);
  EXPECT_NEAR(gs->audioSe->volume, 0.4f, 1e-5f);
  EXPECT_NEAR(gs->audioSe->pitch, 0.92f, 1e-5f);
  EXPECT_TRUE(gs->audioSe->isPlaying()) << "the grind sound goes on";

  // Pushing shares the effect source, so it replaces the rail clip. The argument picks both clip
  // and volume: 5 gives "push" at 0.1, 3 gives "pushInit" at 0.3.
  gs->pushAdjust(5);
  EXPECT_EQ(gs->audioSe->clipName(), "push");
  EXPECT_NEAR(gs->audioSe->volume, 0.1f, 1e-5f);
  EXPECT_TRUE(gs->audioSe->isPlaying());
  gs->pushAdjust(3);
  EXPECT_EQ(gs->audioSe->clipName(), "pushInit");
  EXPECT_NEAR(gs->audioSe->volume, 0.3f, 1e-5f);
}

TEST_F(GameSoundTest, StopSilencesEffectAndRolling) {
  gs->put("brake", 0.7f);
  gs->switchRide(true, 10);
  // Effect and rolling sound have separate sources, and one stop has to reach both.
  gs->stop();
  EXPECT_FALSE(gs->audioSe->isPlaying());
  EXPECT_FALSE(gs->audioSeRide->isPlaying());
}

TEST_F(GameSoundTest, LobbyMusicStartsSilentSomewhereAndFadesInOnlyInBattle) {
  // The start position varies between calls, so the 5 to 100 s range is checked over twenty starts
  // instead of one lucky one.
  for (int i = 0; i < 20; ++i) {
    gs->StartWait();
    float t = gs->audioBgmWait->time();
    EXPECT_GE(t, 5.f);
    EXPECT_LE(t, 100.f);
  }
  EXPECT_TRUE(gs->audioBgmWait->isPlaying());
  EXPECT_TRUE(gs->audioBgmWait->loop);
  EXPECT_FLOAT_EQ(gs->audioBgmWait->volume, 0.f);
  frames(50);
  EXPECT_FLOAT_EQ(gs->audioBgmWait->volume, 0.f) << "no fade outside battle";

  // The fade adds about 0.002 a frame: 50 frames give 0.1. After 110 frames it would be 0.22, but
  // it is held at 0.2.
  DB::instance().gameMode = DB::GameMode::BATTLE;
  frames(50);
  EXPECT_NEAR(gs->audioBgmWait->volume, 0.1f, 0.003f);
  frames(60);
  EXPECT_NEAR(gs->audioBgmWait->volume, 0.2f, 0.003f);
  frames(30);
  // The margin leaves room for one last step of 0.002 past the limit.
  EXPECT_LT(gs->audioBgmWait->volume, 0.2021f) << "stops at 0.2";
  gs->EndWait();
  EXPECT_FALSE(gs->audioBgmWait->isPlaying());
}

TEST_F(GameSoundTest, TheParkPlaysTheGachaLoopWhileTheSoundIsOn) {
  // No call starts this music; the frame update does it from the game mode and the sound switch.
  frames(2);
  EXPECT_TRUE(gs->audioBgmGacha->isPlaying());
  EXPECT_EQ(gs->audioBgmGacha->clipName(), "bgmGacha");
  EXPECT_FLOAT_EQ(gs->audioBgmGacha->volume, gs->parkMusicVolume);
  // A position already past 15 s is sent back to the beginning by the next frame.
  gs->audioBgmGacha->setTime(15.5f);
  frames(1);
  EXPECT_LT(gs->audioBgmGacha->time(), 1.f) << "loops its first 15 s";
  DB::instance().IsSound = false;
  frames(1);
  EXPECT_FALSE(gs->audioBgmGacha->isPlaying());
  DB::instance().IsSound = true;
  frames(1);
  EXPECT_TRUE(gs->audioBgmGacha->isPlaying());
  // Not in a battle.
  gs->audioBgmGacha->stop();
  DB::instance().gameMode = DB::GameMode::BATTLE;
  // In a battle the update leaves the stopped loop alone; in the own park one frame would have
  // started it again.
  frames(3);
  EXPECT_FALSE(gs->audioBgmGacha->isPlaying());
}

TEST_F(GameSoundTest, BattleMusicStartsAtOnePointOneSeconds) {
  gs->StartBattle();
  EXPECT_EQ(gs->audioBgmBattle->clipName(), "bgmBattle");
  EXPECT_TRUE(gs->audioBgmBattle->isPlaying());
  // Read before any frame runs, so this is the start offset itself.
  EXPECT_NEAR(gs->audioBgmBattle->time(), 1.1f, 1e-4f);
}

TEST_F(GameSoundTest, GachaMusicLoopsItsFirstFifteenSecondsInTheOwnPark) {
  gs->StartGacha();
  EXPECT_FALSE(gs->audioBgmGacha->isPlaying()) << "the gacha calls start nothing";
  gs->audioBgmGacha->play();
  // Twelve frames are 0.2 s, so playback would reach 15.1 s and has to cross the loop point.
  gs->audioBgmGacha->setTime(14.9f);
  frames(12);
  EXPECT_LT(gs->audioBgmGacha->time(), 1.f);
  EXPECT_TRUE(gs->audioBgmGacha->isPlaying());

  // The same crossing in another player's park is not cut: the clip plays on past 15 s.
  DB::instance().gameMode = DB::GameMode::OTHERPARK;
  gs->audioBgmGacha->setTime(14.9f);
  frames(12);
  EXPECT_GT(gs->audioBgmGacha->time(), 15.f);
  // EndGacha does not stop the music, just as StartGacha did not start it.
  gs->EndGacha();
  EXPECT_TRUE(gs->audioBgmGacha->isPlaying());
}

TEST_F(GameSoundTest, SourcesSetByTheSceneAreKept) {
  eng::GameObject* go = eng::GameObject::create("Attach2");
  auto* se = go->addComponent<eng::AudioSource>();
  auto* own = go->addComponent<GameSound>();
  // The scene sets its source after creation; the sound uses it.
  own->audioSe = se;
  // The source was assigned after GameSound was added, so put must use the field as it is now and
  // not a source chosen earlier.
  own->put("edge", 1);
  EXPECT_EQ(se->clipName(), "edge");
  EXPECT_TRUE(se->isPlaying());
}

TEST_F(GameSoundTest, AudioManagerSurvivesSceneLoads) {
  eng::GameObject* keep = eng::GameObject::create("AudioManager");
  keep->addComponent<AudioManager>();
  eng::GameObject* gone = eng::GameObject::create("Other");
  frames(1);
  world->clearScene();
  // Carries out the pending destruction, so the root list holds only what survived.
  world->flushDestroyed();
  bool kept = false, other = false;
  for (auto* g : world->roots()) {
    // The pointer to "Other" may be dangling by now, so both pointers are only compared and not
    // followed.
    if (g == keep) kept = true;
    if (g == gone) other = true;
  }
  EXPECT_TRUE(kept);
  EXPECT_FALSE(other);
}
