// The hub's links to the screens that live in their own files (skater edit, trick edit,
// gacha, park edit, park list and owner pop-up, visitors) and to the battle flow.
//
// Each screen joins when its header is part of the build; until then its link reports
// "not there" and the hub tells the player the screen is coming. The calls use the
// screens' operation names; README "Adding a screen" lists what each screen offers.
#include "data/DB.h"
#include "engine/ui.h"
#include "ui/Texts.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"

#if __has_include("ui/UIEditSkater.h")
#include "appearance/Avater.h"
#include "ui/UIEditSkater.h"
#define UIC_HAVE_EDIT_SKATER 1
#endif
#if __has_include("ui/UIEditTrick.h")
#include "ui/UIEditTrick.h"
#define UIC_HAVE_EDIT_TRICK 1
#endif
#if __has_include("ui/UIGacha.h")
#include "ui/UIGacha.h"
#define UIC_HAVE_GACHA 1
#endif
#if __has_include("ui/UIEditPark.h")
#include "ui/UIEditPark.h"
#define UIC_HAVE_EDIT_PARK 1
#endif
#if __has_include("ui/UIOtherPark.h")
#include "ui/UIOtherPark.h"
#include "ui/UIPopGoPark.h"
#define UIC_HAVE_OTHER_PARK 1
#endif
#if __has_include("ui/UIVisitor.h")
#include "ui/UIVisitor.h"
#define UIC_HAVE_VISITOR 1
#endif
#if __has_include("scene/BattleManager.h")
#define UIC_HAVE_BATTLE 1
#endif

// ---------------------------------------------------------------- skater edit

bool UIController::editSkaterBuilt() const {
#ifdef UIC_HAVE_EDIT_SKATER
  return uiEditSkater != nullptr;
#else
  return false;
#endif
}

bool UIController::editSkaterShowing() const {
#ifdef UIC_HAVE_EDIT_SKATER
  return uiEditSkater && uiEditSkater->IsActive();
#else
  return false;
#endif
}

bool UIController::editSkaterThmShowing() const {
#ifdef UIC_HAVE_EDIT_SKATER
  return uiEditSkater && uiEditSkater->IsThmActive();
#else
  return false;
#endif
}

bool UIController::editSkaterOpen(bool isOpen) {
#ifdef UIC_HAVE_EDIT_SKATER
  if (!uiEditSkater) return false;
  uiEditSkater->ShowRootMenu(isOpen);
  return true;
#else
  (void)isOpen;
  return false;
#endif
}

void UIController::editSkaterSetAllSelector() {
#ifdef UIC_HAVE_EDIT_SKATER
  if (uiEditSkater) uiEditSkater->SetAllSelector();
#endif
}

void UIController::editSkaterBackRoot() {
#ifdef UIC_HAVE_EDIT_SKATER
  if (uiEditSkater) uiEditSkater->BackRoot();
#endif
}

// Closing the skater edit screen: ask first when chosen items are not paid for; else
// commit the appearance and take a new face picture when the face changed.
bool UIController::backEditSkater() {
#ifdef UIC_HAVE_EDIT_SKATER
  if (!uiEditSkater) return false;
  UIDialog* d = dlg();
  if (uiEditSkater->BtnCheck && uiEditSkater->BtnCheck->visible) {
    if (!d) return true;
    d->ActYes = [this] {
      uiEditSkater->ShowRootMenu(false);
      if (header()) header()->ShowNameBtn(false);
      toMain();
    };
    d->PutDialogYesNo(texts()("unpaid"));
    return true;
  }
  uiEditSkater->ShowRootMenu(false);
  if (header()) header()->ShowNameBtn(false);
  Avater* av = uiEditSkater->avater;
  const bool changed = av && av->IsChangeFace();
  if (av) av->ReserveTextures();
  if (changed)
    CaptureFace();
  else
    toMain();
  return true;
#else
  return false;
#endif
}

// ---------------------------------------------------------------- trick edit and gacha

bool UIController::editTrickBuilt() const {
#ifdef UIC_HAVE_EDIT_TRICK
  return uiEditTrick != nullptr;
#else
  return false;
#endif
}

void UIController::editTrickInit() {
#ifdef UIC_HAVE_EDIT_TRICK
  if (uiEditTrick) uiEditTrick->Init();
#endif
}

bool UIController::editTrickShowing() const {
#ifdef UIC_HAVE_EDIT_TRICK
  return uiEditTrick && uiEditTrick->IsActive();
#else
  return false;
#endif
}

bool UIController::editTrickShow(bool isOpen) {
#ifdef UIC_HAVE_EDIT_TRICK
  if (!uiEditTrick) return false;
  uiEditTrick->ShowTrick(isOpen);
  return true;
#else
  (void)isOpen;
  return false;
#endif
}

void UIController::editTrickMakeList() {
#ifdef UIC_HAVE_EDIT_TRICK
  if (uiEditTrick) uiEditTrick->MakeList();
#endif
}

void UIController::editTrickResetLang() {
#ifdef UIC_HAVE_EDIT_TRICK
  if (uiEditTrick) uiEditTrick->ResetExplainLang();
#endif
}

int UIController::editTrickAirCount() const {
#ifdef UIC_HAVE_EDIT_TRICK
  if (uiEditTrick) return uiEditTrick->GetTrickNumAir();
#endif
  return -1;
}

void UIController::gachaSetLength(int cards) {
#ifdef UIC_HAVE_GACHA
  if (uiGacha) uiGacha->LengthGacha = cards;
#else
  (void)cards;
#endif
}

// ---------------------------------------------------------------- park edit

bool UIController::editParkStart() {
#ifdef UIC_HAVE_EDIT_PARK
  if (!uiEditPark) return false;
  uiEditPark->StartDesign();
  return true;
#else
  return false;
#endif
}

void UIController::editParkInit() {
#ifdef UIC_HAVE_EDIT_PARK
  if (uiEditPark) uiEditPark->Init();
#endif
}

void UIController::editParkBack() {
#ifdef UIC_HAVE_EDIT_PARK
  if (uiEditPark) uiEditPark->BackAction();
#endif
}

// ---------------------------------------------------------------- park list and visitors

bool UIController::otherParkShowing() const {
#ifdef UIC_HAVE_OTHER_PARK
  return uiOtherPark && uiOtherPark->IsActive();
#else
  return false;
#endif
}

bool UIController::otherParkShow(bool isOpen) {
#ifdef UIC_HAVE_OTHER_PARK
  if (!uiOtherPark) return false;
  uiOtherPark->ShowOtherParks(isOpen);
  return true;
#else
  (void)isOpen;
  return false;
#endif
}

void UIController::otherParkHide() {
#ifdef UIC_HAVE_OTHER_PARK
  if (otherParkShowing()) uiOtherPark->ShowOtherParks(false);
#endif
}

bool UIController::popGoParkUp() const {
#ifdef UIC_HAVE_OTHER_PARK
  return uiPopGoPark && uiPopGoPark->IsPop();
#else
  return false;
#endif
}

void UIController::popGoParkClose() {
#ifdef UIC_HAVE_OTHER_PARK
  if (uiPopGoPark) uiPopGoPark->ClosePop();
#endif
}

bool UIController::visitorShowing() const {
#ifdef UIC_HAVE_VISITOR
  return uiVisitor && uiVisitor->IsActive();
#else
  return false;
#endif
}

bool UIController::visitorOpen() {
#ifdef UIC_HAVE_VISITOR
  if (!uiVisitor) return false;
  uiVisitor->SetInfo();
  uiVisitor->Show(true);
  return true;
#else
  return false;
#endif
}

void UIController::visitorHide() {
#ifdef UIC_HAVE_VISITOR
  if (uiVisitor) uiVisitor->Show(false);
#endif
}

void UIController::visitorResetTexts() {
#ifdef UIC_HAVE_VISITOR
  if (uiVisitor) uiVisitor->ResetClosedTexts();
#endif
}

// ---------------------------------------------------------------- battle

bool UIController::battleExists() const {
#ifdef UIC_HAVE_BATTLE
  return true;
#else
  return false;
#endif
}
