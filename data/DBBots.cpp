// Bots, visitors, park lists, the park file name, spawn positions and warps.
#include <algorithm>

#include "data/DB.h"
#include "data/Prefstash.h"
#include "data/TextUtil.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

// A trick string owning one copy of each listed position.
std::string trickString(std::initializer_list<int> positions) {
  // Each index is a trick number and each value the copies owned, so the list always has NumTricks
  // entries. For {0, 1, 2, 4} it begins 1, 1, 1, 0, 1. A position listed twice counts as two
  // copies. Positions must lie below NumTricks, since v[p] is not range-checked.
  std::vector<int> v(DBTrick::NumTricks, 0);
  for (int p : positions) v[p] += 1;
  return TextUtil::joinInts(v);
}

}  // namespace

// The visit time is parsed and written out again, so VisitTime ends up in the Clock's own format
// whatever the input looked like. GetVisitor later parses that text to compare it with the last
// login.
VisitorInfo::VisitorInfo(std::string name, std::string displayName, std::string wear, std::string trick, int ex,
                         const std::string& visitTime, bool isOpen)
    : VisitorName(std::move(name)),
      VisitorDisplayName(std::move(displayName)),
      VisitorWear(std::move(wear)),
      VisitorTrick(std::move(trick)),
      Ex(ex),
      IsOpen(isOpen) {
  auto t = eng::Clock::parseDate(visitTime);
  if (!t) {
    eng::Log::warning("VisitorInfo: visit time \"" + visitTime + "\" is not a date; counting it as now");
    t = eng::Clock::nowMs();
  }
  VisitTime = eng::Clock::formatDate(*t);
}

// Built once, on first call, and returned by reference. The text has the layout SetBotStockByStr
// reads: riders parted by "/", fields by ";". Nine riders fill the nine slots of BotStock; a tenth
// would be ignored there.
const std::string& DB::DefaultBotStock() {
  // Nine riders from class S down to G, each with a different wear and air-trick set.
  // Every one owns the four grind tricks the player starts with.
  static const std::string s = [] {
    struct B {
      const char* name;
      const char* display;
      const char* wear;
      std::string tricks;
      const char* cls;
    };
    const B bots[] = {
        {"bot01", "Kaito", "0,9,9,2,0,7,4,3,5,0,3,0,7,1,0,0,0",
         trickString({0, 1, 2, 4, 6, 9, 12, 21, 126, 127, 128, 129}), "S"},
        {"bot02", "Mio", "1,6,8,3,1,6,1,1,3,2,6,1,2,0,1,1,0",
         trickString({3, 8, 11, 15, 35, 43, 55, 120, 126, 127, 128, 129}), "A"},
        {"bot03", "Ren", "0,8,2,2,3,1,2,4,6,3,0,5,0,0,1,0,1",
         trickString({13, 17, 19, 36, 46, 59, 110, 126, 127, 128, 129}), "B"},
        {"bot04", "Sora", "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0",
         trickString({23, 25, 38, 44, 71, 89, 108, 126, 127, 128, 129}), "C"},
        {"bot05", "Yuna", "1,4,1,1,1,0,0,2,2,1,0,0,4,0,0,0,0",
         trickString({27, 40, 47, 73, 84, 97, 114, 126, 127, 128, 129}), "D"},
        {"bot06", "Leo", "2,0,0,0,0,0,5,1,0,0,0,0,0,0,0,0,0",
         trickString({31, 49, 63, 77, 90, 106, 116, 126, 127, 128, 129}), "E"},
        {"bot07", "Hana", "1,3,7,4,2,8,3,0,1,4,8,2,5,1,0,0,0",
         trickString({54, 67, 81, 86, 100, 112, 118, 126, 127, 128, 129}), "F"},
        {"bot08", "Taro", "4,0,0,0,0,0,8,3,0,0,0,0,0,0,0,0,0",
         trickString({83, 87, 93, 104, 115, 122, 126, 127, 128, 129}), "G"},
        {"bot09", "Nana", "0,5,5,0,1,2,9,1,7,2,0,9,3,0,0,0,0",
         trickString({57, 65, 85, 95, 110, 114, 120, 126, 127, 128, 129}), "C"},
    };
    std::string out;
    for (const auto& b : bots) {
      if (!out.empty()) out += "/";
      out += std::string(b.name) + ";" + b.display + ";" + b.wear + ";" + b.tricks + ";" + b.cls;
    }
    return out;
  }();
  return s;
}

// Dropping the old entries can leave pointers from earlier GetBot calls dangling, so fetch them
// again afterwards.
void DB::SetBotStockByStr(const std::string& text) {
  // The stock is replaced as a whole, so slots the new text does not fill are empty.
  for (auto& b : BotStock) b.reset();
  // Advances only when an entry is accepted, so skipped entries leave no gap: if the second of
  // three is bad, the third lands in slot 1.
  size_t slotIdx = 0;
  for (const auto& part : TextUtil::split(text, '/')) {
    if (slotIdx >= BotStock.size()) break;
    if (part.empty()) continue;
    auto f = TextUtil::split(part, ';');
    if (f.size() < 5 || f[0].empty()) {
      eng::Log::warning("DB: bot text \"" + part + "\" does not hold a user name and five fields; skipped");
      continue;
    }
    BotStock[slotIdx++] = std::make_shared<BotInfo>(f[0], f[1], f[2], f[3], f[4]);
  }
}

// Empty slots are left out, so reading the text back closes gaps: bots in slots 0 and 2 return in
// slots 0 and 1.
std::string DB::GetStrBotStock() const {
  std::string s;
  for (const auto& b : BotStock) {
    if (!b) continue;
    if (!s.empty()) s += "/";
    s += b->UserName + ";" + b->UserDisplayName + ";" + b->StrWear + ";" + b->StrTrick + ";" + b->Class;
  }
  return s;
}

// The ex and numV arguments are the totals before these visits. With ex 100, numV 3 and two
// counted visitors worth 5 and 7, CurrentEx becomes 112 and CurrentVisitor 5.
void DB::GetVisitor(int64_t lastLogin, int ex, int numV) {
  VisitAddEx = 0;
  VisitAddVisitor = 0;
  for (const auto& v : Visitors) {
    auto t = eng::Clock::parseDate(v.VisitTime);
    if (!t) continue;
    // A visit at the very moment of the last login still counts.
    if (*t >= lastLogin) {
      VisitAddEx = SatAdd(VisitAddEx, v.Ex);
      VisitAddVisitor += 1;
    }
  }
  CurrentEx = SatAdd(ex, VisitAddEx);
  CurrentVisitor = SatAdd(numV, VisitAddVisitor);
  SaveState();
}

bool DB::IsTimeUpdateParkList() const {
  if (dateLastUpdateParkList == NEVER) return true;
  // The wait is 600000 ms, and at exactly ten minutes the answer is still false.
  return eng::Clock::nowMs() > dateLastUpdateParkList + 10LL * MinuteMs;
}

void DB::SetTimeUpdateParkList(bool isSuccess) {
  // A failed update stores NEVER, so the list is due again at once instead of after the wait.
  dateLastUpdateParkList = isSuccess ? eng::Clock::nowMs() : NEVER;
}

void DB::ResetUpdateParkListTime() { dateLastUpdateParkList = NEVER; }

void DB::SetParkMove(int num) {
  // Adds to the stored number rather than replacing it, and one call adds at most 100: 40 stored
  // and num 250 give 140. The sum is made in 64 bits and clamped so the cast back to int loses
  // nothing.
  int64_t v = int64_t(Prefstash::ReadEncInt(KeyParkMove, 0)) + std::min(num, 100);
  v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
  Prefstash::WriteEnc(KeyParkMove, int(v));
}

int DB::GetParkMove() { return Prefstash::ReadEncInt(KeyParkMove, 0); }

std::string DB::GetParkJsonName() const { return "pj_" + UserID + ".json"; }

std::string DB::GetParkJsonPath() const { return eng::Files::dataDir() + "/" + GetParkJsonName(); }

std::string DB::GetParkJsonBytes() const { return eng::Files::readText(GetParkJsonPath()).value_or(""); }

eng::Vec3 DB::GetRandomPosition() {
  float r1 = eng::Random::value();
  float r2 = eng::Random::value();
  // A draw of 0.25 maps to -50 and 0.5 to 0 on x and z; the height is fixed at 8.
  return eng::Vec3(200 * r1 - 100, 8, 200 * r2 - 100);
}

// Order matters: GetWarpPartner pairs entries by index, 0 with 1, 2 with 3.
void DB::SetWarps(const std::vector<eng::Vec3>& list) { WarpPositions = list; }
