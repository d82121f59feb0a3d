// The synthesised sounds: each exists, is audible, has a sane length and the character
// its name promises (a sharp pop, a low thud, a long bright scrape, music without gaps).
#include "content/Sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio.h"
#include "engine/log.h"

namespace {

std::shared_ptr<eng::AudioClip> clip(const std::string& n) {
  content::registerGameSounds();
  return eng::Audio::clip(n);
}

float rms(eng::AudioClip& c, float from, float to) {
  const std::vector<float>& x = c.pcm();
  size_t a = size_t(from * c.sampleRate), b = std::min(x.size(), size_t(to * c.sampleRate));
  double s = 0;
  for (size_t i = a; i < b; ++i) s += double(x[i]) * x[i];
  return b > a ? float(std::sqrt(s / double(b - a))) : 0.f;
}

// Sign changes per second: high for hiss and metal, low for thuds.
float crossings(eng::AudioClip& c) {
  const std::vector<float>& x = c.pcm();
  int n = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if ((x[i] >= 0) != (x[i - 1] >= 0)) ++n;
  return n / c.length();
}

}  // namespace

TEST(GameSounds, EveryClipIsRegisteredAudibleAndSane) {
  eng::Log::setEcho(false);
  // Registering makes nothing yet: the samples come on first use.
  content::registerGameSounds();
  EXPECT_FALSE(eng::Audio::clip("bgmWait")->ready());
  const std::vector<std::string> wanted = {"ride",           "pushInit",  "push",    "ollie",  "randing", "rand",
                                           "randingForward", "brake",     "rail",    "railto", "edge",    "slide",
                                           "noslide",        "fallover",  "run",     "seChi",  "seShu",   "seCoin",
                                           "bgmWait",        "bgmBattle", "bgmGacha"};
  EXPECT_EQ(content::gameSoundNames(), wanted);
  for (const std::string& n : wanted) {
    auto c = clip(n);
    ASSERT_NE(c, nullptr) << n;
    EXPECT_EQ(c->name, n);
    EXPECT_EQ(c->sampleRate, 44100) << n;
    float peak = 0;
    for (float v : c->pcm()) {
      ASSERT_TRUE(std::isfinite(v)) << n;
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, 1.f) << n;
    EXPECT_GT(peak, 0.3f) << n;
    EXPECT_GT(rms(*c, 0, c->length()), 0.01f) << n;
    bool music = n.rfind("bgm", 0) == 0;
    if (!music) {
      EXPECT_GE(c->length(), 0.05f) << n;
      EXPECT_LE(c->length(), 3.5f) << n;
    }
  }
  // The lobby music starts anywhere up to 100 s in; the gacha music loops its first 15 s.
  EXPECT_GE(clip("bgmWait")->length(), 100.f);
  EXPECT_GE(clip("bgmGacha")->length(), 15.f);
  EXPECT_GE(clip("bgmBattle")->length(), 30.f);
}

TEST(GameSounds, ClipsSoundLikeTheirNames) {
  // The ollie pop is a transient: loud at once, quiet soon after.
  auto pop = clip("ollie");
  EXPECT_GT(rms(*pop, 0, 0.03f), 4 * rms(*pop, 0.2f, 0.3f));
  // Landings are low thuds, grinds bright scrapes.
  EXPECT_LT(crossings(*clip("randing")), 0.5f * crossings(*clip("rail")));
  EXPECT_LT(crossings(*clip("fallover")), 0.5f * crossings(*clip("brake")));
  // The rolling sound and the grinds hold their level instead of dying away.
  for (const char* n : {"ride", "rail", "edge"}) {
    auto c = clip(n);
    float first = rms(*c, 0.05f, c->length() / 2), second = rms(*c, c->length() / 2, c->length() - 0.1f);
    EXPECT_GT(second, 0.3f * first) << n;
  }
  // Music keeps playing: no silent stretch of a few seconds.
  for (const char* n : {"bgmWait", "bgmBattle", "bgmGacha"}) {
    auto c = clip(n);
    for (float t = 0; t + 3 < std::min(c->length(), 15.f); t += 3)
      EXPECT_GT(rms(*c, t, t + 3), 0.02f) << n << " at " << t;
  }
  // Each clip is its own sound.
  EXPECT_NE(clip("push")->pcm(), clip("pushInit")->pcm());
  EXPECT_NE(clip("rand")->pcm(), clip("randing")->pcm());
}
