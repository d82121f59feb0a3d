/*
 * Builds and runs the battle screen: entry list, live ranking, messages, result table, pause panel
 * and the question before leaving. awake creates the widgets, and Init, which connects the buttons
 * and fills the ranking with dashes, needs them to exist. Buttons and the Escape key act on the
 * BattleManager, which starts, pauses, restarts or ends the battle. The result table reuses what
 * earlier steps left behind: names, scores and colours from the live ranking, faces from the entry
 * list.
 */
#include "ui/UIBattle.h"

#include "ui/Faces.h"

#include <cmath>
#include <functional>
#include <map>

#include "appearance/WearCode.h"
#include "data/DB.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "replay/Session.h"
#include "scene/BattleManager.h"
#include "scene/TimeManager.h"
#include "skater/Skater.h"
#include "ui/Lang.h"
#include "ui/Style.h"
#include "ui/UIDialog.h"
#include "ui/UIReplay.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
UIBattle* g_instance = nullptr;
const char* kDash = "-----";
const char* kDefaultFace = "Texture/ui/thm0";

// The pivot is left as created, so callers that place a panel by its top-left corner set it to {0,
// 0} afterwards.
Widget* addPanel(Widget* parent, const std::string& name, Anchor a, eng::Vec2 pos, eng::Vec2 size, eng::Color c) {
  Widget* p = parent->add(WidgetKind::Panel, name);
  p->anchor = a;
  p->position = pos;
  p->size = size;
  p->color = c;
  p->shape = eng::WidgetShape::Rounded;
  p->cornerRadius = 18;
  return p;
}

// Images let the pointer through, so a tap on a face in the entry list still reaches the start
// button behind it.
Widget* addImage(Widget* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size) {
  Widget* w = parent->add(WidgetKind::Image, name);
  w->anchor = Anchor::TopLeft;
  w->pivot = {0, 0};
  w->position = pos;
  w->size = size;
  w->color = {1, 1, 1, 1};
  w->blocksPointer = false;
  return w;
}

// A label measured from the parent's top-left corner.
Widget* addText(Widget* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size, float font,
                eng::TextAlign align = eng::TextAlign::Left) {
  Widget* w = WidgetKit::addLabel(parent, name, Anchor::TopLeft, pos, size, font);
  w->pivot = {0, 0};
  w->align = align;
  return w;
}

UIDialog* dialog() { return UIDialog::instance(); }

bool dialogUp() {
  UIDialog* d = dialog();
  return d && d->IsDialogActive();
}

const char* kOrdinals[3] = {"1st", "2nd", "3rd"};
}  // namespace

UIBattle* UIBattle::instance() { return g_instance; }

void UIBattle::awake() {
  g_instance = this;
  build();
}

void UIBattle::start() {
  if (!battleManager) battleManager = BattleManager::instance();
  DB& db = DB::instance();
  // The margin is added to the positions that build set, so this may run once per built screen; a
  // second run would shift the widgets again.
  if (db.IsWide) {
    for (Widget* w : {goRankList, goRankListR, btnEnd, btnReplayBattle, btnLeave}) w->position.x += db.WideMargin;
    if (battleManager && battleManager->timeManager) battleManager->timeManager->SetWideReso(db.WideMargin);
  }
}

void UIBattle::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  // Looks the layer up before removing it: if it has already left the tree, or the name now
  // belongs to another instance's layer, nothing is removed.
  if (root && eng::UI::root().find("goUiBattle") == root) eng::UI::root().remove(root);
  root = nullptr;
}

void UIBattle::build() {
  // A second call keeps the existing widgets, and the pointers to them stay valid.
  if (root) return;
  root = WidgetKit::addLayer(&eng::UI::root(), "goUiBattle");

  // Live ranking, down the left side under the menu button.
  const float rowH = 40;
  // The 16 extra units are the margins: rows start 8 below the top edge and end 8 above the
  // bottom.
  goRankList = addPanel(root, "goRankList", Anchor::TopLeft, {20, 190}, {430, 16 + kRows * rowH},
                        {0.07f, 0.09f, 0.15f, 0.62f});
  goRankList->pivot = {0, 0};
  goRankList->blocksPointer = false;
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i + 1);
    const float y = 8 + i * rowH;
    txRanks[i] = addText(goRankList, "txRank" + n, {10, y}, {50, rowH}, 30, eng::TextAlign::Right);
    txNames[i] = addText(goRankList, "txName" + n, {76, y}, {210, rowH}, 28);
    txScores[i] = addText(goRankList, "txScore" + n, {286, y}, {130, rowH}, 28, eng::TextAlign::Right);
  }

  goMessage = addPanel(root, "goMessage", Anchor::Top, {0, 230}, {1100, 96}, {0.07f, 0.09f, 0.15f, 0.8f});
  goMessage->blocksPointer = false;
  goMessage->visible = false;
  txMessage = WidgetKit::addLabel(goMessage, "txMessage", Anchor::Center, {0, 0}, {1080, 96}, 48);

  // Entry list: two columns of five cards at the sides, so the line-up of the skaters
  // shows between them, and the three prizes above.
  goEntryList = WidgetKit::addLayer(root, "goEntryList");
  // A transparent button stretched over the layer makes the whole list one tap target. The heading
  // and cards laid over it must keep blocksPointer off, or taps on them would not start the
  // battle.
  btnEntryStart = goEntryList->add(WidgetKind::Button, "btnEntryStart");
  btnEntryStart->anchor = Anchor::Stretch;
  btnEntryStart->size = {0, 0};
  btnEntryStart->color = {0, 0, 0, 0};
  Widget* head = addPanel(goEntryList, "goEntryHead", Anchor::Top, {0, 20}, {1100, 110}, Style::kPanel);
  head->pivot = {0.5f, 0};
  head->blocksPointer = false;
  Widget* title = addText(head, "txEntryTitle", {30, 15}, {300, 80}, 60);
  title->text = "ENTRY";
  for (int i = 0; i < 3; ++i) {
    // The three prizes start at 330, 585 and 840; the last amount ends at 840 + 85 + 160 = 1085,
    // just inside the 1100 wide heading.
    const float x = 330 + i * 255;
    Widget* o = addText(head, std::string("txAchieveRank") + std::to_string(i + 1), {x, 20}, {90, 70}, 38);
    o->text = kOrdinals[i];
    o->textColor = {1, 0.85f, 0.3f, 1};
    txAchieves[i] = addText(head, "txAchieve" + std::to_string(i + 1), {x + 85, 20}, {160, 70}, 42);
  }
  const float cardW = 560, cardH = 160, gap = 12;
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i + 1);
    const bool right = i >= 5;
    // Cards fill the left column first, then the right. For i = 7, x is 1920 - 20 - 560 = 1340 and
    // y is 150 + 2 * 172 = 494.
    const float x = right ? 1920 - 20 - cardW : 20, y = 150 + (i % 5) * (cardH + gap);
    Widget* card = addPanel(goEntryList, "goEntryCard" + n, Anchor::TopLeft, {x, y}, {cardW, cardH}, Style::kPanel);
    card->pivot = {0, 0};
    card->blocksPointer = false;
    Widget* num = addText(card, "txEntryNum" + n, {8, 0}, {50, cardH}, 36, eng::TextAlign::Center);
    num->text = n;
    num->textColor = {1, 1, 1, 0.6f};
    // The frame is 8 units larger than the face on each side, so its colour shows as a border.
    imgEntryFrames[i] = addImage(card, "imgEntryFrame" + n, {62, 12}, {136, 136});
    imgEntryFaces[i] = addImage(card, "imgEntryFace" + n, {70, 20}, {120, 120});
    txEntryNames[i] = addText(card, "txEntryName" + n, {220, 22}, {330, 64}, 44);
    txEntryClass[i] = addText(card, "txEntryClass" + n, {220, 88}, {330, 50}, 32);
    txEntryClass[i]->textColor = {0.75f, 0.85f, 1, 1};
  }
  Widget* hint = WidgetKit::addLabel(goEntryList, "txEntryHint", Anchor::Bottom, {0, -60}, {800, 60}, 34);
  hint->text = Tx("タップでスタート", "Tap to start");
  goEntryList->visible = false;

  // Result list: one row per rank with face, name, class and score.
  const float rRowH = 78;
  // Rows begin at 110, so the 130 leaves 20 units under the last one.
  goRankListR = addPanel(root, "goRankListR", Anchor::Center, {0, -20}, {1150, 130 + kRows * rRowH}, Style::kPanel);
  Widget* rtitle = addText(goRankListR, "txResultTitle", {40, 20}, {600, 80}, 60);
  rtitle->text = "RESULT";
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i + 1);
    const float y = 110 + i * rRowH;
    txRanksR[i] = addText(goRankListR, "txRankR" + n, {30, y}, {70, rRowH}, 44, eng::TextAlign::Right);
    imgResultFaces[i] = addImage(goRankListR, "imgResultFace" + n, {130, y + 5}, {68, 68});
    txNamesR[i] = addText(goRankListR, "txNameR" + n, {230, y}, {420, rRowH}, 42);
    txResultClass[i] = addText(goRankListR, "txResultClass" + n, {660, y}, {160, rRowH}, 38, eng::TextAlign::Center);
    txScoresR[i] = addText(goRankListR, "txScoreR" + n, {830, y}, {280, rRowH}, 42, eng::TextAlign::Right);
    // Row i stands for rank i + 1 throughout, so the number is written once here and ShowResult
    // changes just its colour.
    txRanksR[i]->text = n;
  }
  goRankListR->visible = false;

  btnEnd = WidgetKit::addButton(root, "btnEnd", "END", Anchor::Bottom, {0, -70}, {360, 110}, 44);
  btnEnd->color = Style::kAccent;
  btnEnd->visible = false;
  btnReplayBattle = WidgetKit::addButton(root, "btnReplayBattle", Tx("リプレイ", "REPLAY"), Anchor::Bottom, {420, -70},
                                        {300, 110}, 40);
  btnReplayBattle->visible = false;
  // Beside the HUD's "?" button, not over it.
  btnLeave = WidgetKit::addButton(root, "btnLeave", "LEAVE", Anchor::TopRight, {-340, 100}, {190, 100}, 34);

  goPause = addPanel(root, "goPause", Anchor::Center, {0, 0}, {700, 460}, Style::kPanel);
  Widget* ptitle = WidgetKit::addLabel(goPause, "txPause", Anchor::Top, {0, 80}, {600, 100}, 72);
  ptitle->text = "PAUSE";
  btnResume = WidgetKit::addButton(goPause, "btnResume", Tx("再開", "RESUME"), Anchor::Center, {0, 20}, {420, 100}, 44);
  btnResume->color = Style::kAccent;
  btnPauseLeave = WidgetKit::addButton(goPause, "btnPauseLeave", Tx("退出", "LEAVE"), Anchor::Center, {0, 145},
                                       {420, 100}, 44);
  btnPauseLeave->color = {0.24f, 0.28f, 0.38f, 0.95f};
  goPause->visible = false;
}

// The widgets must have been built before this call, as the handlers are set on them without a
// check.
void UIBattle::Init() {
  if (!battleManager) battleManager = BattleManager::instance();
  btnEnd->onClick = [this] { endBattle(); };
  btnLeave->onClick = [this] { leaveBattle(); };
  // The visibility test keeps a press from starting the battle once the list has been hidden.
  btnEntryStart->onClick = [this] {
    if (battleManager && IsShowEntryList()) battleManager->StartBattle();
  };
  btnResume->onClick = [this] {
    if (battleManager) battleManager->Restart();
  };
  btnPauseLeave->onClick = [this] { leaveBattle(); };
  // The battle so far (the recording runs on to the end of the scene) into the replays,
  // then the list with it on top, to play or keep.
  btnReplayBattle->onClick = [] {
    UIReplay::SaveLastRide();
    UIReplay::OpenList();
  };
  for (int r = 1; r <= kRows; ++r) SetList(r, kDash, kDash);
}

// Ranks count from 1 here, so rank 1 fills row 0, while SetColor takes the row index from 0. Ranks
// outside the table are ignored.
void UIBattle::SetList(int r, const std::string& name, const std::string& score) {
  if (r < 1 || r > kRows) return;
  txRanks[r - 1]->text = std::to_string(r);
  txNames[r - 1]->text = name;
  txScores[r - 1]->text = score;
}

// The score's colour is more than decoration: ShowResult reads it back to find the row to paint
// cyan.
void UIBattle::SetColor(int ind, const eng::Color& c) {
  if (ind < 0 || ind >= kRows) return;
  txRanks[ind]->textColor = c;
  txNames[ind]->textColor = c;
  txScores[ind]->textColor = c;
}

// The hide timer belongs to the world's scheduler; without a world the message is shown with no
// timer to hide it.
void UIBattle::ShowMes(const std::string& mes, const eng::Color& c) {
  txMessage->text = mes;
  txMessage->textColor = c;
  goMessage->visible = true;
  // Each message brings its own hide: a newer message goes with the older one's timer.
  if (eng::World::exists())
    eng::World::current().scheduler().invoke(this, "hideMes", kMessageSeconds, [this] { goMessage->visible = false; });
}

// Rows follow the order of the DB's skater list, not any score. A row past the end of the list, or
// one with a null entry, shows dashes.
void UIBattle::ResetListBySkaters() {
  const auto& sk = DB::instance().Skaters;
  for (int r = 1; r <= kRows; ++r) {
    const Skater* s = r - 1 < static_cast<int>(sk.size()) ? sk[r - 1] : nullptr;
    SetList(r, s ? BattleManager::NameOf(s) : kDash, kDash);
  }
}

// Null means there is no portrait to show: no skater, the default wear, or a code that does not
// parse. Callers set the default picture's path alongside the texture.
std::shared_ptr<eng::Texture> UIBattle::FaceFor(const Skater* s) {
  // The default wear keeps its own picture; captured faces replace the portraits once
  // the face capture is there.
  if (!s || s->UserWear == WearCode::Default) return nullptr;
  return Faces::Portrait(s->UserWear);
}

// The hash gives a wear the same colour throughout a run, with no table to keep. Ten colours serve
// all wears, so two different ones can share a colour, and the choice may differ between standard
// libraries.
eng::Color UIBattle::FrameColorFor(const std::string& wear) {
  static const eng::Color palette[] = {{0.95f, 0.45f, 0.2f, 1}, {0.25f, 0.6f, 0.95f, 1}, {0.4f, 0.8f, 0.35f, 1},
                                       {0.9f, 0.3f, 0.55f, 1},  {0.95f, 0.8f, 0.25f, 1}, {0.6f, 0.4f, 0.9f, 1},
                                       {0.3f, 0.85f, 0.8f, 1},  {0.85f, 0.2f, 0.2f, 1},  {0.55f, 0.55f, 0.6f, 1},
                                       {0.2f, 0.35f, 0.6f, 1}};
  size_t h = std::hash<std::string>()(wear);
  return palette[h % (sizeof palette / sizeof palette[0])];
}

void UIBattle::LoadEntryThumbnail() {
  // Escape asks about leaving only while this button is visible, so hiding it closes that way out
  // as well.
  btnLeave->visible = false;
  const auto& sk = DB::instance().Skaters;
  // Faces are stored by skater index, not by rank, because ShowResult looks them up through the
  // rank order.
  entryFaces_.assign(sk.size(), nullptr);
  for (int i = 0; i < kRows; ++i) {
    const Skater* s = i < static_cast<int>(sk.size()) ? sk[i] : nullptr;
    // An empty slot drops both path and texture, so a picture from an earlier call does not
    // linger, and leaves a faint square with a dash for the name.
    if (!s) {
      imgEntryFaces[i]->texturePath.clear();
      imgEntryFaces[i]->texture = nullptr;
      imgEntryFaces[i]->color = {1, 1, 1, 0.1f};
      txEntryNames[i]->text = kDash;
      txEntryClass[i]->text.clear();
      continue;
    }
    entryFaces_[i] = FaceFor(s);
    imgEntryFaces[i]->texture = entryFaces_[i];
    imgEntryFaces[i]->texturePath = kDefaultFace;
    imgEntryFaces[i]->color = {1, 1, 1, 1};
    imgEntryFrames[i]->color = FrameColorFor(s->UserWear);
    txEntryNames[i]->text = BattleManager::NameOf(s);
    txEntryClass[i]->text = "class - " + s->UserClass;
  }
  if (battleManager)
    for (int i = 0; i < 3; ++i) txAchieves[i]->text = std::to_string(battleManager->Achieves[i]) + "EX";
}

// Hiding the list brings the live ranking back, so a RemoveList meant to last has to come after
// this call.
void UIBattle::ShowEntryList(bool isshow) {
  goEntryList->visible = isshow;
  // The list covers the live ranking while it shows.
  goRankList->visible = !isshow;
}

bool UIBattle::IsShowEntryList() const { return goEntryList && goEntryList->visible; }

void UIBattle::RemoveList() { goRankList->visible = false; }

void UIBattle::ShowEndButton() {
  btnEnd->visible = true;
  // A replayed battle is no new battle to save.
  btnReplayBattle->visible = !replay::Session::current();
}

// rankOrder holds skater indices, best rank first: with {2, 0, 1} the top row gets the face and
// class of skater 2. Its name and score are copied from the top row of the live ranking, so that
// ranking must already be final and in the same order.
void UIBattle::ShowResult(const std::vector<int>& rankOrder) {
  goRankList->visible = false;
  goRankListR->visible = true;
  const auto& sk = DB::instance().Skaters;
  for (int i = 0; i < kRows; ++i) {
    txNamesR[i]->text = txNames[i]->text;
    txScoresR[i]->text = txScores[i]->text;
    // A rank missing from rankOrder becomes -1 and, like an index outside the skater list, leaves
    // the row without face or class.
    const int idx = i < static_cast<int>(rankOrder.size()) ? rankOrder[i] : -1;
    const Skater* s = idx >= 0 && idx < static_cast<int>(sk.size()) ? sk[idx] : nullptr;
    if (s) {
      // Takes the face chosen for the entry list; FaceFor is asked again just for an index that
      // list did not cover.
      imgResultFaces[i]->texture = idx < static_cast<int>(entryFaces_.size()) ? entryFaces_[idx] : FaceFor(s);
      imgResultFaces[i]->texturePath = kDefaultFace;
      imgResultFaces[i]->color = {1, 1, 1, 1};
      txResultClass[i]->text = s->UserClass;
    } else {
      imgResultFaces[i]->texturePath.clear();
      imgResultFaces[i]->texture = nullptr;
      imgResultFaces[i]->color = {1, 1, 1, 0};
      txResultClass[i]->text.clear();
    }
    // The row to stand out is recognised by its live score colour matching kCyan exactly in red,
    // green and blue; alpha is not compared. Whoever colours that row must therefore pass kCyan
    // unchanged, since a slightly different shade would turn the result row white.
    const eng::Color& t = txScores[i]->textColor;
    const bool mine = t.r == kCyan.r && t.g == kCyan.g && t.b == kCyan.b;
    const eng::Color c = mine ? kCyan : kWhite;
    txResultClass[i]->textColor = c;
    txScoresR[i]->textColor = c;
    txNamesR[i]->textColor = c;
    txRanksR[i]->textColor = c;
  }
}

void UIBattle::ShowPause(bool isShow) { goPause->visible = isShow; }

bool UIBattle::IsShowPause() const { return goPause && goPause->visible; }

// Halts the player's body by zeroing its velocity; other skaters, and a player without a body, are
// left alone.
void UIBattle::stopPlayer() {
  for (Skater* s : DB::instance().Skaters)
    if (s && s->IsPlayer() && s->Rigi) s->Rigi->setVelocity(eng::Vec3{0});
}

// The result and its buttons are hidden first, so END cannot be pressed again while the dialog
// waits. With 5 EX won, the battle ends when "Got 5 EX" is confirmed; with nothing won, or no
// dialog to show it, it ends at once.
void UIBattle::endBattle() {
  goRankListR->visible = false;
  btnEnd->visible = false;
  btnReplayBattle->visible = false;
  stopPlayer();
  const int ex = battleManager ? battleManager->AddEx : 0;
  // The dialog's handler captures this copy instead of the screen, so it does not depend on the
  // screen still existing when OK is pressed.
  BattleManager* bm = battleManager;
  if (ex <= 0) {
    if (bm) bm->EndBattle();
    return;
  }
  if (UIDialog* d = dialog()) {
    d->PutDialogOk(Tx(std::to_string(ex) + " EX 獲得", "Got " + std::to_string(ex) + " EX"));
    d->ActOk = [bm] {
      if (bm) bm->EndBattle();
    };
  } else if (bm) {
    bm->EndBattle();
  }
}

// Asking does not end the battle: EndBattle runs from the Yes handler, which also captures the
// manager and not the screen.
void UIBattle::leaveBattle() {
  stopPlayer();
  BattleManager* bm = battleManager;
  UIDialog* d = dialog();
  if (!d) return;
  d->PutDialogYesNo(Tx("退出しますか？", "Leave the battle?"));
  d->ActYes = [bm] {
    if (bm) bm->EndBattle();
  };
}

void UIBattle::update() {
  // A key press that closes a dialog (the hub's Back) must not open the next one.
  const bool wasUp = dialogUpLastFrame_;
  if (eng::Input::keyDown("Escape") && !wasUp && !dialogUp() && battleManager) {
    // The order of the tests decides what Escape means. The result comes first so that it swallows
    // the key, then a paused battle resumes, a running one pauses, and otherwise the leave
    // question opens if its button is showing.
    if (btnEnd->visible || goRankListR->visible) {
      // The result: Back does nothing.
    } else if (battleManager->IsPaused()) {
      battleManager->Restart();
    } else if (battleManager->IsBattleRunning()) {
      battleManager->Pause();
    } else if (btnLeave->visible) {
      leaveBattle();
    }
  }
  // Taken after the key handling, so a leave question opened in this very frame is counted too.
  dialogUpLastFrame_ = dialogUp();
}
