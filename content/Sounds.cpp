// Sound synthesis: filtered noise for wheels and grinds, short transients for pops and
// landings, small bells for the interface and three little seeded songs.
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "engine/audio.h"

namespace content {

namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 6.2831853f;

using Buffer = std::vector<float>;

// A small deterministic generator so every build of a clip is the same.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  float uni() { return float(next() >> 40) / float(1ull << 24); }  // [0, 1)
  float bi() { return uni() * 2 - 1; }                             // [-1, 1)
  int range(int n) { return int(next() % uint64_t(n)); }
};

int samples(float seconds) { return std::max(1, int(seconds * kRate)); }
float timeOf(int i) { return float(i) / kRate; }

// Resonant band-pass (state-variable filter); cutoff in Hz may change per sample.
struct Svf {
  float low = 0, band = 0;
  float bandpass(float x, float cutoff, float q) {
    float f = 2 * std::sin(3.14159265f * std::min(cutoff, kRate * 0.2f) / kRate);
    float damp = 1.f / std::max(0.5f, q);
    float high = x - low - damp * band;
    band += f * high;
    low += f * band;
    return band;
  }
  float lowpass(float x, float cutoff) {
    bandpass(x, cutoff, 0.707f);
    return low;
  }
};

struct OnePole {
  float y = 0;
  float low(float x, float cutoff) {
    float a = 1 - std::exp(-kTwoPi * cutoff / kRate);
    y += a * (x - y);
    return y;
  }
};

// Sine from a table: the music needs millions of them.
float fastSin(float phase01) {
  static const std::vector<float> table = [] {
    std::vector<float> t(4097);
    for (int i = 0; i <= 4096; ++i) t[i] = std::sin(kTwoPi * i / 4096.f);
    return t;
  }();
  static const float* tab = table.data();
  float p = phase01 - float(int(phase01));
  if (p < 0) p += 1;
  float x = p * 4096.f;
  int i = int(x);
  float f = x - float(i);
  return tab[i] + (tab[i + 1] - tab[i]) * f;
}

float expDecay(float t, float tau) { return std::exp(-t / tau); }

// Fades the ends (no clicks) and scales the peak to `peak`.
void finish(Buffer& b, float peak, float fadeIn = 0.003f, float fadeOut = 0.02f) {
  int fi = std::min<int>(samples(fadeIn), int(b.size()) / 2), fo = std::min<int>(samples(fadeOut), int(b.size()) / 2);
  for (int i = 0; i < fi; ++i) b[i] *= float(i) / fi;
  for (int i = 0; i < fo; ++i) b[b.size() - 1 - i] *= float(i) / fo;
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  if (m > 1e-6f)
    for (float& v : b) v *= peak / m;
}

// A wooden knock: a falling sine with a little noise.
void addKnock(Buffer& b, float at, float f0, float f1, float tau, float gain, Rng& rng) {
  int start = samples(at);
  int n = samples(tau * 6);
  float phase = 0;
  OnePole lp;
  for (int i = 0; i < n && start + i < int(b.size()); ++i) {
    float t = timeOf(i);
    float f = f1 + (f0 - f1) * std::exp(-t / (tau * 0.6f));
    phase += f / kRate;
    float env = expDecay(t, tau);
    float click = i < 60 ? rng.bi() * (1 - i / 60.f) : 0.f;
    b[start + i] += gain * (env * fastSin(phase) + 0.5f * click + 0.15f * env * lp.low(rng.bi(), 1500));
  }
}

// The dull slap of a body or board meeting the ground: low-passed noise dying away from
// the start of the clip.
void addThud(Buffer& b, float length, float gain, float tau, float cutoff, Rng& rng) {
  Svf lp;
  for (int i = 0; i < samples(length) && i < int(b.size()); ++i)
    b[i] += gain * expDecay(timeOf(i), tau) * lp.lowpass(rng.bi(), cutoff);
}

// Metal: a few inharmonic partials with their own decays.
void addRing(Buffer& b, float at, const std::vector<float>& freqs, float tau, float gain) {
  int start = samples(at);
  int n = samples(tau * 5);
  for (size_t k = 0; k < freqs.size(); ++k) {
    float ph = 0.13f * float(k);
    float tk = tau * (1.f - 0.15f * float(k));
    for (int i = 0; i < n && start + i < int(b.size()); ++i) {
      ph += freqs[k] / kRate;
      b[start + i] += gain * expDecay(timeOf(i), tk) * fastSin(ph) / float(k + 1);
    }
  }
}

// ----- effects ---------------------------------------------------------------------------

Buffer rolling() {
  // Wheels on concrete: low rumble with a grain that wanders, and a tick over each crack.
  Buffer b(samples(2.0f));
  Rng rng(11);
  Svf rumble, grit;
  OnePole slow;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(int(i));
    float n = rng.bi();
    float wobble = 0.8f + 0.2f * fastSin(t * 7.3f) + 0.1f * slow.low(rng.bi(), 3);
    b[i] =
        wobble * (1.6f * rumble.bandpass(n, 140, 1.2f) + 0.35f * grit.bandpass(n, 900 + 200 * fastSin(t * 0.9f), 0.8f));
  }
  for (float at : {0.21f, 0.73f, 1.24f, 1.71f}) addKnock(b, at, 260, 150, 0.012f, 0.5f, rng);
  finish(b, 0.55f, 0.03f, 0.05f);
  return b;
}

Buffer scuff(float length, float centre, uint64_t seed, float thump) {
  // A shoe on the ground: band-passed noise, swelling and fading, over a soft thump.
  Buffer b(samples(length));
  Rng rng(seed);
  Svf f;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(int(i));
    float env = std::min(1.f, t / 0.03f) * expDecay(t, length * 0.35f);
    b[i] = env * f.bandpass(rng.bi(), centre * (1.f - 0.3f * t / length), 1.1f) * 2.5f;
  }
  addKnock(b, 0.005f, 120, 70, 0.03f, thump, rng);
  finish(b, 0.7f);
  return b;
}

Buffer ollie() {
  // Tail hits the ground: a sharp crack, a hollow wooden knock, a scrape of grip tape.
  Buffer b(samples(0.35f));
  Rng rng(21);
  Svf crack, scrape;
  for (int i = 0; i < samples(0.006f); ++i)
    b[i] += 2.2f * crack.bandpass(rng.bi(), 2800, 2) * (1 - i / float(samples(0.006f)));
  addKnock(b, 0.0f, 230, 140, 0.035f, 1.0f, rng);
  for (int i = samples(0.02f); i < samples(0.16f); ++i) {
    float t = timeOf(i) - 0.02f;
    b[i] += 0.6f * std::sin(3.14159f * t / 0.14f) * scrape.bandpass(rng.bi(), 4000, 0.9f);
  }
  finish(b, 0.9f, 0.0005f);
  return b;
}

Buffer landing(float length, float f0, float body, uint64_t seed, bool wheels) {
  // A drop onto the board: a deep thud, a dull slap and the wheels clacking down.
  Buffer b(samples(length));
  Rng rng(seed);
  addKnock(b, 0, f0, f0 * 0.55f, length * 0.18f, body, rng);
  addThud(b, 0.12f, 0.8f, 0.03f, 900, rng);
  if (wheels) {
    addKnock(b, 0.012f, 330, 200, 0.01f, 0.45f, rng);
    addKnock(b, 0.027f, 310, 190, 0.01f, 0.4f, rng);
  }
  finish(b, 0.9f, 0.0005f);
  return b;
}

Buffer smoothLanding() {
  Buffer b(samples(0.35f));
  Rng rng(31);
  Svf f;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(int(i));
    b[i] = std::min(1.f, t / 0.05f) * expDecay(t, 0.1f) * f.bandpass(rng.bi(), 500, 1) * 2;
  }
  addKnock(b, 0.01f, 160, 110, 0.02f, 0.6f, rng);
  finish(b, 0.6f);
  return b;
}

Buffer grind(float length, float centre, float q, const std::vector<float>& metal, float metalGain, uint64_t seed) {
  // A long scrape: noise through a wandering band, rough in level, with a metallic ring.
  Buffer b(samples(length));
  Rng rng(seed);
  Svf f, g;
  OnePole jitter;
  std::vector<float> ph(metal.size(), 0);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(int(i));
    float env = std::min(1.f, t / 0.02f) * (1 - 0.5f * t / length);
    float rough = 0.6f + 0.8f * std::fabs(jitter.low(rng.bi(), 25)) * 3;
    float c = centre * (1 + 0.08f * fastSin(t * 3.1f));
    float s = f.bandpass(rng.bi(), c, q) + 0.4f * g.bandpass(rng.bi(), c * 2.1f, q);
    float m = 0;
    for (size_t k = 0; k < metal.size(); ++k) {
      ph[k] += metal[k] * (1 + 0.004f * fastSin(t * (5 + k))) / kRate;
      m += fastSin(ph[k]) / float(k + 1);
    }
    b[i] = env * (rough * s * 2 + metalGain * m * (0.7f + 0.3f * fastSin(t * 11)));
  }
  finish(b, 0.75f, 0.003f, 0.08f);
  return b;
}

Buffer clank(float length, const std::vector<float>& freqs, uint64_t seed) {
  Buffer b(samples(length));
  Rng rng(seed);
  addRing(b, 0, freqs, length * 0.2f, 0.8f);
  addKnock(b, 0, 400, 220, 0.015f, 0.6f, rng);
  finish(b, 0.8f, 0.0005f);
  return b;
}

Buffer fall() {
  // The body hits the ground, the board clatters away.
  Buffer b(samples(1.0f));
  Rng rng(41);
  addKnock(b, 0, 90, 50, 0.08f, 1.2f, rng);
  addThud(b, 0.25f, 0.9f, 0.06f, 700, rng);
  float at = 0.12f;
  for (int k = 0; k < 6; ++k) {
    addKnock(b, at, 260 + 60 * rng.uni(), 160, 0.012f + 0.01f * rng.uni(), 0.7f - 0.09f * k, rng);
    at += 0.07f + 0.08f * rng.uni();
  }
  finish(b, 0.95f, 0.0005f, 0.05f);
  return b;
}

Buffer steps() {
  // A few running steps on concrete.
  Buffer b(samples(1.3f));
  Rng rng(51);
  for (int k = 0; k < 4; ++k) {
    float at = 0.02f + 0.3f * k;
    addKnock(b, at, 110, 70, 0.02f, 0.8f, rng);
    Svf f;
    for (int i = 0; i < samples(0.06f); ++i) {
      int j = samples(at) + i;
      if (j < int(b.size())) b[j] += 0.5f * expDecay(timeOf(i), 0.02f) * f.bandpass(rng.bi(), 2500, 1);
    }
  }
  finish(b, 0.7f, 0.001f);
  return b;
}

Buffer tick() {
  Buffer b(samples(0.08f));
  float ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(int(i));
    ph += (2400 - 6000 * t) / kRate;
    b[i] = expDecay(t, 0.012f) * fastSin(ph);
  }
  finish(b, 0.6f, 0.0005f, 0.01f);
  return b;
}

Buffer whoosh() {
  Buffer b(samples(0.3f));
  Rng rng(61);
  Svf f;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(int(i));
    float env = std::sin(3.14159f * t / 0.3f);
    b[i] = env * env * f.bandpass(rng.bi(), 600 + 5000 * t / 0.3f, 1.6f) * 3;
  }
  finish(b, 0.6f);
  return b;
}

Buffer coin() {
  // Two bright bell notes.
  Buffer b(samples(0.6f));
  for (auto [at, f] : {std::pair{0.f, 987.77f}, std::pair{0.07f, 1318.5f}}) {
    int s0 = samples(at);
    float p1 = 0, p2 = 0, p3 = 0;
    for (int i = 0; s0 + i < int(b.size()); ++i) {
      float t = timeOf(i);
      p1 += f / kRate;
      p2 += f * 2 / kRate;
      p3 += f * 3.01f / kRate;
      b[s0 + i] += expDecay(t, 0.16f) * (fastSin(p1) + 0.35f * fastSin(p2) + 0.15f * expDecay(t, 0.04f) * fastSin(p3));
    }
  }
  finish(b, 0.6f, 0.0005f, 0.05f);
  return b;
}

// ----- music -----------------------------------------------------------------------------

float midiHz(int note) { return 440.f * std::pow(2.f, (note - 69) / 12.f); }

struct Song {
  float bpm;
  std::vector<std::vector<int>> chords;  // one chord (MIDI notes) per bar, cycled
  std::vector<int> scale;                // melody notes
  uint64_t seed;
  float lead;   // lead level
  float drums;  // drum level (0 none)
  bool square;  // square-ish lead instead of a soft bell
};

// Renders `bars` bars: pad chords, bass on the beats, a seeded melody in eighths, drums.
using NoteCache = std::map<std::tuple<int, int, int>, Buffer>;

Buffer renderSong(const Song& s, int bars, NoteCache& rendered) {
  float beat = 60.f / s.bpm;
  float bar = beat * 4;
  Buffer b(samples(bar * bars));
  Rng rng(s.seed);

  // Songs repeat their notes a lot: each (voice, pitch, length) is rendered once and mixed in.
  auto render = [&](float dur, float hz, int voice) -> const Buffer& {
    auto k = std::make_tuple(voice, int(std::lround(hz * 100)), int(std::lround(dur * 1000)));
    auto it = rendered.find(k);
    if (it != rendered.end()) return it->second;
    Buffer out(samples(dur + 0.15f));
    float ph = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      float t = timeOf(int(i));
      ph += hz / kRate;
      float env;
      float v;
      switch (voice) {
        case 0:  // pad: slow attack, held
          env = std::min(1.f, t / 0.12f) * (t < dur ? 1.f : expDecay(t - dur, 0.05f));
          v = fastSin(ph) + 0.3f * fastSin(ph * 2 + 0.1f) + 0.1f * fastSin(ph * 3);
          break;
        case 1:  // bass: plucked
          env = std::min(1.f, t / 0.005f) * expDecay(t, dur * 0.6f);
          v = fastSin(ph) + 0.4f * fastSin(ph * 2);
          break;
        default:  // lead: bell or soft square
          env = std::min(1.f, t / 0.004f) * expDecay(t, s.square ? dur * 0.9f : dur * 0.5f);
          v = s.square ? (fastSin(ph) + 0.33f * fastSin(ph * 3) + 0.2f * fastSin(ph * 5))
                       : (fastSin(ph) + 0.25f * fastSin(ph * 2.005f) * expDecay(t, 0.05f));
          break;
      }
      out[i] = env * v;
    }
    // The tail is cut where the note ends: ramp it out so it does not click.
    int ramp = std::min<int>(samples(0.01f), int(out.size()));
    for (int i = 0; i < ramp; ++i) out[out.size() - 1 - i] *= float(i) / float(ramp);
    return rendered.emplace(k, std::move(out)).first->second;
  };
  auto note = [&](float at, float dur, float hz, float gain, int voice) {
    const Buffer& n = render(dur, hz, voice);
    size_t s0 = size_t(samples(at));
    size_t end = std::min(b.size(), s0 + n.size());
    float* dst = b.data();
    const float* src = n.data();
    for (size_t i = s0; i < end; ++i) dst[i] += gain * src[i - s0];
  };

  int prev = int(s.scale.size()) / 2;
  for (int k = 0; k < bars; ++k) {
    const auto& chord = s.chords[k % s.chords.size()];
    float t0 = k * bar;
    for (int n : chord) note(t0, bar * 0.95f, midiHz(n), 0.07f, 0);
    for (int q = 0; q < 4; ++q) note(t0 + q * beat, beat * 0.8f, midiHz(chord[0] - 12), 0.22f, 1);
    // Melody: a walk over the scale, resting now and then, landing on chord tones.
    for (int e = 0; e < 8; ++e) {
      if (rng.uni() < 0.28f) continue;
      int step = rng.range(5) - 2;
      prev = std::clamp(prev + step, 0, int(s.scale.size()) - 1);
      int m = s.scale[prev];
      if (e == 0) m = chord.back() + 12;
      note(t0 + e * beat / 2, beat / 2, midiHz(m), s.lead, 2);
    }
    if (s.drums > 0) {
      Svf hat;
      for (int q = 0; q < 4; ++q) {
        float at = t0 + q * beat;
        int s0 = samples(at);
        bool kick = q % 2 == 0, snare = q % 2 == 1;
        float ph = 0;
        for (int i = 0; i < samples(0.25f) && s0 + i < int(b.size()); ++i) {
          float t = timeOf(i);
          float v = 0;
          if (kick) {
            ph += (50 + 90 * expDecay(t, 0.03f)) / kRate;
            v += 0.9f * expDecay(t, 0.09f) * fastSin(ph);
          }
          if (snare) v += 0.35f * expDecay(t, 0.06f) * rng.bi();
          b[s0 + i] += s.drums * v;
        }
        for (int h = 0; h < 2; ++h) {
          int hs = samples(at + h * beat / 2);
          for (int i = 0; i < samples(0.04f) && hs + i < int(b.size()); ++i)
            b[hs + i] += s.drums * 0.25f * expDecay(timeOf(i), 0.01f) * hat.bandpass(rng.bi(), 8000, 1.5f);
        }
      }
    }
  }
  return b;
}

// Repeats the song sections until `seconds` are filled; the seam is cross-faded.
Buffer arrange(const std::vector<Buffer>& sections, float seconds) {
  Buffer out(samples(seconds));
  size_t pos = 0, k = 0;
  while (pos < out.size()) {
    const Buffer& s = sections[k++ % sections.size()];
    for (size_t i = 0; i < s.size() && pos + i < out.size(); ++i) out[pos + i] += s[i];
    pos += s.size();
  }
  return out;
}

Buffer waitMusic() {
  NoteCache cache;
  // Easy lobby music: 92 bpm, C major, soft bells.
  Song s{92,   {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, {67, 69, 72, 74, 76, 79, 81, 84}, 71, 0.12f, 0,
         false};
  Buffer a = renderSong(s, 8, cache);
  s.seed = 72;
  s.chords = {{53, 57, 60}, {55, 59, 62}, {52, 55, 60}, {57, 60, 64}};
  Buffer b2 = renderSong(s, 8, cache);
  Buffer out = arrange({a, b2}, 104.f);
  finish(out, 0.6f, 0.01f, 0.5f);
  return out;
}

Buffer battleMusic() {
  NoteCache cache;
  // Driving battle music: 140 bpm, A minor, square lead and drums.
  Song s{
      140, {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}, {69, 71, 72, 74, 76, 77, 79, 81}, 81, 0.09f, 0.5f,
      true};
  Buffer a = renderSong(s, 8, cache);
  s.seed = 82;
  Buffer b2 = renderSong(s, 8, cache);
  s.seed = 83;
  s.chords = {{50, 53, 57}, {53, 57, 60}, {55, 59, 62}, {57, 61, 64}};
  Buffer c = renderSong(s, 8, cache);
  Buffer out = arrange({a, b2, c, b2}, 4 * 8 * 4 * 60.f / 140.f);
  finish(out, 0.65f, 0.005f, 0.2f);
  return out;
}

Buffer gachaMusic() {
  NoteCache cache;
  // Bright and expectant: 128 bpm so eight bars fill exactly 15 s, then a ringing tail.
  Song s{128,
         {{60, 64, 67, 71}, {62, 65, 69, 72}, {64, 67, 71, 74}, {65, 69, 72, 76}},
         {72, 74, 76, 79, 81, 83, 84, 88},
         91,
         0.12f,
         0.25f,
         false};
  Buffer a = renderSong(s, 8, cache);
  Buffer out(samples(16.f), 0.f);
  for (size_t i = 0; i < a.size() && i < out.size(); ++i) out[i] = a[i];
  // The tail past 15 s is never heard in the park (the loop jumps back); let it ring out.
  finish(out, 0.6f, 0.005f, 0.9f);
  return out;
}

struct Def {
  const char* name;
  std::function<Buffer()> make;
};

const std::vector<Def>& defs() {
  static const std::vector<Def> d = {
      {"ride", rolling},
      {"pushInit", [] { return scuff(0.32f, 1500, 101, 0.7f); }},
      {"push", [] { return scuff(0.2f, 1900, 102, 0.4f); }},
      {"ollie", ollie},
      {"randing", [] { return landing(0.45f, 85, 1.2f, 111, true); }},
      {"rand", [] { return landing(0.25f, 110, 0.9f, 112, false); }},
      {"randingForward", smoothLanding},
      {"brake", [] { return grind(1.0f, 1700, 0.9f, {}, 0, 121); }},
      {"rail",
       [] {
         return grind(3.0f, 3200, 1.4f, {1870, 2610, 3920}, 0.35f, 131);
       }},
      {"railto",
       [] {
         return clank(0.4f, {1480, 2290, 3710}, 132);
       }},
      {"edge", [] { return grind(2.6f, 900, 0.8f, {}, 0, 141); }},
      {"slide", [] { return grind(2.0f, 2200, 1.2f, {2480}, 0.15f, 151); }},
      {"noslide",
       [] {
         return clank(0.3f, {420, 1130, 1870}, 152);
       }},
      {"fallover", fall},
      {"run", steps},
      {"seChi", tick},
      {"seShu", whoosh},
      {"seCoin", coin},
      {"bgmWait", waitMusic},
      {"bgmBattle", battleMusic},
      {"bgmGacha", gachaMusic},
  };
  return d;
}

}  // namespace

const std::vector<std::string>& gameSoundNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Def& d : defs()) n.push_back(d.name);
    return n;
  }();
  return names;
}

void registerGameSounds() {
  // Built once per run; later calls only re-register what a test may have cleared.
  static std::vector<std::shared_ptr<eng::AudioClip>> built;
  if (built.empty()) {
    for (const Def& d : defs()) {
      auto c = std::make_shared<eng::AudioClip>();
      c->name = d.name;
      c->sampleRate = kRate;
      c->make = d.make;  // made on first use, not at start-up
      built.push_back(c);
    }
  }
  for (const auto& c : built) eng::Audio::registerClip(c);
}

}  // namespace content
