/*
 * Supplies the parks of other riders and the visitors to the player's own park. Riders come from
 * the bot stock, topped up with made identities, and a park is generated from a seed taken from
 * the user name unless an imported park of that name exists. RebuildLists() and PrepareVisit() put
 * parks into the DB for browsing and visiting. UpdateVisitors() replays the visits since the
 * release through MakeVisits() and counts the new ones from a stored check time.
 */
#include "otherpark/OtherParks.h"

#include <algorithm>
#include <filesystem>
#include <array>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "data/DB.h"
#include "data/Prefstash.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/graphics.h"
#include "engine/prefs.h"
#include "park/ParkEditor.h"
#include "park/ParkGenerator.h"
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
  // With 9 stock riders and a total of 12, three more are made. A stock larger than the total is
  // not cut, so callers must apply their own limit.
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
  // The replace handler swaps invalid UTF-8 in a name for the replacement character; the default
  // handler would throw.
  return a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

uint64_t ParkSeed(const std::string& userName) { return ParkGenerator::SeedOf(userName); }

std::vector<BotInfo> MoreIdentities(const DB& db, int n) {
  std::vector<BotInfo> base = stock(db);
  std::vector<BotInfo> out;
  const int names = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  for (int k = 0; k < n; ++k) {
    // Looks and tricks come from the stock riders, so every code is one the game made.
    const BotInfo* src = base.empty() ? nullptr : &base[static_cast<size_t>(k) % base.size()];
    char user[16];
    std::snprintf(user, sizeof user, "sk%03d", k + 1);
    // There are 48 names, so k = 0 gives sk001 and Ren, while k = 48 gives sk049 and Ren2. The
    // user name carries the full count and stays unique when display names start over.
    std::string display = std::string(kNames[k % names]) + (k >= names ? std::to_string(k / names + 1) : "");
    out.emplace_back(user, display, src ? src->StrWear : WearCode::Default, src ? src->StrTrick : std::string(),
                     src ? src->Class : "N");
  }
  return out;
}

void RebuildLists(DB& db) {
  // Enough identities for both lists are asked for, so the new list can fill up even when nothing
  // has been imported.
  std::vector<BotInfo> ids = allIdentities(db, kPickSlots + kNewSlots);
  db.ListParkInfoPick.clear();
  for (int k = 0; k < kPickSlots && k < static_cast<int>(ids.size()); ++k) db.ListParkInfoPick.push_back(entryOf(ids[k]));
  db.ListParkInfoNew.clear();
  for (const ParkShare::SharedPark& p : ParkShare::ListImported()) {
    if (static_cast<int>(db.ListParkInfoNew.size()) >= kNewSlots) break;
    db.ListParkInfoNew.push_back({p.owner.userName, p.owner.displayName, p.owner.wear, p.owner.trick});
  }
  // Imported parks took their slots first. Starting at kPickSlots keeps a built-in identity from
  // showing in both lists.
  for (size_t k = kPickSlots; k < ids.size() && static_cast<int>(db.ListParkInfoNew.size()) < kNewSlots; ++k)
    db.ListParkInfoNew.push_back(entryOf(ids[k]));
  db.SetTimeUpdateParkList(true);
}

std::optional<std::string> ImportedParkJson(const std::string& userName) {
  if (auto p = ParkShare::ReadImported(userName)) return p->parkJson;
  return std::nullopt;
}

std::string ParkJsonFor(const std::string& userName) {
  // The import is looked up on every call and never stored in the map below, so a park imported
  // during the run replaces the generated one at the next call.
  if (auto imported = ImportedParkJson(userName)) return *imported;
  static std::map<std::string, std::string> made;
  auto it = made.find(userName);
  if (it == made.end()) it = made.emplace(userName, ParkEditor::GenerateOffline(ParkSeed(userName))).first;
  return it->second;
}

namespace {

constexpr int kPictureSide = 256;
constexpr float kPictureMetres = 200;  // the park seen from above, centred

// A view from above: every part's outline filled with its colour, lighter the higher its
// top, higher parts over lower ones, on a concrete ground with a faint grid.
eng::Image drawPlan(const std::string& userName) {
  struct Part {
    std::vector<eng::Vec2> hull;
    float top;
    eng::Color color;
  };
  std::vector<Part> parts;
  // Uses the same seed as ParkJsonFor(), so the plan matches the generated park. The returned text
  // is ignored here; only the callback's corners, top and colour matter.
  ParkEditor::GenerateOffline(ParkSeed(userName),
                              [&](const std::array<eng::Vec2, 8>& corners, float top, eng::Color color) {
                                // Convex hull of the eight corners (monotone chain).
                                std::vector<eng::Vec2> p(corners.begin(), corners.end());
                                // The chain needs its points ordered by x, then by y.
                                std::sort(p.begin(), p.end(), [](eng::Vec2 a, eng::Vec2 b) {
                                  return a.x < b.x || (a.x == b.x && a.y < b.y);
                                });
                                // Positive when b lies to the left of the line from o to a.
                                // Dropping points at zero or less leaves a counter-clockwise
                                // outline without collinear points, and the inside test further
                                // down depends on that direction.
                                auto cross = [](eng::Vec2 o, eng::Vec2 a, eng::Vec2 b) {
                                  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
                                };
                                // Both passes together push at most two entries for each of the
                                // eight corners.
                                std::vector<eng::Vec2> h(16);
                                size_t k = 0;
                                for (size_t i = 0; i < p.size(); ++i) {
                                  while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
                                  h[k++] = p[i];
                                }
                                // The second pass walks back along the upper side. The bound t
                                // stops it from removing points that the first pass settled.
                                for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
                                  while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
                                  h[k++] = p[i];
                                }
                                // The walk ends on its starting point, so the last entry is a
                                // repeat and is cut off.
                                h.resize(k > 1 ? k - 1 : k);
                                // A part that is only a line from above, such as a thin upright
                                // sheet, has no area to fill and is skipped.
                                if (h.size() >= 3) parts.push_back({std::move(h), top, color});
                              });
  // Painting from low to high lets higher parts cover lower ones; parts of equal height keep their
  // generation order.
  std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.top < b.top; });
  eng::Image img;
  img.width = img.height = kPictureSide;
  img.rgba.resize(size_t(kPictureSide) * kPictureSide * 4);
  // Metres per pixel: 200 / 256 = 0.78125.
  const float px = kPictureMetres / kPictureSide;
  auto put = [&](int x, int y, float r, float g, float b) {
    uint8_t* d = &img.rgba[(size_t(y) * kPictureSide + x) * 4];
    // Shading can push a channel above 1, and converting an out-of-range float to a byte is
    // undefined, so the clamp must come first.
    d[0] = uint8_t(std::clamp(r, 0.f, 1.f) * 255);
    d[1] = uint8_t(std::clamp(g, 0.f, 1.f) * 255);
    d[2] = uint8_t(std::clamp(b, 0.f, 1.f) * 255);
    d[3] = 255;
  };
  for (int y = 0; y < kPictureSide; ++y)
    for (int x = 0; x < kPictureSide; ++x) {
      // A line every 16 pixels is one every 12.5 m.
      const bool line = x % 16 == 0 || y % 16 == 0;
      const float g = line ? 0.50f : 0.56f;
      put(x, y, g, g + 0.01f, g + 0.03f);
    }
  for (const Part& part : parts) {
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (eng::Vec2 v : part.hull) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minZ = std::min(minZ, v.y), maxZ = std::max(maxZ, v.y);
    }
    // A top at 4 m gives 0.5 * 0.35 = 0.175, so a colour channel of 0.4 becomes 0.4 * 0.975 +
    // 0.0525 = 0.4425. From 8 m up the lift stays at 0.35.
    const float lift = std::clamp(part.top / 8.0f, 0.0f, 1.0f) * 0.35f;
    // The park's centre, 0 m, falls in pixel 128. Parts reaching past the picture give indices
    // outside it, which the loops below cut to the valid range.
    auto toPx = [&](float m) { return int(std::floor((m + kPictureMetres / 2) / px)); };
    // North (+z) at the top of the picture.
    for (int x = std::max(0, toPx(minX)); x <= std::min(kPictureSide - 1, toPx(maxX)); ++x)
      for (int yz = std::max(0, toPx(minZ)); yz <= std::min(kPictureSide - 1, toPx(maxZ)); ++yz) {
        // Tests the pixel's centre: column 128 stands for 0.39 m.
        const eng::Vec2 c{(x + 0.5f) * px - kPictureMetres / 2, (yz + 0.5f) * px - kPictureMetres / 2};
        bool inside = true;
        for (size_t i = 0; i < part.hull.size() && inside; ++i) {
          eng::Vec2 a = part.hull[i], b = part.hull[(i + 1) % part.hull.size()];
          // A point exactly on an edge counts as inside, so parts that touch leave no seam.
          inside = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0;
        }
        if (!inside) continue;
        const eng::Color& k = part.color;
        put(x, kPictureSide - 1 - yz, k.r * (0.8f + lift) + lift * 0.3f, k.g * (0.8f + lift) + lift * 0.3f,
            k.b * (0.8f + lift) + lift * 0.3f);
      }
  }
  return img;
}

}  // namespace

// Tries the pictures already shown, then an imported park's own, then the file kept on disk, and
// draws a plan only if all of these yield nothing. A source that gives a null texture simply leads
// to the next.
std::shared_ptr<eng::Texture> ParkPicture(const std::string& userName) {
  static std::map<std::string, std::shared_ptr<eng::Texture>> shown;
  if (auto it = shown.find(userName); it != shown.end()) return it->second;
  const std::string texPath = "Texture/park/" + userName;
  std::shared_ptr<eng::Texture> tex;
  // An imported park brings its own picture.
  if (auto p = ParkShare::ReadImported(userName)) tex = ParkShare::DecodeJpeg(p->pictureJpeg, texPath);
  const std::string cached = eng::Files::dataPath(std::string(ParkShare::kFolder) + "/pictures/" +
                                                  ParkShare::SafeFileStem(userName) + ".jpg");
  if (!tex) {
    if (auto bytes = eng::Files::readText(cached))
      tex = ParkShare::DecodeJpeg(std::vector<uint8_t>(bytes->begin(), bytes->end()), texPath);
  }
  if (!tex) {
    eng::Image img = drawPlan(userName);
    std::vector<uint8_t> jpeg = eng::Screen::encodeJpeg(img, 85);
    std::error_code ec;
    std::filesystem::create_directories(eng::Files::dataPath(std::string(ParkShare::kFolder) + "/pictures"), ec);
    // A failed write costs only the kept copy: the picture just drawn is still returned and
    // remembered for this run.
    if (jpeg.empty() || !eng::Files::writeText(cached, std::string(jpeg.begin(), jpeg.end())))
      eng::Log::warning("OtherParks: the picture of " + userName + "'s park could not be kept in " + cached);
    tex = std::make_shared<eng::Texture>();
    tex->path = texPath;
    // The image is moved only now because the encoder above still needed its pixels.
    tex->image = std::move(img);
  }
  shown[userName] = tex;
  return tex;
}

namespace {
std::string& lastVisited() {
  static std::string name;
  return name;
}
}  // namespace

const std::string& LastVisited() { return lastVisited(); }

void PrepareVisit(DB& db, const std::string& userName, const std::string& displayName, const std::string& wear,
                  const std::string& trick) {
  lastVisited() = userName;
  db.CurrentParkOwnerName = userName;
  db.dbJib.JsonParkOther = ParkJsonFor(userName);
  for (const auto* list : {&db.ListParkInfoPick, &db.ListParkInfoNew})
    for (const Entry& e : *list)
      if (!e.empty() && e[0] == userName) return;
  // Reached only when neither list has this owner, so a repeated visit adds no second entry.
  db.ListParkInfoNew.push_back({userName, displayName.empty() ? userName : displayName,
                                wear.empty() ? std::string(WearCode::Default) : wear, trick});
}

std::vector<VisitorInfo> MakeVisits(const DB& db, const std::string& userId, int64_t releaseMs, int64_t nowMs) {
  std::vector<VisitorInfo> out;
  // Also keeps every difference from the release below from being negative.
  if (nowMs <= releaseMs) return out;
  std::vector<BotInfo> ids = allIdentities(db, kPickSlots);
  if (ids.empty()) return out;
  const uint64_t seed = ParkSeed(userId);
  int64_t from = std::max(releaseMs, nowMs - kLookBackMs);
  // Hours are counted from the release, so the same release always gives the same visits.
  int64_t firstHour = (from - releaseMs) / kHourMs;
  // With a release at 10:00 and now at 12:30, hours 0 to 2 are walked. The last is only partly
  // over, so visits drawn after 12:30 are dropped in the loop.
  int64_t lastHour = (nowMs - releaseMs) / kHourMs;
  int64_t day = -1;
  int today = 0;
  for (int64_t h = firstHour; h <= lastHour; ++h) {
    int64_t hourStart = releaseMs + h * kHourMs;
    // Days are blocks of 24 hours since the release, not calendar days, and the daily limit starts
    // afresh with each block.
    int64_t d = h / 24;
    if (d != day) {
      day = d;
      today = 0;
    }
    // The hour is hashed before it meets the seed, so neighbouring hours give unrelated draws. The
    // remainder below then runs from 0 to kMaxVisitsPerHour inclusive.
    uint64_t r = mix(seed ^ mix(static_cast<uint64_t>(h)));
    int count = static_cast<int>(r % (kMaxVisitsPerHour + 1));
    for (int k = 0; k < count && today < kMaxVisitsPerDay; ++k) {
      uint64_t v = mix(r + static_cast<uint64_t>(k) * 0x2545F4914F6CDD1DULL);
      int64_t t = hourStart + static_cast<int64_t>(v % static_cast<uint64_t>(kHourMs));
      // A visit outside the window is skipped before it counts towards the daily limit.
      if (t > nowMs || t < from) continue;
      const BotInfo& who = ids[(v >> 20) % ids.size()];
      // Further choices reuse v from higher bits instead of hashing again. Ex runs from 1 to 5,
      // and open is false only when both its bits are 0, about one visit in four.
      int ex = 1 + static_cast<int>((v >> 40) % 5);
      bool open = ((v >> 50) & 3) != 0;
      out.emplace_back(who.UserName, who.UserDisplayName, who.StrWear, who.StrTrick, ex, eng::Clock::formatDate(t),
                       open);
      ++today;
    }
  }
  // Hours come in order, but the visits within one do not. Sorting by time also puts the oldest in
  // front, which is where the trim below removes them.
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
  // Without a readable release date, or with the park closed, the list and the totals are cleared.
  // The stored check time is left as it is.
  if (!releaseMs || db.IsParkClose()) {
    db.Visitors.clear();
    db.CurrentVisitor = 0;
    db.VisitAddEx = db.VisitAddVisitor = 0;
    return;
  }
  db.Visitors = MakeVisits(db, db.UserID, *releaseMs, now);
  // Counting starts at the later of the release and the last check, so a check time left from
  // before a new release has no effect.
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
