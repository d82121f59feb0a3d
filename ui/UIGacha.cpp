/*
 * Runs the draw show as a loop driven by the skater's animation state. Begin resets the counters
 * and moves the camera; update then starts a crouch for the next drawn trick, offers the tap
 * button near the end of the crouch, and waits for tapStart to launch the jump. tapCount links
 * these steps: it is the index of the next trick in GachaResults and also the number of taps so
 * far. When it reaches LengthGacha and the skater is out of the jump, update brings up the OK
 * button or the result list, and endGacha hands control back to UIController.
 */
#include "ui/UIGacha.h"

#include "ui/TrickNames.h"

#include <cmath>

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "park/ParkEditor.h"
#include "skater/Skater.h"
#include "skater/SkaterState.h"
#include "sound/GameSound.h"
#include "ui/Style.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UITrickBar.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;
using St = SkaterState::State;

namespace {
UIGacha* g_instance = nullptr;

// True from the crouch until the landing is over. update starts the next trick or ends the show
// when this is false, so a jump is never cut short there.
bool jumping(St s) { return s == St::CROUCH || s == St::OLLIE || s == St::RANDING; }
}  // namespace

UIGacha* UIGacha::instance() { return g_instance; }

UIGacha::UIGacha() = default;
UIGacha::~UIGacha() = default;

void UIGacha::awake() {
  g_instance = this;
  build();
}

void UIGacha::onDestroy() {
  // Another instance may have registered itself since; its pointer must survive this one's end.
  if (g_instance == this) g_instance = nullptr;
  // The bars go before the widgets, so that no bar is left holding a row that has been removed.
  resultBars.clear();
  if (root && eng::UI::root().find("goGacha") == root) eng::UI::root().remove(root);
  root = nullptr;
}

void UIGacha::build() {
  if (root) return;
  root = eng::UI::root().add(WidgetKind::Panel, "goGacha");
  root->anchor = Anchor::Stretch;
  root->size = {0, 0};
  root->color = {0, 0, 0, 0};
  root->blocksPointer = false;

  // Rarity glows: coloured bands at the bottom of the view.
  goEffects = root->add(WidgetKind::Panel, "goEffects");
  goEffects->anchor = Anchor::Stretch;
  goEffects->size = {0, 0};
  goEffects->color = {0, 0, 0, 0};
  goEffects->blocksPointer = false;
  const eng::Color ec[3] = {{1.0f, 0.85f, 0.3f, 0.35f}, {0.45f, 0.7f, 1.0f, 0.35f}, {1.0f, 0.35f, 0.85f, 0.4f}};
  for (int i = 0; i < 3; ++i) {
    Widget* e = goEffects->add(WidgetKind::Image, "effect" + std::to_string(i + 1));
    e->anchor = Anchor::Bottom;
    // The bands stack upwards 90 apart, at -60, -150 and -240; being 120 high, neighbours overlap
    // by 30.
    e->position = {0, -60.0f - i * 90.0f};
    e->size = {1920, 120};
    e->color = ec[i];
    e->blocksPointer = false;
    e->visible = false;
    effects[i] = e;
  }
  goEffects->visible = false;

  goCard = root->add(WidgetKind::Panel, "goCard");
  goCard->anchor = Anchor::Right;
  goCard->position = {-330, -40};
  goCard->size = {560, 360};
  goCard->color = {0.06f, 0.08f, 0.14f, 0.9f};
  txCardStar = WidgetKit::addLabel(goCard, "txCardStar", Anchor::Top, {0, 60}, {520, 70}, 48);
  txCardStar->textColor = {1.0f, 0.84f, 0.25f, 1};
  txCardName = WidgetKit::addLabel(goCard, "txCardName", Anchor::Center, {0, 0}, {520, 80}, 44);
  txCardScore = WidgetKit::addLabel(goCard, "txCardScore", Anchor::Bottom, {-90, -60}, {300, 60}, 36);
  txCardCount = WidgetKit::addLabel(goCard, "txCardCount", Anchor::Bottom, {170, -60}, {200, 60}, 32);

  btnTap = WidgetKit::addButton(root, "btnTap", "TAP", Anchor::Bottom, {0, -200}, {420, 150}, 54);
  btnTap->color = Style::kAccent;
  btnOkSingle = WidgetKit::addButton(root, "btnOkSingle", "OK", Anchor::Bottom, {0, -200}, {360, 130}, 48);
  btnOkSingle->color = Style::kAccent;

  goResult = root->add(WidgetKind::Panel, "goResult");
  goResult->anchor = Anchor::Center;
  goResult->size = {1240, 1020};
  goResult->color = Style::kPanel;
  goResultList = goResult->add(WidgetKind::Panel, "goResultList");
  goResultList->anchor = Anchor::Stretch;
  goResultList->size = {0, 0};
  goResultList->color = {0, 0, 0, 0};
  goResultList->blocksPointer = false;
  btnOkResult = WidgetKit::addButton(goResult, "btnOkResult", "OK", Anchor::BottomRight, {-150, -55}, {240, 80}, 40);
  btnOkResult->color = Style::kAccent;

  btnTap->onClick = [this] { tapStart(); };
  btnOkSingle->onClick = [this] { endGacha(); };
  btnOkResult->onClick = [this] { endGacha(); };
  goCard->visible = btnTap->visible = btnOkSingle->visible = goResult->visible = false;
}

// Both conditions count: running_ ends with endGacha even if the camera is still in its gacha
// mode, and a camera in another mode pauses update without ending the show.
bool UIGacha::IsShowing() const {
  const CameraController* c = CameraController::instance();
  return running_ && c && c->mode == CameraController::GACHA;
}

void UIGacha::Begin(int len) {
  UIController* u = UIController::instance();
  // A skater set beforehand is kept; otherwise the controller's is used. Without one, update does
  // nothing.
  if (u && !skater) skater = u->skater;
  LengthGacha = len;
  tapCount = 0;
  resultsShown_ = false;
  running_ = true;
  goCard->visible = btnTap->visible = btnOkSingle->visible = goResult->visible = false;
  if (ParkEditor* pe = ParkEditor::instance()) pe->HidePark();
  if (CameraController* c = CameraController::instance()) c->SetGachaPosition();
  if (skater && skater->sound) skater->sound->StartGacha();
}

// The card and the crouch show the tricks actually drawn, in draw order.
TrickInfo* UIGacha::drawn(int n) {
  DBTrick& dt = DB::instance().dbTrick;
  // An index past the results, or an id that has no trick, falls through to a random trick.
  // Callers still check the returned pointer for null.
  if (n >= 0 && n < static_cast<int>(dt.GachaResults.size()))
    if (TrickInfo* t = dt.GetTrickInfo(dt.GachaResults[n])) return t;
  return dt.GetTrickInfo(eng::Random::range(0, 147));
}

void UIGacha::update() {
  if (!IsShowing() || !skater || !skater->skst) return;
  const CameraController* c = CameraController::instance();
  // No crouch starts until the camera's entry time has run out.
  if (c->OnGachaEnterSec > 0) return;
  const St s = skater->skst->state;
  if (!jumping(s)) {
    if (tapCount >= LengthGacha) {
      if (LengthGacha == 1) {
        btnOkSingle->visible = true;
      } else if (!resultsShown_) {
        // update comes here every frame after the last landing, so the flag keeps the rows from
        // being rebuilt each time. The single draw needs no such flag, as showing its button again
        // changes nothing.
        resultsShown_ = true;
        setResults();
      }
    } else {
      TrickInfo* t = drawn(tapCount);
      skater->OllieBtnDown(t);
      setSkaterEffects(t ? t->Star : 0);
    }
  }
  eng::AnimationPlayer* anim = skater->skst->Anm;
  // With no clip playing, the animation counts as finished: 1.0 passes the 0.8 test for the button
  // and lies outside the slow-motion window.
  const float nt = anim && !anim->currentClip().empty() ? anim->normalizedTime(anim->currentClip()) : 1.0f;
  // The state is read again rather than taken from s, because OllieBtnDown above may have changed
  // it in this frame. Testing that the button is hidden makes this block run once per crouch
  // instead of every frame.
  if (skater->skst->state == St::CROUCH && nt > 0.8f && !btnTap->visible && tapCount < LengthGacha) {
    btnTap->visible = true;
    goCard->visible = false;
    trickInfo = drawn(tapCount);
    setCardInfo(trickInfo);
  }
  // Time runs at 0.3 speed between 20% and 60% of the jump and at full speed otherwise. The scale
  // is global, so leaving the jump has to restore it.
  if (skater->skst->state == St::OLLIE)
    eng::Time::setTimeScale(nt > 0.2f && nt < 0.6f ? 0.3f : 1.0f);
  else if (eng::Time::timeScale() != 1.0f)
    eng::Time::setTimeScale(1.0f);
  // The rarity bands pulse while they show.
  effectTime_ += eng::Time::unscaledDeltaTime();
  // The alpha swings between 0.22 and 0.40, about once a second. It runs on unscaled time, so slow
  // motion does not slow the pulse.
  for (Widget* e : effects)
    if (e->visible) e->color.a = 0.22f + 0.18f * (0.5f + 0.5f * std::sin(effectTime_ * 6.0f));
}

void UIGacha::tapStart() {
  if (!skater || !trickInfo) return;
  // The card was filled in before this step with tapCount + 1, so the first tap reveals a card
  // reading "1 / 11" while the counter moves on to index 1 for the next crouch.
  ++tapCount;
  if (skater->skst) skater->skst->TrickName = trickInfo->MotionName;
  skater->Ollie(trickInfo);
  setSkaterEffects(0);
  btnTap->visible = false;
  goCard->visible = true;
}

// Rarity 3 lights the first band, 4 the first and second, 5 the first and third. Lower values show
// nothing, so passing 0 clears the glow.
void UIGacha::setSkaterEffects(int rarity) {
  goEffects->visible = rarity > 2;
  for (Widget* e : effects) e->visible = false;
  if (rarity == 3) effects[0]->visible = true;
  if (rarity == 4) effects[0]->visible = effects[1]->visible = true;
  if (rarity == 5) effects[0]->visible = effects[2]->visible = true;
}

void UIGacha::setCardInfo(TrickInfo* ti) {
  if (!ti) return;
  // One star is written before the loop, so a trick with Star 3 gets two more, and one with Star 0
  // would still show one.
  std::string stars = "★";
  for (int i = 1; i < ti->Star; ++i) stars += " ★";
  txCardStar->text = stars;
  txCardName->text = (ti->Type == TrickInfo::TrickType::NOLLIE ? "NOLLIE " : "") + TrickDisplayName(*ti);
  txCardScore->text = std::to_string(ti->Score);
  txCardCount->text = LengthGacha == 1 ? "" : std::to_string(tapCount + 1) + " / 11";
}

void UIGacha::setResults() {
  // Rows from an earlier draw stay until this point, since endGacha merely hides the panel. Again
  // the bars are dropped before their widgets.
  resultBars.clear();
  goResultList->clearChildren();
  DBTrick& dt = DB::instance().dbTrick;
  for (int i = 0; i < 11 && i < static_cast<int>(dt.GachaResults.size()); ++i) {
    auto bar = std::make_unique<UITrickBar>(goResultList);
    bar->row->anchor = Anchor::Top;
    // Rows are 76 high at a step of 82, leaving a gap of 6; the eleventh sits at 60 + 10 * 82 =
    // 880.
    bar->row->position = {0, 60.0f + i * 82.0f};
    bar->row->size.y = 76;
    bar->SetInfo(1, dt.GetTrickInfo(dt.GachaResults[i]), true);
    bar->HideTuta();
    // Several draws of one trick make rows of the same name; keep them apart by place.
    bar->row->name.append(1, '_').append(std::to_string(i));
    resultBars.push_back(std::move(bar));
  }
  goCard->visible = false;
  goResult->visible = true;
}

void UIGacha::endGacha() {
  tapCount = 0;
  running_ = false;
  goCard->visible = goResult->visible = btnOkSingle->visible = btnTap->visible = false;
  setSkaterEffects(0);
  // update stops working once running_ is false, so the time scale must be put back here. The
  // controller is called last, when the show's own state is already cleared.
  eng::Time::setTimeScale(1.0f);
  if (UIController* u = UIController::instance()) u->EndGacha();
}
