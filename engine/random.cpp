/*
 * Produces random numbers from one process-wide 256-bit state, which every draw advances, so the
 * order of draws matters as much as the seed. A first draw without a seed takes one from the
 * clock, and currentSeed() returns it for a replay.
 */
#include "engine/random.h"

#include <chrono>

namespace eng::Random {
namespace {
// splitmix64-seeded xoshiro256**: small, fast, identical on every platform.
uint64_t s[4];
uint64_t seeded = 0;
bool initialised = false;

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
void ensure() {
  if (!initialised) seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}
}  // namespace

void seed(uint64_t v) {
  seeded = v;
  uint64_t x = v;
  // splitmix advances x on each call, so the four words differ and even seed 0 cannot give the
  // all-zero state, from which the generator would never leave.
  for (auto& w : s) w = splitmix(x);
  initialised = true;
}
uint64_t currentSeed() {
  ensure();
  return seeded;
}
uint64_t next() {
  ensure();
  uint64_t result = rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}
float value() {
  // 24 random bits over [0, 1] inclusive.
  return float(next() >> 40) / float((1u << 24) - 1);
}
float range(float min, float max) { return min + (max - min) * value(); }
int range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened to 64 bits because the span may not fit an int: from -2000000000 to 2000000000 it is
  // 4000000000.
  uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
  return int(int64_t(min) + int64_t(next() % span));
}
}  // namespace eng::Random
