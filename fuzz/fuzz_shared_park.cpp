// The shared park file reader (a .jibpark from another player): any text is either
// refused with a reason or read as a checked park, and a park that reads writes a file
// that reads back as the same park and owner.
#include "FuzzSupport.h"
#include "otherpark/ParkShare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  std::string why;
  auto park = ParkShare::Read(fuzzsupport::text(data, size), &why);
  if (!park) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  auto again = ParkShare::Read(ParkShare::Write(*park), &why);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->parkJson == park->parkJson);
  FUZZ_CHECK(again->owner.userName == park->owner.userName);
  FUZZ_CHECK(again->pictureJpeg == park->pictureJpeg);
  return 0;
}
