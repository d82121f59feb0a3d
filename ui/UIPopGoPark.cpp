/*
 * Shows one skater's pop-up and decides what its go button does. ShowPopup stores the skater's
 * name, wear, trick and open flag, dresses a preview skater and hides the list it was opened from;
 * ClosePop undoes the hiding. toChangePark later works from those stored values, closing the
 * pop-up first and then starting a visit, asking about going home, or showing a notice. The
 * widgets must have been built before ShowPopup runs, as it uses them unchecked.
 */
#include "ui/UIPopGoPark.h"

#include "appearance/Preview.h"
#include "appearance/SkaterEdit.h"
#include "data/DB.h"
#include "engine/graphics.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "otherpark/OtherParks.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIOtherPark.h"
#include "ui/UIVisitor.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
const TextTable kTexts("PopGoPark", {
                                        {"park", "パーク", "PARK"},
                                        {"go", "遊びに行く", "GO TO THE PARK"},
                                        {"close", "閉じる", "CLOSE"},
                                        {"notOpen", "パーク未公開", "The park is not released."},
                                        {"noPicture", "写真なし", "No picture yet"},
                                        {"homeAsk", "自分のパークです\n帰りますか？", "This is your park.\nGo back to it?"},
                                        {"mine", "自分のパークです", "This is my park."},
                                    });

constexpr eng::Vec2 kPanelSize{980, 720};
}  // namespace

const TextTable& UIPopGoPark::texts() { return kTexts; }

void UIPopGoPark::build() {
  // Makes a repeated call harmless, so the widgets are created once.
  if (root) return;
  // The panel sits right of the middle; the preview skater stands at the left.
  root = WidgetKit::addPanel(&eng::UI::root(), "goPop", Anchor::Center, {260, 40}, kPanelSize);
  txName = WidgetKit::addLeftLabel(root, "txPopName", {60, -290}, {560, 80}, 56);
  txPark = WidgetKit::addLeftLabel(root, "txPopPark", {300, -290}, {200, 60}, 34);
  txPark->textColor = Style::kAccent;
  imgPark = root->add(WidgetKind::Image, "imgPopPark");
  imgPark->anchor = Anchor::Center;
  imgPark->position = {0, -10};
  imgPark->size = {560, 420};
  imgPark->color = {1, 1, 1, 1};
  imgPark->blocksPointer = false;
  // Not kept as a member; ShowPopup finds it by name under imgPark. As a child of the picture it
  // also disappears with it.
  Widget* none = WidgetKit::addLabel(imgPark, "txPopNoPicture", Anchor::Center, {0, 0}, {500, 60}, 34);
  none->visible = false;
  // Takes the same centre as the picture; ShowPopup shows one or the other depending on whether
  // the park is open.
  goNotOpen = WidgetKit::addLabel(root, "goNotOpen", Anchor::Center, {0, -10}, {700, 80}, 44);
  goNotOpen->textColor = {1, 0.75f, 0.5f, 1};
  btnGoPark = WidgetKit::addButton(root, "btnGoPark", "", Anchor::Bottom, {160, -80}, {440, 110}, 40);
  btnGoPark->color = Style::kAccent;
  btnGoPark->onClick = [this] { toChangePark(); };
  btnClose_ = WidgetKit::addButton(root, "btnPopClose", "", Anchor::Bottom, {-250, -80}, {280, 110}, 40);
  btnClose_->onClick = [this] { ClosePop(); };
}

// Labels are refreshed on every call, but the skater's data only when uname differs from the last
// one. A repeat call for the same skater ignores the other arguments and keeps the dressed
// preview.
void UIPopGoPark::ShowPopup(bool isOpen, const std::string& uname, const std::string& dname, const std::string& wear,
                            const std::string& trick, std::shared_ptr<eng::Texture> sprite) {
  txPark->text = kTexts("park");
  btnGoPark->text = kTexts("go");
  btnClose_->text = kTexts("close");
  goNotOpen->text = kTexts("notOpen");
  Widget* none = imgPark->find("txPopNoPicture");
  none->text = kTexts("noPicture");
  // 1. The same skater again: show it as it was.
  if (uname != currentUserName) {
    // 2. Another skater: its name, look and park.
    imgPark->texture = nullptr;
    currentUserName = uname;
    txName->text = dname;
    CurrentStrWear = wear;
    CurrentStrTrick = trick;
    currentIsOpen = isOpen;
    dressPreview();
    // Places the park label 50 past the end of the name, so the name's text must be set before it
    // is measured. A name at x 60 that is 200 wide puts the label at 310.
    txPark->position.x = txName->position.x + txName->preferredWidth() + 50;
    if (isOpen && sprite) imgPark->texture = sprite;
    txPark->visible = btnGoPark->visible = isOpen;
    imgPark->visible = isOpen;
    goNotOpen->visible = !isOpen;
    // The placeholder text needs an open park without a picture; a closed park shows goNotOpen
    // instead.
    none->visible = isOpen && !imgPark->texture;
    // White leaves the photo's colours unchanged; without a photo the widget becomes a dark plain
    // box behind the placeholder text.
    imgPark->color = imgPark->texture ? eng::Color{1, 1, 1, 1} : eng::Color{0.25f, 0.28f, 0.36f, 1};
  }
  // The list it was opened from steps aside, so the preview skater can be seen.
  if (UIOtherPark* o = UIOtherPark::instance(); o && o->root->visible) o->Cover(true);
  if (UIVisitor* v = UIVisitor::instance(); v && v->root->visible) v->Cover(true);
  root->visible = true;
  if (previewHolder_) previewHolder_->setActive(true);
  // The pose is applied slightly later, not in this call. The pop-up may be closed by then, which
  // is why posePreview checks again.
  if (eng::World::exists()) eng::World::current().scheduler().invoke(this, "posePreview", 0.01f, [this] { posePreview(); });
}

void UIPopGoPark::dressPreview() {
  // The preview stands in front of the camera, left of the panel, facing it.
  if (!previewHolder_) {
    eng::GameObject* cam = eng::GameObject::findWithTag("MainCamera");
    // Parented to the camera, so the offset below is in view space and the skater keeps its place
    // beside the panel when the camera moves.
    previewHolder_ = eng::GameObject::create("PopPreview", cam ? &cam->transform() : nullptr);
    previewHolder_->transform().setLocalPosition({-1.55f, -1.05f, 4.3f});
    previewHolder_->transform().setLocalEulerAngles({0, 160, 0});
  }
  // The skater is built once and afterwards only given new textures, so switching between skaters
  // reuses the same object.
  const WearCode::Table table = DB::instance().GetHashByStrWear(CurrentStrWear);
  if (!preview_)
    preview_ = appearance::makePreviewSkater(*previewHolder_, table);
  else
    preview_->SetAllTex(table);
  ++dressings;
}

void UIPopGoPark::posePreview() {
  if (preview_ && IsActive()) preview_->SetPose();
}

void UIPopGoPark::ClosePop() {
  // Every pointer is tested, so closing works even before anything was built. The preview is
  // switched off rather than destroyed, ready for the next opening.
  if (root) root->visible = false;
  if (previewHolder_) previewHolder_->setActive(false);
  // The list it covered comes back.
  if (UIOtherPark* o = UIOtherPark::instance(); o && o->covered) {
    // Clearing the flag means a second ClosePop will not bring back a list that has been closed in
    // the meantime.
    o->covered = false;
    o->root->visible = true;
  }
  if (UIVisitor* v = UIVisitor::instance(); v && v->covered) {
    v->covered = false;
    v->root->visible = true;
  }
}

void UIPopGoPark::toChangePark() {
  // 1. The pop-up and the visitor screen go.
  ClosePop();
  // Must follow ClosePop, which can make a covered visitor screen visible again; in the other
  // order that screen would stay on top of the park.
  if (UIVisitor* v = UIVisitor::instance(); v && v->IsActive()) v->Show(false);
  DB& db = DB::instance();
  UIController* uic = UIController::instance();
  UIDialog* d = UIDialog::instance();
  if (currentUserName != db.UserID) {
    // 2. Another skater's park: it is loaded and ridden as a visited park.
    if (!currentIsOpen) return;
    // Uses the values stored by ShowPopup. The visit is prepared first, then the callback runs,
    // and the park change comes last.
    OtherParks::PrepareVisit(db, currentUserName, txName->text, CurrentStrWear, CurrentStrTrick);
    if (ActChangePark) ActChangePark();
    if (uic) uic->GoOtherPark(1);
    return;
  }
  // The remaining cases all need a dialog; without one the pop-up just closes.
  if (!d) return;
  if (db.gameMode == DB::GameMode::OTHERPARK) {
    // 3. The player's own name while visiting: home again, after asking.
    d->ActYes = [this, uic] {
      // Runs when the dialog is answered. It reads currentUserName at that moment, because the
      // lambda captures `this` and not a copy of the name.
      DB::instance().CurrentParkOwnerName = currentUserName;
      if (ActChangePark) ActChangePark();
      if (uic) uic->GoOtherPark(0);
    };
    d->PutDialogYesNo(kTexts("homeAsk"));
  } else if (Texts::IsJapanese()) {
    // 4. The player's own name at home.
    d->PutDialogOk(kTexts("mine"));
  } else {
    d->PutDialogYesNo(kTexts("mine"));
  }
}

void UIPopGoPark::onDestroy() {
  // The holder may already have been destroyed along with its parent, so that is checked first.
  // Both pointers are cleared so later calls do not touch a dead object.
  if (previewHolder_ && !previewHolder_->isDestroyed()) eng::GameObject::destroy(previewHolder_);
  previewHolder_ = nullptr;
  preview_ = nullptr;
  MenuPanel<UIPopGoPark>::onDestroy();
}
