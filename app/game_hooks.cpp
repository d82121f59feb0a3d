// What the headless runner reads from the game: the player's skater for the trace
// and a few totals for the summary.
#include "app/game_hooks.h"

#include "app/headless.h"
#include "appearance/Avater.h"
#include "appearance/SkaterEdit.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "data/DB.h"
#include "otherpark/OtherParks.h"
#include "engine/files.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "scene/BattleManager.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterScore.h"
#include "skater/SkaterState.h"

namespace app {
namespace {
Skater* player() {
  for (Skater* s : DB::instance().Skaters)
    if (s && !s->gameObject()->isDestroyed() && s->IsPlayer()) return s;
  return nullptr;
}

// Highest points of one closed count and their sum, watched every step.
struct Totals {
  double best = 0;
  bool seenPlayer = false;
  // Every skater after every physics step: positions that are not numbers, and the
  // longest run of steps one spent under the ground (the put-back takes one step).
  long nonFinite = 0;
  int longestUnder = 0;
  float lowestY = 0;
  std::map<const Skater*, int> under;
} gTotals;

class SkaterWatch : public eng::WorldSystem {
 public:
  void fixedStep(float) override {
    if (!DB::hasInstance()) return;
    for (Skater* s : DB::instance().Skaters) {
      if (!s || s->gameObject()->isDestroyed()) continue;
      eng::Vec3 p = s->transform().position();
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        ++gTotals.nonFinite;
        continue;
      }
      gTotals.lowestY = std::min(gTotals.lowestY, p.y);
      int& n = gTotals.under[s];
      n = p.y < Skater::LostBelowY ? n + 1 : 0;
      gTotals.longestUnder = std::max(gTotals.longestUnder, n);
    }
  }
};

long peakResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}
}  // namespace

bool saveGameState() {
  // Fields changed directly in the last moments are written before the store is flushed.
  if (DB::hasInstance()) DB::instance().SaveState();
  eng::Prefs::flush();
  return !saveFailed();
}

// The battle of the run, once its result is in.
nlohmann::json battleSummary() {
  const BattleManager::Report& r = BattleManager::LastReport();
  nlohmann::json b;
  b["done"] = r.done;
  if (!r.done) {
    if (BattleManager* bm = BattleManager::instance()) b["phase"] = bm->Phase();
    return b;
  }
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : r.ranking)
    rows.push_back({{"name", row.name}, {"score", row.score}, {"player", row.player}, {"class", row.cls}});
  b["ranking"] = rows;
  b["rank"] = r.rankMine;
  b["ex"] = r.addEx;
  b["rankHistory"] = r.rankHistory;
  b["class"] = r.classAfter;
  return b;
}

bool saveFailed() { return eng::Prefs::failedFlushes() > 0 || eng::Files::failedWrites() > 0; }

void installGameHooks() {
  gTotals = {};
  if (eng::World::exists()) eng::World::current().addSystem(std::make_unique<SkaterWatch>());
  BattleManager::ClearReport();
  // A battle run ends two seconds after its result.
  setDoneProvider([] {
    const BattleManager::Report& r = BattleManager::LastReport();
    return r.done && eng::Time::unscaledTime() - r.endedAt >= 2.0;
  });
  setTraceProvider([](TraceRow& r) {
    Skater* s = player();
    if (!s) return false;
    gTotals.seenPlayer = true;
    eng::Vec3 p = s->transform().position();
    eng::Vec3 v = s->Rigi ? s->Rigi->velocity() : eng::Vec3{0};
    r.state = s->skst ? SkaterState::Name(s->skst->state) : "DEFAULT";
    r.x = p.x, r.y = p.y, r.z = p.z;
    r.vx = v.x, r.vy = v.y, r.vz = v.z;
    r.yy = s->yy;
    r.DisHigh = s->DisHigh;
    r.grindType = s->grind ? int(s->grind->grindType) : 0;
    r.CurrentScore = s->score ? long(s->score->CurrentScore) : 0;
    if (s->score) gTotals.best = std::max(gTotals.best, double(s->score->SumExScore));
    return true;
  });
  setSummaryProvider([](nlohmann::json& j) {
    Skater* s = player();
    j["player"] = s != nullptr;
    j["score"] = s && s->score ? double(s->score->SumExScore) : gTotals.best;
    j["state"] = s && s->skst ? SkaterState::Name(s->skst->state) : "";
    int jibs = 0;
    for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag("Jib"))
      if (g->transform().position().y > -50) ++jibs;
    j["parkObjects"] = jibs;
    j["skaters"] = int(DB::instance().Skaters.size());
    j["coin"] = DB::instance().CurrentCoin;
    j["stamina"] = DB::instance().CurrentSta;
    if (BattleManager::LastReport().done || BattleManager::instance()) j["battle"] = battleSummary();
    j["ex"] = DB::instance().CurrentEx;
    // What the player's skater wears, read from its avatar.
    j["wear"] = s && s->skedi && s->skedi->avater ? WearCode::ToString(s->skedi->avater->Record()) : "";
    j["x"] = DB::instance().GetTotalX();
    int owned = 0;
    for (int v : DB::instance().dbTrick.Tricks) owned += v < 0 ? -v : v;
    j["trickCopies"] = owned;
    const eng::Widget* trick = eng::UI::find("goTrick");
    j["trickScreen"] = trick && trick->visibleInHierarchy();
    j["name"] = DB::instance().UserDisplayName;
    j["language"] = DB::instance().Lang;
    j["bots"] = DB::instance().IsBot;
    // The park ridden at the end ("own", "battle" or the visited owner's user name) and
    // the last owner whose park was visited in the run.
    const DB& db = DB::instance();
    j["park"] = db.gameMode == DB::GameMode::OTHERPARK ? db.CurrentParkOwnerName
                : db.gameMode == DB::GameMode::BATTLE  ? std::string("battle")
                                                       : std::string("own");
    j["visited"] = OtherParks::LastVisited();
    j["visitors"] = db.CurrentVisitor;
    j["visitEx"] = db.VisitAddEx;
    j["nonFinite"] = gTotals.nonFinite;
    j["lowestY"] = gTotals.lowestY;
    j["longestUnderGroundSteps"] = gTotals.longestUnder;
    j["peakRssKb"] = peakResidentKb();
  });
}

}  // namespace app
