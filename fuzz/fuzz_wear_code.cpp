// The wear code: a code that parses writes back to a code that parses to the same record.
#include "FuzzSupport.h"
#include "appearance/WearCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  auto r = WearCode::Parse(fuzzsupport::text(data, size));
  if (!r) return 0;
  auto again = WearCode::Parse(WearCode::ToString(*r));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *r);
  return 0;
}
