/*
 * Runs a battle from the entry of the bots to the result screen. TimeManager's wait callback adds
 * one bot at a time through entryStep(); once the park is full, named scheduler calls lead through
 * PrepareBattle() and showEntryList() to StartBattle(). From there the battle clock drives
 * battleGo(), onFinish() and endFinish(), which ranks the skaters, pays the EX and fills the
 * report. One-way flags such as prepared_, started_ and ended_ keep repeated calls from running a
 * step twice and tell Phase() where the battle stands. The skaters themselves live in the DB's
 * list, and sortedPlayers is a ranked view of it that ReList() rebuilds.
 */
#include "scene/BattleManager.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scenes.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "scene/ProgressManager.h"
#include "scene/TimeManager.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"
#include "skater/SkaterScore.h"
#include "skater/SkaterState.h"
#include "sound/GameSound.h"
#include "ui/Lang.h"
#include "ui/UIBattle.h"
#include "ui/UIController.h"
#include "ui/UISkate.h"

namespace {
BattleManager* g_instance = nullptr;
// Kept outside the manager so the result can still be read after the battle scene is gone; the
// next battle's awake() clears it.
BattleManager::Report g_report;

// Schedules a call under an owner and a name, by which pending() and cancel() find it again.
// Without a world nothing is scheduled and fn never runs.
void later(const void* owner, const std::string& name, float seconds, std::function<void()> fn) {
  if (eng::World::exists()) eng::World::current().scheduler().invoke(owner, name, seconds, std::move(fn));
}

bool pending(const void* owner, const std::string& name) {
  return eng::World::exists() && eng::World::current().scheduler().isInvoking(owner, name);
}

void cancel(const void* owner, const std::string& name) {
  if (eng::World::exists()) eng::World::current().scheduler().cancelInvoke(owner, name);
}

GameSound* sound() {
  eng::GameObject* attach = eng::GameObject::find("Attach");
  return attach ? attach->getComponent<GameSound>() : nullptr;
}

void stopBody(Skater* s) {
  if (!s || !s->Rigi) return;
  s->Rigi->setVelocity(eng::Vec3{0});
  s->Rigi->setAngularVelocity(eng::Vec3{0});
}

// Turns a skater to a heading and keeps its riding heading with it.
void faceHeading(Skater* s, float headingDeg) {
  eng::Transform& t = s->transform();
  t.setEulerAngles({0, headingDeg, 0});
  s->yy = t.eulerAngles().y;
}

// Heading in degrees on the ground plane, 0 along +z and 90 along +x; height is ignored. From (0,
// 0, 0) to (10, 5, 0) gives 90.
float headingTo(const eng::Vec3& from, const eng::Vec3& to) {
  eng::Vec3 d = to - from;
  return glm::degrees(std::atan2(d.x, d.z));
}
}  // namespace

BattleManager* BattleManager::instance() { return g_instance; }

const BattleManager::Report& BattleManager::LastReport() { return g_report; }
void BattleManager::ClearReport() { g_report = Report{}; }

// EX for places one to three, falling as the rank sum grows. The division drops the remainder: a
// sum of 35 gives b = 19 - 25/10 = 17 and so {51, 34, 17}.
std::array<int, 3> BattleManager::AchievesFor(const std::string& rankHistory) {
  const int s = DB::GetSumRank(rankHistory);
  const int b = 19 - (s - 10) / 10;
  return {3 * b, 2 * b, b};
}

// The name label wins while it has text, then UserName; a null skater gives an empty name.
std::string BattleManager::NameOf(const Skater* s) {
  if (!s) return "";
  if (s->txmName && !s->txmName->text.empty()) return s->txmName->text;
  return s->UserName;
}

void BattleManager::awake() {
  g_instance = this;
  ClearReport();  // a new battle
}

void BattleManager::onDestroy() {
  // Another manager may have registered itself by now, and its pointer must survive this one's
  // end.
  if (g_instance == this) g_instance = nullptr;
  // A battle left while paused must not leave the next scene frozen.
  if (paused_) eng::Time::setTimeScale(1);
}

void BattleManager::start() {
  // References that are already set are kept; only the empty ones are looked up.
  if (!progressManager) progressManager = ProgressManager::instance();
  if (!timeManager) timeManager = gameObject()->getComponent<TimeManager>();
  if (!uiBattle) uiBattle = UIBattle::instance();
  if (!cameraController) cameraController = CameraController::instance();
  if (uiBattle) {
    uiBattle->battleManager = this;
    uiBattle->Init();
  }
  if (timeManager) timeManager->ActBattleWait = [this] { entryStep(); };
  // Fixed before the battle: endFinish() updates the rank history before it pays, so the reward
  // still follows the rank the player came in with.
  Achieves = AchievesFor(DB::instance().CurrentRankHistory);
}

Skater* BattleManager::player() const {
  for (Skater* s : DB::instance().Skaters)
    if (s && s->IsPlayer()) return s;
  // Falls back to the progress manager's skater when the list holds no player. The result can be
  // null, so callers check it.
  return progressManager ? progressManager->skater : nullptr;
}

// ------------------------------------------------------------------ entries

void BattleManager::Entry(int nmb, const std::string& dname) {
  if (DB::instance().Skaters.size() > kMaxSkaters) return;
  if (!uiBattle) return;
  // nmb counts from 0 and list rows from 1, so skater 0 goes into row 1. The dashes stand where
  // the score will be.
  uiBattle->SetList(nmb + 1, dname, "-----");
  uiBattle->ShowMes(Tx(dname + " が入場しました", dname + " is come in."), UIBattle::kWhite);
}

// Runs at the end of each entry wait and adds one bot, then starts the next wait, until the list
// holds kMaxSkaters.
void BattleManager::entryStep() {
  DB& db = DB::instance();
  if (db.Skaters.size() < kMaxSkaters) {
    if (progressManager) progressManager->PutBot();
    // The next bot comes after the next wait.
    if (timeManager) timeManager->battleParkIn();
    return;
  }
  // The wait callback stays set until PrepareBattle() clears it, so a further call could arrive
  // here; the check keeps it from scheduling the step again.
  if (!pending(this, "prepareBattle"))
    later(this, "prepareBattle", kPrepareSeconds, [this] {
      // Goes through the player's skater when it belongs to this battle, otherwise straight to the
      // manager.
      if (Skater* p = player(); p && p->battleManager == this) p->prepareBattle();
      else PrepareBattle();
    });
}

void BattleManager::PrepareBattle() {
  if (prepared_ || pending(this, "showEntryList")) return;
  prepared_ = true;
  // Ends the entries: no further wait can reach entryStep().
  if (timeManager) timeManager->ActBattleWait = nullptr;
  if (progressManager && progressManager->uiController) progressManager->uiController->ShowSkateUI(false);
  if (GameSound* gs = sound()) gs->EndWait();
  RelistBeforeBattle();
  if (uiBattle) {
    uiBattle->ShowMes(Tx("バトルを開始します", "Start the battle."), UIBattle::kWhite);
    uiBattle->LoadEntryThumbnail();
  }
  later(this, "showEntryList", kPrepareSeconds, [this] { showEntryList(); });
}

void BattleManager::showEntryList() {
  entryListShown_ = true;
  // The camera takes its line-up view first, because lookAfter() turns the skaters by the camera's
  // position.
  if (cameraController) {
    cameraController->mode = CameraController::BATTLEPAUSE;
    cameraController->BattlePauseStep();
  }
  lookAfter();
  if (uiBattle) uiBattle->ShowEntryList(true);
  later(this, "startBattle", kEntryListSeconds, [this] {
    if (Skater* p = player(); p && p->battleManager == this) p->startBattle();
    else StartBattle();
  });
}

void BattleManager::StartBattle() {
  // Does nothing before the entry list has shown, and nothing on a second call.
  if (started_ || !entryListShown_) return;
  started_ = true;
  // When the start comes before the list's time is up, the timed call is still waiting and is
  // dropped here.
  cancel(this, "startBattle");
  DB& db = DB::instance();
  if (Skater* p = player()) {
    stopBody(p);
    eng::Vec3 pos = db.GetRandomPosition();
    p->transform().setPosition(pos);
    // Faces the middle of the park, x = 0 and z = 0; the height of 10 has no effect on the
    // heading.
    faceHeading(p, headingTo(pos, {0, 10, 0}));
    if (p->skst) p->skst->ToState(SkaterState::State::IDLE, true);
  }
  // Releases the bots that lookAfter() paused for the line-up.
  for (Skater* s : db.Skaters)
    if (s && s->IsAi && s->skai) s->skai->EndPause();
  if (GameSound* gs = sound()) gs->StartBattle();
  if (uiBattle) uiBattle->ShowEntryList(false);
  if (progressManager && progressManager->uiController) progressManager->uiController->ShowSkateUI(true);
  if (cameraController) cameraController->SetSkatePosition();
  if (timeManager) {
    timeManager->StartTimer();
    timeManager->ActBattleGo = [this] { battleGo(); };
    timeManager->ActOnFinish = [this] { onFinish(); };
    timeManager->ActEndFinish = [this] { endFinish(); };
  }
}

// The clock calls these every frame of their second; each acts once.
void BattleManager::battleGo() {
  if (goDone_) return;
  goDone_ = true;
  ReList();
  for (Skater* s : DB::instance().Skaters)
    if (s && s->score) s->score->StartAttackBattle();
}

void BattleManager::onFinish() {
  if (finishDone_) return;
  finishDone_ = true;
  if (progressManager && progressManager->uiController) progressManager->uiController->ShowSkateUI(false);
  if (uiBattle) uiBattle->RemoveList();
}

void BattleManager::endFinish() {
  if (ended_) return;
  ended_ = true;
  DB& db = DB::instance();
  // Attacks are closed before ReList(), so the final ranking reads the scores as EndAttack()
  // leaves them.
  for (Skater* s : db.Skaters)
    if (s && s->score) s->score->EndAttack();
  ReList();
  const std::vector<int> order = GetRankOrder();
  if (uiBattle) uiBattle->ShowResult(order);
  if (GameSound* gs = sound()) gs->stop();
  db.UpdRankHistory(rankMine);
  AddEx = 0;
  // Only the first three places earn EX. With {51, 34, 17}, second place reads Achieves[1] and
  // adds 34; from fourth place on AddEx stays 0.
  if (rankMine >= 1 && rankMine <= 3) {
    AddEx = Achieves[rankMine - 1];
    db.CurrentEx += AddEx;
    db.SaveState();
  }
  // The line-up: the winner in front, everyone facing the camera.
  if (cameraController) {
    cameraController->mode = CameraController::BATTLEPAUSE;
    cameraController->BattlePauseStep();
  }
  lookAfter(order);
  if (uiBattle) uiBattle->ShowEndButton();

  // Filled after UpdRankHistory(), so the history and class in the report already include this
  // battle.
  g_report = Report{};
  g_report.done = true;
  for (Skater* s : sortedPlayers)
    g_report.ranking.push_back({NameOf(s), s && s->score ? UISkate::RoundEven(s->score->TotalScoreBattle) : 0,
                                s && s->IsPlayer(), s ? s->UserClass : ""});
  g_report.rankMine = rankMine;
  g_report.addEx = AddEx;
  g_report.rankHistory = db.CurrentRankHistory;
  g_report.classAfter = DB::GetClass(db.CurrentRankHistory);
  g_report.endedAt = eng::Time::unscaledTime();
  eng::Log::info("BATTLE: rank " + std::to_string(rankMine) + ", EX " + std::to_string(AddEx));
}

// ------------------------------------------------------------------ ranking

void BattleManager::ReList() {
  // Rebuilds the ranking from the DB's list, highest battle score first, and writes it to the list
  // rows, the skaters' rank labels and rankMine.
  const auto& sk = DB::instance().Skaters;
  sortedPlayers.clear();
  for (Skater* s : sk)
    if (s) sortedPlayers.push_back(s);
  auto scoreOf = [](const Skater* s) { return s->score ? s->score->TotalScoreBattle : 0.0f; };
  // A stable sort keeps entry order between equal scores: 120, 300, 120 rank 2, 1, 3. A skater
  // without a score component counts as 0.
  std::stable_sort(sortedPlayers.begin(), sortedPlayers.end(),
                   [&](const Skater* a, const Skater* b) { return scoreOf(a) > scoreOf(b); });
  for (size_t i = 0; i < sortedPlayers.size(); ++i) {
    Skater* s = sortedPlayers[i];
    const int r = static_cast<int>(i) + 1;
    if (uiBattle) {
      // Rounding is for display only. The order comes from the unrounded scores, so two rows may
      // show the same number in different places.
      uiBattle->SetList(r, NameOf(s), std::to_string(UISkate::RoundEven(scoreOf(s))));
      // SetColor() counts rows from 0, while SetList() counts them from 1.
      uiBattle->SetColor(r - 1, s->IsPlayer() ? UIBattle::kCyan : UIBattle::kWhite);
    }
    s->SetTxmRank(r);
    if (s->IsPlayer()) rankMine = r;
  }
}

// Turns the ranking into positions in the DB's list, as ShowResult() and lookAfter() take them:
// with skaters A, B, C ranked B, C, A it returns {1, 2, 0}. Call ReList() first; a skater no
// longer in the DB's list is left out.
std::vector<int> BattleManager::GetRankOrder() const {
  const auto& sk = DB::instance().Skaters;
  std::vector<int> out;
  for (const Skater* s : sortedPlayers) {
    auto it = std::find(sk.begin(), sk.end(), s);
    if (it != sk.end()) out.push_back(static_cast<int>(it - sk.begin()));
  }
  return out;
}

void BattleManager::RelistBeforeBattle() {
  // There are no scores to sort by yet, so rows and rank labels follow the order of entry.
  if (uiBattle) uiBattle->ResetListBySkaters();
  const auto& sk = DB::instance().Skaters;
  for (size_t i = 0; i < sk.size(); ++i)
    if (sk[i]) sk[i]->SetTxmRank(static_cast<int>(i) + 1);
}

void BattleManager::lookAfter(const std::vector<int>& order) {
  const auto& sk = DB::instance().Skaters;
  std::vector<int> idx = order;
  // Without an order, as for the entry list, skaters take the places in order of entry. After the
  // battle, the first index is the winner's and gets the first place.
  if (idx.empty()) {
    idx.resize(sk.size());
    std::iota(idx.begin(), idx.end(), 0);
  }
  const eng::Vec3 cam = cameraController ? cameraController->GetHorizontalPosition() : eng::Vec3{-72, 0, 64};
  // Skaters beyond the number of places are neither moved nor paused here.
  for (size_t i = 0; i < idx.size() && i < posResultByRank.size(); ++i) {
    if (idx[i] < 0 || idx[i] >= static_cast<int>(sk.size())) continue;
    Skater* s = sk[idx[i]];
    if (!s) continue;
    // The bot is paused before it is placed, so its AI does not steer it out of the line-up;
    // StartBattle() ends the pause.
    if (s->IsAi && s->skai) s->skai->ToPause(true);
    stopBody(s);
    const eng::Vec3 p = posResultByRank[i];
    s->transform().setPosition(p);
    // The figure stands across its board: turned half round from the camera, its
    // face and the board's top show.
    faceHeading(s, headingTo(p, cam) + 180.0f);
    if (s->skst) s->skst->ToState(SkaterState::State::IDLE, true);
  }
}

void BattleManager::EndBattle() {
  if (paused_) {
    // With paused_ cleared, onDestroy() no longer restores the time scale, so it is restored here
    // before the scene loads.
    paused_ = false;
    eng::Time::setTimeScale(1);
  }
  DB& db = DB::instance();
  db.gameMode = DB::GameMode::MYPARK;
  eng::Scenes::load("SoloPark");
}

std::string BattleManager::Phase() const {
  // Earlier flags stay set as the battle moves on, so the latest phase is tested first.
  if (ended_) return "result";
  if (started_) return "battle";
  if (entryListShown_) return "list";
  if (prepared_) return "prepare";
  return "entry";
}

// ------------------------------------------------------------------ pause

bool BattleManager::IsBattleRunning() const {
  // A paused clock still counts as running; before the start and after the result the answer is
  // false, which is when Pause() does nothing.
  return started_ && !ended_ && timeManager && (timeManager->onTime || timeManager->IsPaused());
}

void BattleManager::Pause() {
  if (paused_ || !IsBattleRunning()) return;
  paused_ = true;
  if (timeManager) timeManager->Pause();
  eng::Time::setTimeScale(0);
  if (Skater* p = player(); p && p->sound) p->sound->stop();
  // The riding controls go away with the ride: nothing moves until the battle resumes.
  if (progressManager && progressManager->uiController) progressManager->uiController->ShowSkateUI(false);
  if (uiBattle) uiBattle->ShowPause(true);
}

void BattleManager::Restart() {
  if (!paused_) return;
  paused_ = false;
  eng::Time::setTimeScale(1);
  if (timeManager) timeManager->Restart();
  // Once onFinish() has hidden the riding controls, resuming must not bring them back.
  if (progressManager && progressManager->uiController && !finishDone_)
    progressManager->uiController->ShowSkateUI(true);
  if (uiBattle) uiBattle->ShowPause(false);
}

// While the entry list or the result shows, everyone stands still in the line-up.
void BattleManager::holdStill() {
  for (Skater* s : DB::instance().Skaters)
    if (s && s->Rigi && s->Rigi->velocity() != eng::Vec3{0}) {
      eng::Vec3 v = s->Rigi->velocity();
      // Sideways and upward motion is removed but falling is kept, so a skater placed above the
      // ground can still come down: (3, -4, 1) becomes (0, -4, 0).
      s->Rigi->setVelocity({0, std::min(v.y, 0.0f), 0});
    }
}

void BattleManager::update() {
  // Covers two spans: from the entry list to the start, and from the result onward. During the
  // ride the bodies move freely.
  if ((entryListShown_ && !started_) || ended_) holdStill();
}
