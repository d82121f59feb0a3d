// The hub's links to the screens that live in their own files (skater edit, trick edit,
// gacha, park edit, park list and owner pop-up, visitors): one
// small function per call the hub makes, so a scene without one of the screens (a test
// scene, say) only loses that screen. The calls use the screens' operation names.
#include "data/DB.h"
#include "engine/ui.h"
#include "ui/Texts.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIEditPark.h"
#include "ui/UIEditSkater.h"
#include "ui/UIEditTrick.h"
#include "ui/UIGacha.h"
#include "ui/UIOtherPark.h"
#include "ui/UIPopGoPark.h"
#include "ui/UIVisitor.h"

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
  return uiOtherPark && uiOtherPark->IsActive();
}

bool UIController::otherParkShow(bool isOpen) {
  if (!uiOtherPark) return false;
  uiOtherPark->ShowOtherParks(isOpen);
  return true;
}

void UIController::otherParkHide() {
  if (otherParkShowing()) uiOtherPark->ShowOtherParks(false);
}

bool UIController::popGoParkUp() const {
  return uiPopGoPark && uiPopGoPark->IsPop();
}

void UIController::popGoParkClose() {
  if (uiPopGoPark) uiPopGoPark->ClosePop();
}

bool UIController::visitorShowing() const {
  return uiVisitor && uiVisitor->IsActive();
}

bool UIController::visitorOpen() {
  if (!uiVisitor) return false;
  uiVisitor->SetInfo();
  uiVisitor->Show(true);
  return true;
}

void UIController::visitorHide() {
  if (uiVisitor) uiVisitor->Show(false);
}

void UIController::visitorResetTexts() {
  if (uiVisitor) uiVisitor->ResetClosedTexts();
}

