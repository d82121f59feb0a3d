#include "otherpark/OtherParks.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/DB.h"
#include "data/Prefstash.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "otherpark/ParkShare.h"

namespace OtherParks {

namespace {

constexpr int64_t kHourMs = 60LL * 60 * 1000;
// Visits are made for at most this far back; older ones would be dropped from the list anyway.
constexpr int64_t kLookBackMs = 14 * DB::DayMs;

// Names for the identities made beyond the bot stock.
constexpr const char* kNames[] = {"Ren",   "Sora",  "Mika",  "Yuto",   "Hana",  "Leo",   "Nia",  "Taro",
                                  "Emi",   "Jun",   "Kenta", "Aiko",   "Max",   "Rio",   "Saki", "Noah",
                                  "Yui",   "Haru",  "Lena",  "Daichi", "Mei",   "Oscar", "Rina", "Sho",
                                  "Ivy",   "Kazu",  "Luca",  "Nana",   "Tomo",  "Zoe",   "Ryo",  "Ami",
                                  "Felix", "Koji",  "Maya",  "Shin",   "Ella",  "Goro",  "Ayu",  "Ben",
                                  "Chika", "Dan",   "Eri",   "Finn",   "Gin",   "Hugo",  "Iori", "Jade"};

uint64_t mix(uint64_t h) {
  // splitmix64's finaliser: every bit of the input reaches every bit of the output.
  h += 0x9e3779b97f4a7c15ULL;
  h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
  h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
  return h ^ (h >> 31);
}

std::vector<BotInfo> stock(const DB& db) {
  std::vector<BotInfo> v;
  for (const auto& b : db.BotStock)
    if (b) v.push_back(*b);
  return v;
}

Entry entryOf(const BotInfo& b) { return {b.UserName, b.UserDisplayName, b.StrWear, b.StrTrick}; }

// Every built-in identity: the stock first, then the made ones.
std::vector<BotInfo> allIdentities(const DB& db, int total) {
  std::vector<BotInfo> ids = stock(db);
  int more = std::max(0, total - static_cast<int>(ids.size()));
  for (BotInfo& b : MoreIdentities(db, more)) ids.push_back(std::move(b));
  return ids;
}

std::string visitorsToJson(const std::vector<VisitorInfo>& list) {
  nlohmann::json a = nlohmann::json::array();
  for (const VisitorInfo& v : list)
    a.push_back({{"n", v.VisitorName},
                 {"d", v.VisitorDisplayName},
                 {"w", v.VisitorWear},
                 {"t", v.VisitorTrick},
                 {"x", v.Ex},
                 {"v", v.VisitTime},
                 {"o", v.IsOpen}});
  return a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

uint64_t ParkSeed(const std::string& userName) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : userName) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::vector<BotInfo> MoreIdentities(const DB& db, int n) {
  std::vector<BotInfo> base = stock(db);
  std::vector<BotInfo> out;
  const int names = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  for (int k = 0; k < n; ++k) {
    // Looks and tricks come from the stock riders, so every code is one the game made.
    const BotInfo* src = base.empty() ? nullptr : &base[static_cast<size_t>(k) % base.size()];
    char user[16];
    std::snprintf(user, sizeof user, "sk%03d", k + 1);
    std::string display = std::string(kNames[k % names]) + (k >= names ? std::to_string(k / names + 1) : "");
    out.emplace_back(user, display, src ? src->StrWear : WearCode::Default, src ? src->StrTrick : std::string(),
                     src ? src->Class : "N");
  }
  return out;
}

void RebuildLists(DB& db) {
  std::vector<BotInfo> ids = allIdentities(db, kPickSlots + kNewSlots);
  db.ListParkInfoPick.clear();
  for (int k = 0; k < kPickSlots && k < static_cast<int>(ids.size()); ++k) db.ListParkInfoPick.push_back(entryOf(ids[k]));
  db.ListParkInfoNew.clear();
  for (const ParkShare::SharedPark& p : ParkShare::ListImported()) {
    if (static_cast<int>(db.ListParkInfoNew.size()) >= kNewSlots) break;
    db.ListParkInfoNew.push_back({p.owner.userName, p.owner.displayName, p.owner.wear, p.owner.trick});
  }
  for (size_t k = kPickSlots; k < ids.size() && static_cast<int>(db.ListParkInfoNew.size()) < kNewSlots; ++k)
    db.ListParkInfoNew.push_back(entryOf(ids[k]));
  db.SetTimeUpdateParkList(true);
}

std::optional<std::string> ImportedParkJson(const std::string& userName) {
  std::string why;
  std::string path = eng::Files::dataPath(ParkShare::kFolder) + "/" + ParkShare::SafeFileStem(userName) +
                     ParkShare::kExtension;
  if (!eng::Files::exists(path)) return std::nullopt;
  auto p = ParkShare::ReadFile(path, &why);
  if (!p || p->owner.userName != userName) return std::nullopt;
  return p->parkJson;
}

std::vector<VisitorInfo> MakeVisits(const DB& db, const std::string& userId, int64_t releaseMs, int64_t nowMs) {
  std::vector<VisitorInfo> out;
  if (nowMs <= releaseMs) return out;
  std::vector<BotInfo> ids = allIdentities(db, kPickSlots);
  if (ids.empty()) return out;
  const uint64_t seed = ParkSeed(userId);
  int64_t from = std::max(releaseMs, nowMs - kLookBackMs);
  // Hours are counted from the release, so the same release always gives the same visits.
  int64_t firstHour = (from - releaseMs) / kHourMs;
  int64_t lastHour = (nowMs - releaseMs) / kHourMs;
  int64_t day = -1;
  int today = 0;
  for (int64_t h = firstHour; h <= lastHour; ++h) {
    int64_t hourStart = releaseMs + h * kHourMs;
    int64_t d = h / 24;
    if (d != day) {
      day = d;
      today = 0;
    }
    uint64_t r = mix(seed ^ mix(static_cast<uint64_t>(h)));
    int count = static_cast<int>(r % (kMaxVisitsPerHour + 1));
    for (int k = 0; k < count && today < kMaxVisitsPerDay; ++k) {
      uint64_t v = mix(r + static_cast<uint64_t>(k) * 0x2545F4914F6CDD1DULL);
      int64_t t = hourStart + static_cast<int64_t>(v % static_cast<uint64_t>(kHourMs));
      if (t > nowMs || t < from) continue;
      const BotInfo& who = ids[(v >> 20) % ids.size()];
      int ex = 1 + static_cast<int>((v >> 40) % 5);
      bool open = ((v >> 50) & 3) != 0;
      out.emplace_back(who.UserName, who.UserDisplayName, who.StrWear, who.StrTrick, ex, eng::Clock::formatDate(t),
                       open);
      ++today;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const VisitorInfo& a, const VisitorInfo& b) {
    return eng::Clock::parseDate(a.VisitTime).value_or(0) < eng::Clock::parseDate(b.VisitTime).value_or(0);
  });
  if (out.size() > static_cast<size_t>(kMaxVisitorsKept))
    out.erase(out.begin(), out.end() - kMaxVisitorsKept);
  return out;
}

void UpdateVisitors(DB& db) {
  int64_t now = eng::Clock::nowMs();
  std::string release = Prefstash::ReadEncString(DB::KeyLastRelease);
  auto releaseMs = release.empty() ? std::nullopt : eng::Clock::parseDate(release);
  if (!releaseMs || db.IsParkClose()) {
    db.Visitors.clear();
    db.CurrentVisitor = 0;
    db.VisitAddEx = db.VisitAddVisitor = 0;
    return;
  }
  db.Visitors = MakeVisits(db, db.UserID, *releaseMs, now);
  int64_t last = *releaseMs;
  std::string check = eng::Prefs::getString(kKeyVisitCheck, "");
  if (!check.empty()) {
    if (auto c = eng::Clock::parseDate(check))
      last = std::max(last, *c);
    else
      eng::Log::warning("OtherParks: the stored visit count time is damaged, counting from the release");
  }
  // Visits before the last count were counted then; they are the starting visitor count.
  int before = 0;
  for (const VisitorInfo& v : db.Visitors)
    if (eng::Clock::parseDate(v.VisitTime).value_or(0) < last) ++before;
  db.GetVisitor(last, db.CurrentEx, before);
  if (db.VisitAddEx > 0) db.SaveState();
  eng::Prefs::setString(kKeyVisitors, visitorsToJson(db.Visitors));
  // One second past now, so a visit at exactly now is not counted twice.
  eng::Prefs::setString(kKeyVisitCheck, eng::Clock::formatDate(now + 1000));
  if (db.VisitAddVisitor > 0)
    eng::Log::info("OtherParks: " + std::to_string(db.VisitAddVisitor) + " visitors brought " +
                   std::to_string(db.VisitAddEx) + " EX");
}

}  // namespace OtherParks
