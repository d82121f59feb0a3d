/*
 * Keeps the park object catalog as one list of rows, built in the constructor and then changed in
 * place, and hands out the park texts. Rows are found by a linear search on the kind, and the unit
 * operations log and skip a kind that has no row. Stock counts units owned and Remain those still
 * free to place; buying raises both, placing and removing move only Remain, and the price follows
 * from the two.
 */
#include "data/DBJib.h"

#include "engine/log.h"
#include "engine/resources.h"

namespace {

// Both ends are included, and each row gets its own full stock: 42 to 43 makes two rows of 5
// units, with Remain starting equal to Stock.
void addRange(std::vector<JibStockInfo>& v, int from, int to, int cost, int stock, float size) {
  for (int id = from; id <= to; ++id) v.emplace_back(id, cost, stock, size);
}

std::vector<JibStockInfo> buildCatalog() {
  std::vector<JibStockInfo> v;
  // Kinds 0-44, 56-57, 59-99 and 500-549 make 45 + 2 + 41 + 50 = 138 rows.
  v.reserve(138);
  addRange(v, 0, 0, 0, 999, 4);
  addRange(v, 1, 1, 0, 999, 8);
  addRange(v, 2, 2, 0, 999, 12);
  addRange(v, 3, 3, 0, 999, 4);
  addRange(v, 4, 4, 0, 999, 8);
  addRange(v, 5, 13, 0, 999, 4);
  addRange(v, 14, 15, 0, 999, 9);
  addRange(v, 16, 16, 0, 999, 4);
  addRange(v, 17, 18, 0, 999, 8);
  addRange(v, 19, 19, 0, 999, 11);
  addRange(v, 20, 20, 0, 999, 4);
  addRange(v, 21, 21, 0, 999, 8);
  addRange(v, 22, 22, 0, 999, 12);
  addRange(v, 23, 23, 0, 999, 16);
  addRange(v, 24, 24, 0, 999, 20);
  addRange(v, 25, 25, 0, 999, 4);
  addRange(v, 26, 26, 0, 999, 8);
  addRange(v, 27, 27, 0, 999, 12);
  addRange(v, 28, 28, 0, 999, 16);
  addRange(v, 29, 29, 0, 999, 20);
  addRange(v, 30, 31, 0, 999, 4);
  addRange(v, 32, 33, 0, 999, 8);
  addRange(v, 34, 34, 0, 999, 12);
  addRange(v, 35, 35, 0, 999, 4);
  addRange(v, 36, 36, 0, 999, 8);
  addRange(v, 37, 37, 0, 999, 12);
  addRange(v, 38, 38, 0, 999, 16);
  addRange(v, 39, 39, 0, 999, 20);
  addRange(v, 40, 40, 0, 999, 34);
  addRange(v, 41, 41, 0, 999, 4);
  addRange(v, 42, 43, 10, 5, 8);
  addRange(v, 44, 44, 0, 999, 8);
  addRange(v, 56, 56, 0, 999, 48);
  addRange(v, 57, 57, 0, 999, 56);
  addRange(v, 60, 60, 60, 1, 4);
  addRange(v, 61, 61, 80, 1, 8);
  addRange(v, 62, 62, 100, 1, 12);
  // Starts with no units, so its price is 200 from the outset. Row order is free because lookups
  // go by kind.
  addRange(v, 59, 59, 200, 0, 2);
  addRange(v, 63, 63, 80, 1, 10);
  addRange(v, 64, 64, 100, 0, 20);
  addRange(v, 65, 65, 100, 1, 14);
  addRange(v, 66, 66, 100, 0, 18);
  addRange(v, 67, 67, 10, 10, 10);
  addRange(v, 68, 68, 10, 5, 10);
  addRange(v, 69, 69, 10, 5, 12);
  addRange(v, 70, 99, 0, 999, 4);
  addRange(v, 500, 500, 0, 999, 16);
  addRange(v, 501, 501, 0, 999, 12);
  addRange(v, 502, 502, 0, 999, 20);
  addRange(v, 503, 504, 0, 999, 32);
  addRange(v, 505, 506, 0, 999, 22);
  addRange(v, 507, 507, 0, 999, 18);
  addRange(v, 508, 508, 0, 999, 28);
  addRange(v, 509, 509, 0, 999, 26);
  addRange(v, 510, 510, 0, 999, 34);
  addRange(v, 511, 511, 100, 1, 56);
  addRange(v, 512, 549, 0, 999, 12);
  return v;
}

}  // namespace

DBJib::DBJib() : defaultJibStockInfoes(buildCatalog()) {}

const std::string& DBJib::GetJsonPark(int pid) {
  if (pid == 2) {
    // Nothing is kept when the resource is not found, so the next call tries again; once filled,
    // the text is not fetched anew.
    if (JsonParkBattle.empty()) {
      if (const std::string* t = eng::Resources::text(BattleParkResource)) JsonParkBattle = *t;
    }
    return JsonParkBattle;
  }
  if (pid == 1) return JsonParkOther;
  return JsonParkMy;
}

// The pointer leads into the vector, so adding or removing rows can invalidate it.
JibStockInfo* DBJib::GetStockInfo(int id) {
  for (auto& r : defaultJibStockInfoes)
    if (r.IdPrefab == id) return &r;
  return nullptr;
}

namespace {
JibStockInfo* rowOrLog(DBJib& d, int id, const char* what) {
  JibStockInfo* r = d.GetStockInfo(id);
  if (!r) eng::Log::warning(std::string("DBJib: ") + what + " of kind " + std::to_string(id) + ", which has no row");
  return r;
}
}  // namespace

void DBJib::BuyJib(int id) {
  if (auto* r = rowOrLog(*this, id, "BuyJib")) {
    r->Stock += 1;
    r->Remain += 1;
  }
}

void DBJib::DecrementUnlockJib(int id) {
  // Remain has no floor here; GetPrice treats a negative value like 0.
  if (auto* r = rowOrLog(*this, id, "DecrementUnlockJib")) r->Remain -= 1;
}

void DBJib::IncrementUnlockJib(int id) {
  if (auto* r = rowOrLog(*this, id, "IncrementUnlockJib")) r->Remain += 1;
}

void DBJib::ResetDeployNum() {
  // Forgets all placements, so units standing in a park must be counted off again afterwards.
  for (auto& r : defaultJibStockInfoes) r.Remain = r.Stock;
}

void DBJib::SetUnlock(int id, int num) {
  // Passing 999 makes the kind unlimited.
  if (auto* r = rowOrLog(*this, id, "SetUnlock")) r->Stock = r->Remain = num;
}

int DBJib::GetPrice(int id) {
  JibStockInfo* r = GetStockInfo(id);
  if (!r) return -1;
  // Kind 42 costs 0 while any of its 5 units remain, then 10. The 999 test keeps unlimited kinds
  // free even when Remain reaches 0.
  return (r->Remain > 0 || r->Stock == 999) ? 0 : r->Cost;
}
