#include "startup/StartTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const auto gProcessStart = std::chrono::steady_clock::now();
const bool gOn = std::getenv("JIB_START_TRACE") != nullptr;

// Resident memory now and at its highest so far, in kB (0 where /proc is not there).
void residentKb(long& now, long& peak) {
  now = peak = 0;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) now = std::strtol(line + 6, nullptr, 10);
    if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(f);
}
}  // namespace

namespace StartTrace {
double sinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gProcessStart).count();
}

bool on() { return gOn; }

void mark(const char* what) {
  if (!gOn) return;
  long rss = 0, peak = 0;
  residentKb(rss, peak);
  std::fprintf(stderr, "start: %s %.1f (resident %ld MB, peak %ld MB)\n", what, sinceStart(), rss / 1024, peak / 1024);
}
}  // namespace StartTrace
