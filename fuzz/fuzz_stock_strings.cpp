// Trick strings and the bot stock text, as visitors' and bots' data arrive: never a
// crash, copy counts kept within their limits, and the class letter always one of the set.
#include <cstdlib>

#include "FuzzSupport.h"
#include "data/DB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::quiet();
  fuzzsupport::scratchDataDir();
  const std::string t = fuzzsupport::text(data, size);
  bool ok = true;
  for (int v : DBTrick::ParseTrickStr(t, &ok)) FUZZ_CHECK(std::abs(v) <= DBTrick::MaxCopies);
  DB& db = DB::instance();
  auto queue = db.dbTrick.GetTrickQueueByStr(t);
  FUZZ_CHECK(queue.size() <= size_t(DBTrick::NumTricks));
  db.SetBotStockByStr(t);
  std::string stock = db.GetStrBotStock();
  db.SetBotStockByStr(stock);
  FUZZ_CHECK(db.GetStrBotStock() == stock);
  std::string c = DB::GetClass(t);
  FUZZ_CHECK(c.size() == 1 && std::string("SABCDEFGN").find(c) != std::string::npos);
  db.SetBotStockByStr(DB::DefaultBotStock());
  return 0;
}
