/*
 * Supplies the current time from the system clock or from game time, and converts milliseconds to
 * and from local date text. useGameTime stores a base and the game time at that moment; nowMs adds
 * what has elapsed since. Without a World, game time counts as 0.
 */
#include "engine/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/world.h"

namespace eng::Clock {
namespace {
bool gameMode = false;
int64_t startMs = 0;
double startGameTime = 0;
}  // namespace

int64_t realNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t nowMs() {
  if (!gameMode) return realNowMs();
  double t = World::exists() ? Time::time() : 0.0;
  // Base 1000 with startGameTime 2.0 and t 3.5 gives 2500.
  return startMs + int64_t((t - startGameTime) * 1000.0);
}

void useGameTime(int64_t ms) {
  gameMode = true;
  startMs = ms;
  startGameTime = World::exists() ? Time::time() : 0.0;
}
void useRealTime() { gameMode = false; }

std::string formatDate(int64_t ms) {
  std::time_t t = std::time_t(ms / 1000);
  // Division truncates towards zero, so negative times need rounding down: -1500 gives -1, then
  // -2.
  if (ms < 0 && ms % 1000 != 0) t -= 1;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<int64_t> parseDate(const std::string& text) {
  int mo, d, y, h, mi, s;
  char tail;
  // Trailing text fills tail and makes the count 7, which is refused.
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &mo, &d, &y, &h, &mi, &s, &tail) != 6) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1900 || y > 9999 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 60)
    return std::nullopt;
  std::tm tm{};
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_year = y - 1900;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // -1 is also the valid second before the epoch, which falls in 1969 or 1970 depending on the
  // time zone.
  if (t == std::time_t(-1) && !(y == 1969 || y == 1970)) return std::nullopt;
  // mktime normalises 31 February into March; refuse dates that do not exist.
  if (tm.tm_mday != d || tm.tm_mon != mo - 1) return std::nullopt;
  return int64_t(t) * 1000;
}
}  // namespace eng::Clock
