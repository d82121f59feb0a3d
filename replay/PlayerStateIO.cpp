#include "replay/PlayerStateIO.h"

#include "data/DB.h"
#include "engine/log.h"

namespace replay {

PlayerState captureState() {
  DB& db = DB::instance();
  PlayerState s;
  s.userId = db.UserID;
  s.displayName = db.UserDisplayName;
  s.lang = db.Lang;
  s.tricks = db.dbTrick.GetStrTrick();
  for (TrickInfo* t : db.dbTrick.queueTrickA)
    if (t) s.queueA.push_back(t->ID);
  for (TrickInfo* t : db.dbTrick.queueTrickG)
    if (t) s.queueG.push_back(t->ID);
  s.cursorA = std::clamp(db.dbTrick.currentQueueA, 0, int(s.queueA.size()));
  s.cursorG = std::clamp(db.dbTrick.currentQueueG, 0, int(s.queueG.size()));
  s.wear = db.StrWear;
  s.unlockWear = db.StrUnlockWear;
  s.unlockJib = db.StrUnlockJib;
  s.rankHistory = db.CurrentRankHistory;
  s.botStock = db.GetStrBotStock();
  s.bots = db.IsBot;
  s.stamina = db.CurrentSta;
  s.startRecover = db.StartRecover;
  s.coin = db.CurrentCoin;
  s.freeX = db.CurrentFreeX;
  s.chargedX = db.CurrentChargedX;
  s.ex = db.CurrentEx;
  s.phaseRental = db.PhaseRental;
  s.rentalStart = db.RentalStartTime;
  return s;
}

void applyQueues(const PlayerState& s) {
  DBTrick& t = DB::instance().dbTrick;
  auto build = [&](const std::vector<int>& ids, std::vector<TrickInfo*>& q) {
    q.clear();
    for (int id : ids) {
      if (TrickInfo* ti = t.GetTrickInfo(id)) q.push_back(ti);
      else eng::Log::warning("replay: trick " + std::to_string(id) + " is not in the catalog; left out of the queue");
    }
  };
  build(s.queueA, t.queueTrickA);
  build(s.queueG, t.queueTrickG);
  t.currentQueueA = std::min(s.cursorA, int(t.queueTrickA.size()));
  t.currentQueueG = std::min(s.cursorG, int(t.queueTrickG.size()));
}

void applyState(const PlayerState& s) {
  DB& db = DB::instance();
  db.UserID = s.userId;
  db.UserDisplayName = s.displayName;
  db.Lang = s.lang;
  db.dbTrick.SetTricksByStr(s.tricks);
  db.SetStrWear(s.wear, s.unlockWear);
  db.SetStrJib(s.unlockJib);
  db.CurrentRankHistory = s.rankHistory;
  db.SetBotStockByStr(s.botStock);
  db.IsBot = s.bots;
  db.CurrentSta = s.stamina;
  db.StartRecover = s.startRecover;
  db.CurrentCoin = s.coin;
  db.CurrentFreeX = s.freeX;
  db.CurrentChargedX = s.chargedX;
  db.CurrentEx = s.ex;
  db.PhaseRental = s.phaseRental;
  db.RentalStartTime = s.rentalStart;
  db.gameMode = DB::GameMode::MYPARK;
  applyQueues(s);
}

}  // namespace replay
