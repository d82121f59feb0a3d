// Vector text of the park file: reading never fails hard, and what is written reads back.
#include <algorithm>
#include <cmath>

#include "FuzzSupport.h"
#include "park/JibList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  bool ok = false;
  eng::Vec3 v = JibList::strToVec(fuzzsupport::text(data, size), eng::Vec3{0}, &ok);
  if (!ok || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return 0;
  std::string t = JibList::vecToStr(v);
  bool ok2 = false;
  eng::Vec3 w = JibList::strToVec(t, eng::Vec3{0}, &ok2);
  FUZZ_CHECK(ok2);
  // Seven significant digits: the value comes back to within a part in a million.
  auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max(std::fabs(a), std::fabs(b)) + 1e-30f; };
  FUZZ_CHECK(near(v.x, w.x) && near(v.y, w.y) && near(v.z, w.z));
  return 0;
}
