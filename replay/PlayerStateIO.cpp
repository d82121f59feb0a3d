/*
 * Copies the player's state from the DB singleton into a PlayerState and back. One list of field
 * pairs serves both directions, so a pair added there is captured and restored together. The trick
 * queues travel as ids, since TrickInfo pointers mean nothing in another run; applying them looks
 * each id up again.
 */
#include "replay/PlayerStateIO.h"

#include "data/DB.h"
#include "engine/log.h"

namespace replay {

namespace {
// The fields DB and the replay hold alike, for both directions.
template <class F>
void plainFields(DB& db, PlayerState& s, F&& f) {
  f(db.UserID, s.userId);
  f(db.UserDisplayName, s.displayName);
  f(db.Lang, s.lang);
  f(db.StrWear, s.wear);
  f(db.StrUnlockWear, s.unlockWear);
  f(db.StrUnlockJib, s.unlockJib);
  f(db.CurrentRankHistory, s.rankHistory);
  f(db.IsBot, s.bots);
  f(db.CurrentSta, s.stamina);
  f(db.StartRecover, s.startRecover);
  f(db.CurrentCoin, s.coin);
  f(db.CurrentFreeX, s.freeX);
  f(db.CurrentChargedX, s.chargedX);
  f(db.CurrentEx, s.ex);
  f(db.PhaseRental, s.phaseRental);
  f(db.RentalStartTime, s.rentalStart);
}
}  // namespace

PlayerState captureState() {
  DB& db = DB::instance();
  PlayerState s;
  plainFields(db, s, [](auto& d, auto& p) { p = d; });
  s.tricks = db.dbTrick.GetStrTrick();
  for (TrickInfo* t : db.dbTrick.queueTrickA)
    if (t) s.queueA.push_back(t->ID);
  for (TrickInfo* t : db.dbTrick.queueTrickG)
    if (t) s.queueG.push_back(t->ID);
  // A cursor equal to the queue's size is valid and stands past the last entry; Replay::parse
  // accepts the same range.
  s.cursorA = std::clamp(db.dbTrick.currentQueueA, 0, int(s.queueA.size()));
  s.cursorG = std::clamp(db.dbTrick.currentQueueG, 0, int(s.queueG.size()));
  s.botStock = db.GetStrBotStock();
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
  // Ids left out shorten the queue, so the cursor is capped again: [3, 7, 9] without 7 holds two
  // entries, and a cursor of 3 becomes 2.
  t.currentQueueA = std::min(s.cursorA, int(t.queueTrickA.size()));
  t.currentQueueG = std::min(s.cursorG, int(t.queueTrickG.size()));
}

void applyState(const PlayerState& in) {
  DB& db = DB::instance();
  // plainFields takes a non-const state because capturing writes to it, hence the copy of the
  // const input.
  PlayerState s = in;
  plainFields(db, s, [](auto& d, auto& p) { d = p; });
  // The texts that stand for tables are read through DB's own setters.
  db.dbTrick.SetTricksByStr(s.tricks);
  db.SetStrWear(s.wear, s.unlockWear);
  db.SetStrJib(s.unlockJib);
  db.SetBotStockByStr(s.botStock);
  db.gameMode = DB::GameMode::MYPARK;
  applyQueues(s);
}

}  // namespace replay
