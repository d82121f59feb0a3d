// Where other skaters' parks and the visitors of the player's park come from, offline.
//
// Picked parks belong to the built-in skater identities (the bot stock and more made from
// it); each owner's park is made by the park generator from a seed derived from the
// owner's user name, so an owner always has the same park. New parks are the ones the
// player imported (ParkShare), newest first, then more generated owners.
//
// Visitors: while the player's park is released, built-in skaters visit it over real
// time, a few an hour, at most kMaxVisitsPerDay a day, each made from the user id and the
// hour, so the same clock always gives the same visitors. The list is also kept in the
// store ("VISITORS") so a restart shows what the last start showed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/BotInfo.h"

class DB;
namespace eng {
struct Texture;
}

namespace OtherParks {

constexpr int kPickSlots = 24;
constexpr int kNewSlots = 48;
constexpr int kMaxVisitsPerHour = 3;
constexpr int kMaxVisitsPerDay = 24;
constexpr int kMaxVisitorsKept = 100;
constexpr const char* kKeyVisitors = "VISITORS";        // plain: the visitor list, JSON
constexpr const char* kKeyVisitCheck = "VISIT_CHECK";  // plain: when visits were last counted

// A park list entry: 0 user name, 1 display name, 2 wear code, 3 trick string.
using Entry = std::vector<std::string>;

// The seed of an owner's generated park (the generator's seed of the name).
uint64_t ParkSeed(const std::string& userName);

// The built-in identities beyond the bot stock, n of them, made from the stock.
std::vector<BotInfo> MoreIdentities(const DB& db, int n);

// Rebuilds DB.ListParkInfoPick and DB.ListParkInfoNew and records the update
// (SetTimeUpdateParkList(true)).
void RebuildLists(DB& db);

// The park text of an imported owner; nullopt for an owner whose park is generated.
std::optional<std::string> ImportedParkJson(const std::string& userName);

// The park text of any owner: the imported park, else the one the generator makes from
// the owner's name (made away from the scene, kept for the run).
std::string ParkJsonFor(const std::string& userName);

// The picture of an owner's park: the imported file's picture when it has one, else a
// view from above of the owner's park, drawn once and kept in the data folder
// (parks/pictures/<owner>.jpg). Never nullptr.
std::shared_ptr<eng::Texture> ParkPicture(const std::string& userName);

// Before going to an owner's park: the owner is recorded and the owner's park text is the
// one the park change deploys (DB.dbJib.JsonParkOther). An owner met outside the park
// lists (a visitor) joins the new list, so the bot there can wear the owner's look. The
// player's own park file is never involved.
void PrepareVisit(DB& db, const std::string& userName, const std::string& displayName = "",
                  const std::string& wear = "", const std::string& trick = "");
// The owner of the last park visited in this run ("" when none was).
const std::string& LastVisited();

// The visits of a park released at releaseMs, up to nowMs, oldest first (at most
// kMaxVisitorsKept, the newest kept).
std::vector<VisitorInfo> MakeVisits(const DB& db, const std::string& userId, int64_t releaseMs, int64_t nowMs);

// At start-up: fills DB.Visitors (nothing when the park is closed), counts the visits
// since the last count into EX and the visitor count (DB.GetVisitor), stores the list
// and the count time.
void UpdateVisitors(DB& db);

}  // namespace OtherParks
