/*
 * Plays effects, the rolling sound and music through five sources that ensureSources fills in on
 * demand. One-shot effects, pushes and the grind adjustments share audioSe, so a new effect
 * replaces the one before it. The Start and End calls control lobby and battle music, while update
 * fades the lobby music in and keeps the park music going according to the game mode.
 */
#include "sound/GameSound.h"

#include <algorithm>

#include "content/Sounds.h"
#include "data/DB.h"
#include "engine/audio.h"
#include "engine/random.h"

namespace {

bool soundOn() { return DB::instance().IsSound; }

}  // namespace

void GameSound::awake() {
  content::registerGameSounds();
  ensureSources();
}

void GameSound::ensureSources() {
  auto make = [this](eng::AudioSource*& s, const std::string& clip, bool loop) {
    // A source that is already set keeps its own loop flag and clip, which also makes repeated
    // calls harmless.
    if (s) return;
    s = gameObject()->addComponent<eng::AudioSource>();
    s->loop = loop;
    if (!clip.empty()) s->setClip(clip);
  };
  make(audioSe, "", false);
  make(audioSeRide, clipRide, false);
  make(audioBgmWait, clipBgmWait, true);
  make(audioBgmBattle, clipBgmBattle, true);
  make(audioBgmGacha, clipBgmGacha, true);
}

std::string GameSound::clipForKey(const std::string& key) const {
  if (key == "ollie") return clipOllie;
  if (key == "randing") return clipRanding;
  if (key == "rand") return clipRand;
  if (key == "randingForward") return clipRandingForward;
  if (key == "brake") return clipBrake;
  if (key == "rail") return clipRail;
  if (key == "railto") return clipRailTo;
  if (key == "slide") return clipSlide;
  if (key == "noslide") return clipNoSlide;
  if (key == "fallover") return clipFallover;
  if (key == "edge") return clipEdge;
  if (key == "run") return clipRun;
  if (key == "seChi") return clipSeChi;
  if (key == "seShu") return clipSeShu;
  if (key == "seCoin") return clipSeCoin;
  return "";
}

void GameSound::put(const std::string& clip, float v) {
  if (!soundOn()) return;
  ensureSources();
  // The running effect is cut before the key is looked up, so an unknown key still silences it.
  // The pitch goes back to 1 because switchGrind may have changed it.
  audioSe->stop();
  audioSe->setVolume(v);
  audioSe->setPitch(1);
  std::string name = clipForKey(clip);
  if (name.empty()) return;
  audioSe->loop = false;
  audioSe->setClip(name);
  audioSe->play();
}

void GameSound::stop() {
  if (!soundOn()) return;
  ensureSources();
  audioSe->stop();
  audioSeRide->stop();
}

void GameSound::switchRide(bool isr, float velmag) {
  if (!soundOn()) return;
  ensureSources();
  if (isr) {
    // Volume follows speed: 10 m/s gives 0.3.
    audioSeRide->setVolume(velmag * 0.03f);
    if (!audioSeRide->isPlaying()) {
      // Played once and started again whenever it has ended.
      audioSeRide->loop = false;
      if (audioSeRide->clipName() != clipRide) audioSeRide->setClip(clipRide);
      audioSeRide->play();
    }
  } else if (audioSeRide->isPlaying()) {
    audioSeRide->stop();
  }
}

void GameSound::switchGrind(float velmag) {
  if (!soundOn()) return;
  ensureSources();
  // Capped at 4 m/s, where volume reaches 0.8 and pitch 0.94; at a standstill they are 0 and 0.9.
  float m = std::min(velmag, 4.f);
  audioSe->setVolume(m * 0.2f);
  audioSe->setPitch(m * 0.01f + 0.9f);
}

void GameSound::pushAdjust(float velmag) {
  if (!soundOn()) return;
  ensureSources();
  // Up to 3 m/s the push counts as a start and plays the louder pushInit clip.
  bool rolling = velmag > 3;
  audioSe->setVolume(rolling ? 0.1f : 0.3f);
  audioSe->loop = false;
  audioSe->setClip(rolling ? clipPush : clipPushInit);
  audioSe->play();
}

void GameSound::StartWait() {
  if (!soundOn()) return;
  ensureSources();
  if (audioBgmWait->clipName() != clipBgmWait) audioBgmWait->setClip(clipBgmWait);
  audioBgmWait->stop();
  // Starts at a random point and at volume 0; update raises the volume, and only in BATTLE mode.
  audioBgmWait->setTime(eng::Random::range(5.f, 100.f));
  audioBgmWait->setVolume(0);
  audioBgmWait->play();
}

// Works with the sound setting off too, so music begun earlier can still be ended.
void GameSound::EndWait() {
  ensureSources();
  audioBgmWait->stop();
}

void GameSound::StartBattle() {
  if (!soundOn()) return;
  ensureSources();
  if (audioBgmBattle->clipName() != clipBgmBattle) audioBgmBattle->setClip(clipBgmBattle);
  audioBgmBattle->stop();
  audioBgmBattle->setTime(1.1f);
  audioBgmBattle->play();
}

// The gacha screens call these; the gacha music itself needs nothing from them.
void GameSound::StartGacha() {}
void GameSound::EndGacha() {}

void GameSound::update() {
  DB::GameMode mode = DB::instance().gameMode;
  if (!soundOn()) {
    // Switched off in the settings: the park's music stops with everything else.
    if (mode == DB::GameMode::MYPARK && audioBgmGacha && audioBgmGacha->isPlaying()) audioBgmGacha->stop();
    return;
  }
  ensureSources();
  if (mode == DB::GameMode::BATTLE) {
    // Fade the lobby music in to 0.2 over about 100 frames.
    if (audioBgmWait->isPlaying() && audioBgmWait->volume < 0.2f)
      audioBgmWait->setVolume(audioBgmWait->volume + 0.002f);
  } else if (mode == DB::GameMode::MYPARK) {
    // The park plays the gacha music, looping its first 15 s.
    if (parkMusic && !audioBgmGacha->isPlaying()) {
      audioBgmGacha->setVolume(parkMusicVolume);
      audioBgmGacha->play();
    }
    // Jumps back to the start while still playing, so the loop needs no restart.
    if (audioBgmGacha->time() > 15.f) audioBgmGacha->setTime(0);
  }
}
