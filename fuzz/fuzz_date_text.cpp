// Date text: a text that reads as a date writes back as the same date.
#include "FuzzSupport.h"
#include "engine/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  auto ms = eng::Clock::parseDate(fuzzsupport::text(data, size));
  if (!ms) return 0;
  std::string t = eng::Clock::formatDate(*ms);
  auto again = eng::Clock::parseDate(t);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(eng::Clock::formatDate(*again) == t);
  return 0;
}
