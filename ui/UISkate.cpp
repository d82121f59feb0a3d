/*
 * Passes player input to a Skater and shows the tricks and scores reported back. Buttons call the
 * skater through callbacks, update handles keys and the jump button, and fixedUpdate copies the
 * stick axes. In the other direction SetTrick, SetTrickNext, PutScore and PutAddEx fill the text
 * boxes, which scheduler timers hide again. awake or Init builds the widgets, whichever comes
 * first, and input does nothing until Init has supplied a skater. The visibility of root also
 * gates the polled input.
 */
#include "ui/UISkate.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "data/DB.h"
#include "data/TrickInfo.h"
#include "engine/input.h"
#include "engine/scheduler.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterState.h"
#include "startup/HostBridge.h"
#include "ui/TrickNames.h"
#include "ui/Style.h"
#include "ui/UIHelp.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
// White marks a score set by SetTrick, cyan one set by PutScore together with the multiplier.
const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kCyan{0, 1, 1, 1};

// Boxes are decoration, so they let presses through to whatever lies beneath.
Widget* addBox(Widget* parent, const char* name, Anchor a, eng::Vec2 pos, eng::Vec2 size) {
  Widget* w = parent->add(WidgetKind::Image, name);
  w->anchor = a;
  w->position = pos;
  w->size = size;
  w->color = Style::kHudBox;
  w->shape = eng::WidgetShape::Rounded;
  w->cornerRadius = 18;
  w->blocksPointer = false;
  return w;
}

Widget* addText(Widget* parent, const char* name, Anchor a, eng::Vec2 pos, eng::Vec2 size, float font) {
  return WidgetKit::addLabel(parent, name, a, pos, size, font);
}

Widget* addButton(Widget* parent, const char* name, const char* label, Anchor a, eng::Vec2 pos, eng::Vec2 size) {
  return WidgetKit::addButton(parent, name, label, a, pos, size, 34);
}

// A null trick counts as not a nollie.
bool isNollie(const TrickInfo* ti) { return ti && ti->Type == TrickInfo::TrickType::NOLLIE; }
}  // namespace

// 2.5 gives 2 and 3.5 gives 4. nearbyint follows the thread's current rounding mode, so changing
// that mode would change the results.
long UISkate::RoundEven(double v) {
  // The default rounding mode rounds halves to the even neighbour.
  return static_cast<long>(std::nearbyint(v));
}

// Works in whole hundredths to keep trailing zeros out: 1.125 becomes 112.5, rounds to 112 and
// prints "1.12"; 1.5 becomes 150 and prints "1.5"; 105 hundredths need the padded form "1.05".
std::string UISkate::FormatBonus(double v) {
  const long hundredths = RoundEven(v * 100.0);
  char buf[64];
  const long whole = hundredths / 100;
  // The remainder of a negative number is negative: -125 leaves -25. labs keeps a second minus
  // sign out of the text.
  const long frac = std::labs(hundredths % 100);
  // Between -1 and 0 the whole part is 0 and loses its sign, so it is added by hand: -0.5 gives
  // -50 hundredths and prints "-0.5".
  const char* sign = (hundredths < 0 && whole == 0) ? "-" : "";
  if (frac == 0) std::snprintf(buf, sizeof buf, "%s%ld", sign, whole);
  else if (frac % 10 == 0) std::snprintf(buf, sizeof buf, "%s%ld.%ld", sign, whole, frac / 10);
  else std::snprintf(buf, sizeof buf, "%s%ld.%02ld", sign, whole, frac);
  return buf;
}

// The component check prevents a second help overlay on the same object.
void UISkate::awake() {
  build();
  // The help overlay rides along with the HUD (F1 and the "?" button).
  if (!gameObject()->getComponent<UIHelp>()) gameObject()->addComponent<UIHelp>();
}

// Called from both awake and Init; the root check lets the first call win.
void UISkate::build() {
  if (root) return;
  // The root stretches over the whole UI but is transparent and does not block, so presses outside
  // the buttons pass through.
  root = eng::UI::root().add(WidgetKind::Panel, "CanvasSkate");
  root->anchor = Anchor::Stretch;
  root->size = {0, 0};
  root->color = {0, 0, 0, 0};
  root->blocksPointer = false;

  btnOllie = addButton(root, "btnOllie", "JUMP", Anchor::BottomRight, {-220, -220}, {280, 280});
  btnReturn = addButton(root, "btnReturn", "RETURN", Anchor::TopRight, {-120, 220}, {190, 100});
  btnRun = addButton(root, "btnRun", "RUN", Anchor::TopRight, {-120, 340}, {190, 100});
  btnCoffin = addButton(root, "btnCoffin", "LIE", Anchor::TopRight, {-120, 460}, {190, 100});
  // Shares its position with btnRun. setBtns shows one and hides the other, so the two must not be
  // made visible together.
  btnSkateBack = addButton(root, "btnSkateBack", "BOARD", Anchor::TopRight, {-120, 340}, {190, 100});
  btnSkateBack->visible = false;
  btnHelp = addButton(root, "btnHelp", "?", Anchor::TopRight, {-120, 100}, {100, 100});
  btnOllie->color = Style::kAccent;
  btnOllie->fontSize = 44;
  btnOllie->shape = eng::WidgetShape::Round;  // drawn as a disc; the whole square still takes presses

  // The trick and score stack sits top left, beside the menu button, clear of the rider
  // in the middle of the view (the camera tilts down in the air and on grinds, which
  // lifts the rider up the screen). Boxes grow to the right from a common left edge.
  const float left = 250, pad = 25;
  goScore = addBox(root, "goScore", Anchor::TopLeft, {left, 85}, {300, 90});
  txScore = addText(goScore, "txScore", Anchor::Stretch, {0, 0}, {0, 0}, 56);
  goBgTrickName = addBox(root, "goBgTrickName", Anchor::TopLeft, {left, 180}, {400, 80});
  // This text and txTrickNext are siblings of their boxes, not children, so they have to be shown,
  // hidden and shifted along with them. txScore and the EX texts are children and follow their
  // box.
  txTrick = addText(root, "txTrick", Anchor::TopLeft, {left + pad, 180}, {1200, 80}, 44);
  goBgTrickNameNext = addBox(root, "goBgTrickNameNext", Anchor::TopLeft, {left, 265}, {400, 70});
  txTrickNext = addText(root, "txTrickNext", Anchor::TopLeft, {left + pad, 265}, {1200, 70}, 36);
  goSmooth = addText(root, "goSmooth", Anchor::TopLeft, {left + pad, 340}, {400, 60}, 40);
  goSmooth->text = "SMOOTH";
  goSmooth->textColor = {1, 0.85f, 0.2f, 1};
  // With the pivot on the left edge, a later change of size.x moves just the right edge.
  for (Widget* w : {goScore, goBgTrickName, txTrick, goBgTrickNameNext, txTrickNext, goSmooth}) w->pivot = {0, 0.5f};
  for (Widget* w : {txTrick, txTrickNext, goSmooth}) w->align = eng::TextAlign::Left;
  goEx = addBox(root, "goEx", Anchor::TopLeft, {left, 470}, {420, 130});
  goEx->pivot = {0, 0.5f};
  txEx = addText(goEx, "txEx", Anchor::Top, {0, 35}, {400, 60}, 44);
  txEx->text = "EX + 0";
  txExDetail = addText(goEx, "txExDetail", Anchor::Top, {0, 95}, {400, 50}, 28);

  for (Widget* w : {goSmooth, goScore, goBgTrickName, txTrick, goBgTrickNameNext, txTrickNext, goEx}) w->visible = false;
}

void UISkate::start() { wideLayout(); }

// Moves widgets relative to where they are, so a second run would shift them again. With a
// WideMargin of 100 the right-hand buttons go 50 to the left and the trick stack 120 to the right;
// btnOllie stays put.
void UISkate::wideLayout() {
  const DB& db = DB::instance();
  if (!db.IsWide) return;
  for (Widget* w : {btnReturn, btnCoffin, btnRun, btnSkateBack, btnHelp}) w->position.x -= db.WideMargin / 2;
  for (Widget* w : {goScore, goEx, goBgTrickName, txTrick, goBgTrickNameNext, txTrickNext, goSmooth})
    w->position.x += db.WideMargin + 20;
}

// The pending hide timers capture this, so they are stopped first. The UI may already have dropped
// the panel, so root is compared with what the UI still holds and is not dereferenced.
void UISkate::onDestroy() {
  if (eng::World::exists()) eng::World::current().scheduler().stopAll(this);
  if (root && eng::UI::root().find("CanvasSkate") == root) eng::UI::root().remove(root);
  root = nullptr;
}

// The handlers read the skater member at the time of the press, so calling Init again redirects
// the buttons to the new skater. Null is accepted and makes the skater actions do nothing.
void UISkate::Init(Skater* s) {
  skater = s;
  build();
  btnOllie->onPress = [this] {
    if (skater) skater->OllieBtnDown();
  };
  btnOllie->onRelease = [this](float) {
    if (skater) skater->OllieBtnUp();
  };
  btnReturn->onClick = [this] {
    if (skater) skater->ToEntry();
  };
  btnRun->onClick = [this] { OnRun(); };
  btnCoffin->onClick = [this] { OnCoffin(); };
  btnSkateBack->onClick = [this] { OnSkateBack(); };
  btnHelp->onClick = [this] {
    if (auto* help = gameObject()->getComponent<UIHelp>()) help->Toggle();
  };
}

void UISkate::OnRun() {
  Host::Call(Host::kShowControl);
  if (skater && skater->skrun) skater->skrun->RunStart();
  setBtns(false);
}

void UISkate::OnCoffin() {
  if (skater) skater->Coffin(true);
  Host::Call(Host::kShowControl);
  setBtns(false);
}

// One button ends two different states. Lying down is checked first, then running; the normal
// buttons return in either case, even without a skater.
void UISkate::OnSkateBack() {
  if (skater) {
    auto st = skater->skst ? skater->skst->state : SkaterState::State::DEFAULT;
    if (st == SkaterState::State::COFFIN || st == SkaterState::State::COFFINJUMP) {
      skater->Coffin(false);
    } else if (skater->skrun && skater->skrun->OnRun) {
      skater->skrun->RunEnd();
    }
  }
  setBtns(true);
}

// True is the riding layout with run and lie-down; false offers just the way back to the board.
void UISkate::setBtns(bool isDef) {
  btnRun->visible = isDef;
  btnCoffin->visible = isDef;
  btnSkateBack->visible = !isDef;
}

void UISkate::show(Widget* w, bool on) {
  if (w) w->visible = on;
}

// Hides the next-trick line first, because the announced trick is now out of date. A nollie worth
// 250 reads " + 250   N " followed by its name.
void UISkate::SetTrick(const TrickInfo* ti, float score) {
  if (!ti) return;
  show(goBgTrickNameNext, false);
  show(txTrickNext, false);
  txTrick->text = " + " + std::to_string(ti->Score) + (isNollie(ti) ? "   N " : "   ") + TrickDisplayName(*ti);
  // The text starts 25 inside the box, so adding 50 to its width leaves 25 on both sides.
  goBgTrickName->size.x = txTrick->preferredWidth() + 50;
  txScore->text = std::to_string(RoundEven(score));
  txScore->textColor = kWhite;
  showScoreBriefly();
}

// Starts no timer of its own. The line goes away with the next SetTrick or when RemoveScore runs.
void UISkate::SetTrickNext(const TrickInfo* ti) {
  if (!ti) return;
  txTrickNext->text = (isNollie(ti) ? ">>  N " : ">>  ") + TrickDisplayName(*ti);
  goBgTrickNameNext->size.x = txTrickNext->preferredWidth() + 50;
  show(txTrickNext, true);
  show(goBgTrickNameNext, true);
}

// Shows the multiplier in place of the trick name. A zero score or an ongoing grind returns before
// touching a widget, so the current display and its timer carry on. A fall clears the display at
// once.
void UISkate::PutScore(bool isSmoots, float bonus, float score) {
  if (score == 0) return;
  if (skater && skater->grind && skater->grind->grindType != SkaterGrind::GrindType::NONE) return;
  if (skater && skater->skst && skater->skst->state == SkaterState::State::FALLOVER) {
    RemoveScore();
    return;
  }
  show(goSmooth, isSmoots);
  txTrick->text = " x " + FormatBonus(bonus) + " ";
  txScore->text = std::to_string(RoundEven(score));
  txScore->textColor = kCyan;
  goScore->size.x = txScore->preferredWidth() + 80;
  goBgTrickName->size.x = txTrick->preferredWidth() + 50;
  showScoreBriefly();
}

// Cancelling first restarts the countdown: after tricks at 0 s and 1.5 s the boxes go at 3.5 s.
// Without it the first timer would hide the second trick after half a second.
void UISkate::showScoreBriefly() {
  show(txTrick, true);
  show(goBgTrickName, true);
  show(goScore, true);
  auto& sch = eng::World::current().scheduler();
  sch.cancelInvoke(this, "RemoveScore");
  sch.invoke(this, "RemoveScore", kScoreSeconds, [this] { RemoveScore(); });
}

// Leaves goEx alone, since that notice has its own timer.
void UISkate::RemoveScore() {
  for (Widget* w : {goScore, txTrick, goBgTrickName, txTrickNext, goBgTrickNameNext, goSmooth}) show(w, false);
}

// Uses a separate timer name, "HideEx", so score updates neither shorten nor extend this notice.
void UISkate::PutAddEx(int num, int points, int score) {
  txEx->text = "EX + " + std::to_string(num);
  txExDetail->text = "POINT " + std::to_string(points) + "  SCORE " + std::to_string(score);
  show(goEx, true);
  auto& sch = eng::World::current().scheduler();
  sch.cancelInvoke(this, "HideEx");
  sch.invoke(this, "HideEx", kExSeconds, [this] {
    show(goEx, false);
    txEx->text = "EX + 0";
  });
}

void UISkate::update() {
  // A hidden HUD takes no input (menus, the tired state, the gacha).
  if (!skater || !root || !root->visible) return;
  // The virtual jump button and the keyboard.
  if (eng::Input::buttonDown("Jump")) skater->OllieBtnDown();
  if (eng::Input::buttonUp("Jump")) skater->OllieBtnUp();

  // The four keys start the same jump press; the key released decides how it ends. F is a plain
  // release, while G, C and V call a spin instead.
  for (const char* k : {"F", "G", "C", "V"})
    if (eng::Input::keyDown(k)) skater->OllieBtnDown();
  if (eng::Input::keyUp("F")) skater->OllieBtnUp();
  if (eng::Input::keyUp("G")) skater->SpinRight();
  if (eng::Input::keyUp("C")) skater->SpinBack();
  if (eng::Input::keyUp("V")) skater->SpinBackRight();
  // Lying down lasts as long as Z is held.
  if (eng::Input::keyDown("Z")) skater->Coffin(true);
  if (eng::Input::keyUp("Z")) skater->Coffin(false);
}

void UISkate::fixedUpdate() {
  if (!skater) return;
  if (!root || !root->visible) {
    // A stick held while the HUD went away must not keep steering.
    skater->VecPush = {0, 0};
    return;
  }
  // Overwritten on each fixed step, so a released stick stops pushing by itself.
  skater->VecPush = {eng::Input::axis("Horizontal"), eng::Input::axis("Vertical")};
  // Sampled only while TimeOllieBtn is positive; afterwards the last direction remains in
  // VecOllie.
  if (skater->TimeOllieBtn > 0)
    skater->VecOllie = {eng::Input::axis("HorizontalOllie"), eng::Input::axis("VerticalOllie")};
}
