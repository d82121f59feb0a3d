// The park file reader: any text either reads as a park or is refused, and a park that
// reads writes a text that reads back as the same park.
#include "FuzzSupport.h"
#include "park/JibList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  std::string why;
  auto park = JibListForJson::FromJson(fuzzsupport::text(data, size), &why);
  if (!park) return 0;
  std::string written = park->ToJson();
  auto again = JibListForJson::FromJson(written, &why);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->ToJson() == written);
  return 0;
}
