/*
 * Times start-up with a steady clock read while the statics are built; the environment variable is
 * also read just then, so setting it later has no effect.
 */
#include "startup/StartTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
const auto gProcessStart = std::chrono::steady_clock::now();
const bool gOn = std::getenv("JIB_START_TRACE") != nullptr;
}  // namespace

namespace StartTrace {
double sinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gProcessStart).count();
}

bool on() { return gOn; }

void mark(const char* what) {
  if (gOn) std::fprintf(stderr, "start: %s %.1f\n", what, sinceStart());
}
}  // namespace StartTrace
