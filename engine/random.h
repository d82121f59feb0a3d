// The one seeded random source of the game. With a fixed seed every draw is repeatable.
#pragma once

#include <cstdint>

namespace eng::Random {

void seed(uint64_t s);
uint64_t currentSeed();
// Uniform in [0, 1].
float value();
// Uniform float in [min, max] (both inclusive).
float range(float min, float max);
// Uniform integer in [min, maxExclusive); returns min when maxExclusive <= min.
int range(int min, int maxExclusive);
// Raw 64-bit draw (for shuffles and ids).
uint64_t next();

}  // namespace eng::Random
