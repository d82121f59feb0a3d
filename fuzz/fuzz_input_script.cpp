// The input script parser: any text is a list of events or one error naming its line.
#include "FuzzSupport.h"
#include "app/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  std::string error;
  auto events = app::parseScript(fuzzsupport::text(data, size), error);
  if (!events) {
    FUZZ_CHECK(error.rfind("script line ", 0) == 0);
    return 0;
  }
  double last = 0;
  for (const auto& e : *events) {
    FUZZ_CHECK(e.time >= last);
    last = e.time;
  }
  return 0;
}
