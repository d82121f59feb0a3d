/*
 * Builds and fills the visitor list of a park and opens a visitor's pop-up on a tap. build makes
 * the widgets once, with the root hidden; SetInfo then reads the DB singleton and makes either a
 * row per visit or the closed-park panel, and Show turns the screen on or off. A tapped row hands
 * its visit to the shared UIPopGoPark, whose park-change callback leads back to Show(false). build
 * has to run first, since SetInfo, Show and Cover use the widgets unchecked.
 */
#include "ui/UIVisitor.h"

#include <string>

#include "data/DB.h"
#include "engine/clock.h"
#include "engine/graphics.h"
#include "ui/Faces.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIPopGoPark.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
const TextTable kTexts("Visitor", {
                                      {"title", "訪問者", "VISITORS"},
                                      {"count", "{0}人", "{0} in all"},
                                      {"close1", "パークを公開しよう", "Let's release the park"},
                                      {"close2", "他の人が遊びに来ます\n獲得したEXは共有されます\n公開は[EDIT PARK]へ",
                                       "Other skaters comes to play.\nThe acquired EX is shared.\nRelease from [EDIT PARK]"},
                                      {"ex", "+{0} EX", "+{0} EX"},
                                  });

constexpr eng::Vec2 kPanelSize{1200, 900};
constexpr float kListWidth = 1080;
// The row template: the top of the list (y up from the content's top).
constexpr eng::Vec2 kRowTemplate{0, 0};
}  // namespace

const TextTable& UIVisitor::texts() { return kTexts; }

UIVisitorBar::UIVisitorBar(Widget* parent, int k) {
  const std::string n = std::to_string(k);
  // At 136 high in a step of 150, neighbouring rows stay 14 apart.
  button = WidgetKit::addButton(parent, "btnVisitor" + n, "", Anchor::Top, {0, 0}, {kListWidth - 20, 136}, 30);
  imgFace = button->add(WidgetKind::Image, "imgVisitorFace" + n);
  imgFace->anchor = Anchor::Left;
  imgFace->position = {70, 0};
  imgFace->size = {110, 110};
  imgFace->color = {1, 1, 1, 1};
  imgFace->blocksPointer = false;
  txName = WidgetKit::addLeftLabel(button, "txVisitorName" + n, {150, -22}, {520, 56}, 40);
  txTime = WidgetKit::addLeftLabel(button, "txVisitorTime" + n, {150, 30}, {520, 44}, 30);
  txTime->textColor = {0.75f, 0.8f, 0.9f, 1};
  txEx = WidgetKit::addLabel(button, "txVisitorEx" + n, Anchor::Right, {-120, 0}, {220, 60}, 42);
  txEx->textColor = Style::kAccent;
  // The click captures this, so the bar has to stay at one address for as long as its button can
  // be clicked. TapAction is tested because calling an empty std::function throws.
  button->onClick = [this] {
    if (TapAction) TapAction();
  };
}

void UIVisitorBar::SetInfo(const VisitorInfo& vi) {
  txName->text = vi.VisitorDisplayName;
  // Visit times are shown less the device's clock gap.
  int64_t t = eng::Clock::parseDate(vi.VisitTime).value_or(eng::Clock::nowMs());
  // The gap counts in milliseconds: a time of 10000 with a gap of 3000 shows as 7000. A visit time
  // that does not parse becomes the current time, less the same gap.
  txTime->text = eng::Clock::formatDate(t - static_cast<int64_t>(DB::instance().GapDeviceTime));
  txEx->text = kTexts("ex", {std::to_string(vi.Ex)});
  imgFace->texture = Faces::ForWear(vi.VisitorWear);
}

void UIVisitor::build() {
  if (root) return;
  root = WidgetKit::addPanel(&eng::UI::root(), "goVisitor", Anchor::Center, {0, 40}, kPanelSize);
  txTitle_ = WidgetKit::addLabel(root, "txVisitorTitle", Anchor::Top, {-120, 55}, {600, 70}, 48);
  txVisitorNum = WidgetKit::addLabel(root, "txVisitorNum", Anchor::Top, {330, 55}, {300, 70}, 44);
  txVisitorNum->textColor = Style::kAccent;
  scroll_ = root->add(WidgetKind::Scroll, "scrollVisitor");
  scroll_->anchor = Anchor::Top;
  scroll_->pivot = {0.5f, 0};
  scroll_->position = {0, 120};
  scroll_->size = {kListWidth, kViewHeight};
  scroll_->color = {0, 0, 0, 0};
  goListContent = scroll_->add(WidgetKind::Panel, "goListContent");
  goListContent->anchor = Anchor::TopLeft;
  // Anchored and pivoted at the top left, the content grows downwards when SetInfo raises its
  // height, so the first row keeps its place.
  goListContent->pivot = {0, 0};
  goListContent->size = {kListWidth, kViewHeight};
  goListContent->color = {0, 0, 0, 0};
  goListContent->blocksPointer = false;
  goClose = root->add(WidgetKind::Panel, "goClose");
  goClose->anchor = Anchor::Center;
  goClose->position = {0, 40};
  goClose->size = {1000, 560};
  goClose->color = {0.13f, 0.16f, 0.25f, 1};
  goClose->visible = false;
  txClose1_ = WidgetKit::addLabel(goClose, "txClose1", Anchor::Top, {0, 110}, {900, 90}, 56);
  txClose1_->textColor = Style::kAccent;
  txClose2_ = WidgetKit::addLabel(goClose, "txClose2", Anchor::Center, {0, 60}, {900, 260}, 40);
}

void UIVisitor::ResetClosedTexts() {
  if (!root) return;
  txClose1_->text = kTexts("close1");
  txClose2_->text = kTexts("close2");
}

void UIVisitor::Cover(bool isCovered) {
  // Visibility is read before the next line clears it. The flag is set only if the screen was
  // showing, and then keeps IsActive true while the root is hidden.
  covered = isCovered && root->visible;
  if (isCovered) root->visible = false;
}

void UIVisitor::Show(bool isShow) {
  if (isShow) txTitle_->text = kTexts("title");
  root->visible = isShow;
  covered = false;
  if (!isShow)
    if (UIPopGoPark* p = UIPopGoPark::instance()) p->ClosePop();
}

void UIVisitor::SetInfo() {
  // 1. A list that holds rows stays.
  if (!bars.empty()) return;
  DB& db = DB::instance();
  // 2. The count.
  txVisitorNum->text = kTexts("count", {std::to_string(db.CurrentVisitor)});
  // 3. A closed park: how to release it, and no rows.
  if (db.IsParkClose()) {
    ResetClosedTexts();
    goClose->visible = true;
    return;
  }
  // 4. A row per visit, 150 apart; the list grows by a row from the sixth on.
  goClose->visible = false;
  contentHeight = kViewHeight;
  for (size_t k = 0; k < db.Visitors.size(); ++k) {
    const VisitorInfo vi = db.Visitors[k];
    // Held by unique_ptr, so a growing vector moves just the pointer and the this captured by the
    // button's click stays valid.
    auto bar = std::make_unique<UIVisitorBar>(goListContent, static_cast<int>(k));
    const eng::Vec2 off = RowOffset(static_cast<int>(k));
    // The rows hang from the content's top: y down is the offset's negative.
    bar->button->position = {kRowTemplate.x + off.x, -(kRowTemplate.y + off.y)};
    bar->SetInfo(vi);
    // The tap keeps its own copy of the visit, so later changes to db.Visitors do not reach it.
    bar->TapAction = [vi] {
      UIPopGoPark* pop = UIPopGoPark::instance();
      if (!pop) return;
      // Set before the pop-up opens, replacing the callback of an earlier tap. Running it hides
      // this screen, and Show(false) closes the pop-up too.
      pop->ActChangePark = [] {
        if (UIVisitor* v = UIVisitor::instance()) v->Show(false);
      };
      pop->ShowPopup(vi.IsOpen, vi.VisitorName, vi.VisitorDisplayName, vi.VisitorWear, vi.VisitorTrick, nullptr);
    };
    if (k >= 5) contentHeight += kRowHeight;
    bars.push_back(std::move(bar));
  }
  contentY = -contentHeight / 2;
  // Seven rows give 750 + 2 * 150 = 1050, and the last sits at 75 + 6 * 150 = 975, within that
  // height.
  goListContent->size.y = contentHeight;
  scroll_->contentSize = {kListWidth, contentHeight};
  scroll_->scrollOffset = {0, 0};
}
