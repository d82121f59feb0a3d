/*
 * Forwards the skater's calls to the screens and the battle flow, with two layers of protection.
 * At compile time each screen header is looked for, and a body whose header is absent shrinks to
 * nothing or to a neutral result. At run time the object itself is tested, so a null pointer or an
 * absent instance ends the call quietly. The dialog functions go one step further and log their
 * text when no dialog can show it.
 */
#include "skater/SkaterLinks.h"

#include "engine/log.h"
#include "engine/object.h"

// The screens and the battle flow are built by their own folders; until a header is
// there, the matching calls are skipped (a scene without that screen).
#if __has_include("ui/UIController.h")
#include "ui/UIController.h"
// The bodies below call members of the screen class, which needs its full definition. They
// therefore compile only under this macro; a forward declaration would not be enough.
#define SKL_HAVE_UIC 1
#endif
#if __has_include("ui/UIDialog.h")
#include "ui/UIDialog.h"
#define SKL_HAVE_DIALOG 1
#endif
#if __has_include("ui/UIHeader.h")
#include "ui/UIHeader.h"
#define SKL_HAVE_HEADER 1
#endif
#if __has_include("ui/UISkate.h")
#include "ui/UISkate.h"
#define SKL_HAVE_HUD 1
#endif
#if __has_include("scene/BattleManager.h")
#include "scene/BattleManager.h"
#define SKL_HAVE_BATTLE 1
#endif

namespace skaterlinks {

namespace {
// Without a dialog controller the question is only logged, once while it repeats.
void logDialog(const std::string& text) {
  // Only the latest text is remembered across calls: A, A, A logs once, while A, B, A logs three
  // times.
  static std::string last;
  if (text == last) return;
  last = text;
  eng::Log::info("dialog (no dialog controller): " + text);
}
}  // namespace

bool isMenu(UIController* uic) {
#ifdef SKL_HAVE_UIC
  // A null hub counts as no menu being open.
  return uic && uic->IsMenu();
#else
  (void)uic;
  return false;
#endif
}

void showSkateUI(UIController* uic, bool show) {
#ifdef SKL_HAVE_UIC
  if (uic) uic->ShowSkateUI(show);
#else
  (void)uic; (void)show;
#endif
}

void openMenu(UIController* uic) {
#ifdef SKL_HAVE_UIC
  if (uic) uic->OpenMenu();
#else
  (void)uic;
#endif
}

void setSelector(UIController* uic) {
#ifdef SKL_HAVE_UIC
  if (uic) uic->SetSelector();
#else
  (void)uic;
#endif
}

bool isDialogActive() {
#ifdef SKL_HAVE_DIALOG
  UIDialog* d = UIDialog::instance();
  return d && d->IsDialogActive();
#else
  return false;
#endif
}

void putDialogYesNo(const std::string& text, std::function<void()> yes, std::function<void()> no) {
#ifdef SKL_HAVE_DIALOG
  if (UIDialog* d = UIDialog::instance()) {
    d->PutDialogYesNo(text);
    // The callbacks are stored after the text is put up, so they replace whatever the dialog held
    // in these two slots up to then.
    d->ActYes = std::move(yes);
    d->ActNo = std::move(no);
    return;
  }
#else
  (void)yes; (void)no;
#endif
  // Reached only when no dialog took the question. Neither callback runs then, so a caller must
  // not depend on getting an answer.
  logDialog(text);
}

void putDialogOk(const std::string& text, std::function<void()> ok) {
#ifdef SKL_HAVE_DIALOG
  if (UIDialog* d = UIDialog::instance()) {
    d->PutDialogOk(text);
    // Only the OK slot is set here; the yes and no slots are not touched by this function.
    d->ActOk = std::move(ok);
    return;
  }
#else
  (void)ok;
#endif
  logDialog(text);
}

void showHeader(bool show) {
#ifdef SKL_HAVE_HEADER
  if (UIHeader* h = UIHeader::instance()) h->ShowHeader(show);
#else
  (void)show;
#endif
}

void resetHeaderInfo() {
#ifdef SKL_HAVE_HEADER
  if (UIHeader* h = UIHeader::instance()) h->ResetHeaderInfo();
#endif
}

void hudInit(UISkate* hud, Skater* s) {
#ifdef SKL_HAVE_HUD
  if (hud) hud->Init(s);
#else
  (void)hud; (void)s;
#endif
}

void hudSetTrick(UISkate* hud, TrickInfo* trick, float score) {
#ifdef SKL_HAVE_HUD
  // The trick is tested as well as the HUD, so callers may pass a failed trick lookup straight on.
  if (hud && trick) hud->SetTrick(trick, score);
#else
  (void)hud; (void)trick; (void)score;
#endif
}

void hudSetTrickNext(UISkate* hud, TrickInfo* trick) {
#ifdef SKL_HAVE_HUD
  if (hud && trick) hud->SetTrickNext(trick);
#else
  (void)hud; (void)trick;
#endif
}

void hudPutScore(UISkate* hud, bool smooth, float bonus, float score) {
#ifdef SKL_HAVE_HUD
  if (hud) hud->PutScore(smooth, bonus, score);
#else
  (void)hud; (void)smooth; (void)bonus; (void)score;
#endif
}

void hudPutAddEx(UISkate* hud, int num, int points, int score) {
#ifdef SKL_HAVE_HUD
  if (hud) hud->PutAddEx(num, points, score);
#else
  (void)hud; (void)num; (void)points; (void)score;
#endif
}

void hudRemoveScore(UISkate* hud) {
#ifdef SKL_HAVE_HUD
  if (hud) hud->RemoveScore();
#else
  (void)hud;
#endif
}

BattleManager* findBattleManager() {
#ifdef SKL_HAVE_BATTLE
  // Searches by object name on every call and gives null when there is no "Attach" object. The
  // battle functions below accept that null, so the result can be handed to them unchecked.
  if (eng::GameObject* attach = eng::GameObject::find("Attach")) return attach->getComponent<BattleManager>();
#endif
  return nullptr;
}

void battleReList(BattleManager* bm) {
#ifdef SKL_HAVE_BATTLE
  if (bm) bm->ReList();
#else
  (void)bm;
#endif
}

void battlePrepare(BattleManager* bm) {
#ifdef SKL_HAVE_BATTLE
  if (bm) bm->PrepareBattle();
#else
  (void)bm;
#endif
}

void battleStart(BattleManager* bm) {
#ifdef SKL_HAVE_BATTLE
  if (bm) bm->StartBattle();
#else
  (void)bm;
#endif
}

}  // namespace skaterlinks
