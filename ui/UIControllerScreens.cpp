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

#include "ui/UIEditPark.h"
#include "ui/UIEditSkater.h"
#include "ui/UIEditTrick.h"
#include "ui/UIGacha.h"
#if __has_include("ui/UIOtherPark.h")
#include "ui/UIOtherPark.h"
#include "ui/UIPopGoPark.h"
#define UIC_HAVE_OTHER_PARK 1
#endif
#if __has_include("ui/UIVisitor.h")
#include "ui/UIVisitor.h"
#define UIC_HAVE_VISITOR 1
#endif

// ---------------------------------------------------------------- skater edit

bool UIController::editSkaterBuilt() const {
  return uiEditSkater != nullptr;
}

bool UIController::editSkaterShowing() const {
  return uiEditSkater && uiEditSkater->IsActive();
}

bool UIController::editSkaterThmShowing() const {
  return uiEditSkater && uiEditSkater->IsThmActive();
}

bool UIController::editSkaterOpen(bool isOpen) {
  if (!uiEditSkater) return false;
  uiEditSkater->ShowRootMenu(isOpen);
  return true;
}

void UIController::editSkaterSetAllSelector() {
  if (uiEditSkater) uiEditSkater->SetAllSelector(DB::instance().Textures);
}

void UIController::editSkaterBackRoot() {
  if (uiEditSkater) uiEditSkater->BackRoot();
}

// Closing the skater edit screen: its own back step asks first when chosen items are not
// paid for, else keeps the look and takes a new face picture when the face changed.
bool UIController::backEditSkater() { return uiEditSkater && uiEditSkater->BackStep(); }

// ---------------------------------------------------------------- trick edit and gacha

bool UIController::editTrickBuilt() const {
  return uiEditTrick != nullptr;
}

void UIController::editTrickInit() {
  if (uiEditTrick) uiEditTrick->Init();
}

bool UIController::editTrickShowing() const {
  return uiEditTrick && uiEditTrick->IsActive();
}

bool UIController::editTrickShow(bool isOpen) {
  if (!uiEditTrick) return false;
  uiEditTrick->ShowTrick(isOpen);
  return true;
}

void UIController::editTrickMakeList() {
  if (uiEditTrick) uiEditTrick->MakeList();
}

void UIController::editTrickResetLang() {
  if (uiEditTrick) uiEditTrick->SetExplainLanguage();
}

void UIController::gachaSetLength(int cards) {
  if (uiGacha) uiGacha->LengthGacha = cards;
}

// ---------------------------------------------------------------- park edit

bool UIController::editParkStart() {
  if (!uiEditPark) return false;
  uiEditPark->StartDesign();
  return true;
}

void UIController::editParkInit() {
  if (uiEditPark) uiEditPark->Init();
}

void UIController::editParkBack() {
  if (uiEditPark) uiEditPark->BackAction();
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

bool UIController::battleExists() const { return true; }
