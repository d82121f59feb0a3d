/*
 * Shows lists of parks as two scrolling grids and fills in their pictures over several frames.
 * build makes the empty frame once; opening a tab fetches the list if needed and calls buildGrid,
 * which creates the slots and queues their pictures in pendingPictures_ for update to draw. DB
 * holds the list entries, and a slot keeps its own copy of its entry for the tap. A tap opens
 * UIPopGoPark, which gets a callback that closes this screen when the player leaves for the park.
 */
#include "ui/UIOtherPark.h"

#include <cmath>

#include "data/DB.h"
#include "engine/graphics.h"
#include "otherpark/OtherParks.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIPopGoPark.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
const TextTable kTexts("OtherPark", {
                                        {"title", "パーク一覧", "PARKS"},
                                        {"new", "新着", "NEW"},
                                        {"pick", "ピックアップ", "PICKED"},
                                    });

constexpr eng::Vec2 kPanelSize{1440, 900};  // clear of the hub's BACK button
constexpr eng::Vec2 kScrollSize{1240, 640};
// Pictures drawn a frame: a park's first picture is made from its layout, so the grid
// fills in over a few frames instead of stalling the one that opens it.
constexpr int kPicturesPerFrame = 2;

// Returns the scroll widget and hands its content panel out through contentOut. The content's 300
// height is a placeholder of one row until buildGrid sets the real one.
Widget* scrollView(Widget* parent, const std::string& name, const std::string& content, Widget** contentOut) {
  Widget* s = parent->add(WidgetKind::Scroll, name);
  s->anchor = Anchor::Top;
  s->pivot = {0.5f, 0};
  s->position = {0, 0};
  s->size = kScrollSize;
  s->color = {0, 0, 0, 0};
  Widget* c = s->add(WidgetKind::Panel, content);
  c->anchor = Anchor::TopLeft;
  c->pivot = {0, 0};
  c->size = {kScrollSize.x, 300};
  c->color = {0, 0, 0, 0};
  c->blocksPointer = false;
  *contentOut = c;
  return s;
}
}  // namespace

const TextTable& UIOtherPark::texts() { return kTexts; }

// Integer division gives the row, and subtracting half the last row index centres the grid. For n
// = 24 the half is 2.5: slot 0 gives (0, 750) and slot 23, column 3 of row 5, gives (900, -750).
eng::Vec2 UIOtherPark::SlotOffset(int i, int n) {
  return {kSlotStep * static_cast<float>(i % 4),
          -kSlotStep * (static_cast<float>(i / 4) - static_cast<float>((n - 4) / 4) * 0.5f)};
}

void UIOtherPark::build() {
  if (root) return;
  root = WidgetKit::addPanel(&eng::UI::root(), "goOther", Anchor::Center, {0, 40}, kPanelSize);
  txTitle_ = WidgetKit::addLabel(root, "txOtherTitle", Anchor::Top, {0, 55}, {600, 70}, 48);
  btnTabNew = WidgetKit::addButton(root, "btnTabNew", "", Anchor::Top, {-170, 150}, {320, 90}, 40);
  btnTabPick = WidgetKit::addButton(root, "btnTabPick", "", Anchor::Top, {170, 150}, {320, 90}, 40);
  btnTabNew->onClick = [this] { OpenNewTab(); };
  btnTabPick->onClick = [this] { OpenPickTab(); };
  // Each pair holds the address of a member, so one loop body creates both tabs and stores the
  // panels in goNew and goPick.
  for (auto [panel, isNew] : {std::pair{&goNew, true}, std::pair{&goPick, false}}) {
    *panel = root->add(WidgetKind::Panel, isNew ? "goNew" : "goPick");
    (*panel)->anchor = Anchor::Top;
    (*panel)->pivot = {0.5f, 0};
    (*panel)->position = {0, 220};
    (*panel)->size = kScrollSize;
    (*panel)->color = {0, 0, 0, 0};
    (*panel)->blocksPointer = false;
    (*panel)->visible = false;
    Widget* s = scrollView(*panel, isNew ? "scrollNew" : "scrollPick", isNew ? "goContentNew" : "goContentPick",
                           isNew ? &goContentNew : &goContentPick);
    (isNew ? scrollNew_ : scrollPick_) = s;
  }
  relabel();
}

void UIOtherPark::relabel() {
  txTitle_->text = kTexts("title");
  btnTabNew->text = kTexts("new");
  btnTabPick->text = kTexts("pick");
}

// covered becomes true only if the list was visible at the call, so it must be covered before
// anything else hides it. Cover(false) clears the flag and leaves root's visibility alone.
void UIOtherPark::Cover(bool isCovered) {
  covered = isCovered && root->visible;
  if (isCovered) root->visible = false;
}

bool UIOtherPark::IsNewTabShown() const { return goNew && goNew->visible; }

// Hiding also drops covered, so IsActive turns false even when the pop-up had taken the list's
// place. Showing starts on the picked tab, whichever was open before.
void UIOtherPark::ShowOtherParks(bool isShow) {
  if (!isShow) {
    root->visible = false;
    covered = false;
    if (UIPopGoPark* p = UIPopGoPark::instance()) p->ClosePop();
    return;
  }
  relabel();
  const DB& db = DB::instance();
  // Assigned and not added, so repeated showings do not drift.
  root->position.x = db.IsWide ? -db.WideMargin : 0;
  root->visible = true;
  OpenPickTab();
}

void UIOtherPark::OpenNewTab() {
  DB& db = DB::instance();
  goNew->visible = true;
  goPick->visible = false;
  btnTabNew->textColor.a = 1;
  btnTabPick->textColor.a = 0.5f;
  btnTabNew->color = Style::kAccent;
  btnTabPick->color = Style::kButton;
  // The list is fetched again once it is ten minutes old; within that the grid stays.
  if (goContentNew->children().empty() || db.IsTimeUpdateParkList()) {
    OtherParks::RebuildLists(db);
    buildGrid(true, kNewSlots);
  }
}

void UIOtherPark::OpenPickTab() {
  DB& db = DB::instance();
  goPick->visible = true;
  goNew->visible = false;
  btnTabPick->textColor.a = 1;
  btnTabNew->textColor.a = 0.5f;
  btnTabPick->color = Style::kAccent;
  btnTabNew->color = Style::kButton;
  // No age test here: once filled, this grid stays, and a list that DB already holds is used as it
  // is.
  if (goContentPick->children().empty()) {
    if (db.ListParkInfoPick.empty()) OtherParks::RebuildLists(db);
    buildGrid(false, kPickSlots);
  }
}

// The references pick one tab's members, so rebuilding a grid leaves the other tab's slots,
// pictures and heights alone.
void UIOtherPark::buildGrid(bool isNew, int n) {
  Widget* content = isNew ? goContentNew : goContentPick;
  std::vector<Widget*>& pictures = isNew ? imgThms : imgThmsPick;
  float& height = isNew ? contentHeightNew : contentHeightPick;
  float& y = isNew ? contentYNew : contentYPick;
  // 1. Start from one row, no slots.
  height = 300;
  y = 0;
  // Must come before clearChildren: it walks from picture to slot to content, and afterwards those
  // pointers would be dead and update would write through them. Pictures queued for the other tab
  // stay.
  std::erase_if(pendingPictures_, [&](const auto& p) { return p.first->parent() && p.first->parent()->parent() == content; });
  content->clearChildren();
  pictures.clear();
  // Rounds up, so a partly filled last row still counts: 48 slots give 12 rows and a height of
  // 3600, 24 give 6 rows and 1800.
  const int rows = (n + 3) / 4;
  // 4. The content holds every row; its top is at the view's top (y = -height / 2).
  height = kSlotStep * static_cast<float>(rows);
  y = -height / 2;
  content->size.y = height;
  Widget* scroll = isNew ? scrollNew_ : scrollPick_;
  scroll->contentSize = {kScrollSize.x, height};
  scroll->scrollOffset = {0, 0};
  const std::string tag = isNew ? "New" : "Pick";
  for (int i = 0; i < n; ++i) {
    // 2. Slot i from the template, placed by its row and column.
    const eng::Vec2 off = SlotOffset(i, n);
    // SlotOffset counts y upward and widgets count it downward, hence the minus. Slot 0 of 24
    // lands at (-450, -750) from the content's centre, which is 150 below the top of the 1800 high
    // content.
    Widget* slot = WidgetKit::addButton(content, "btnPark" + tag + std::to_string(i), "", Anchor::Center,
                                        {kTemplatePos.x + off.x, -(kTemplatePos.y + off.y)}, {280, 280}, 30);
    Widget* pic = slot->add(WidgetKind::Image, "imgPark" + tag + std::to_string(i));
    pic->anchor = Anchor::Top;
    pic->pivot = {0.5f, 0};
    pic->position = {0, 14};
    pic->size = {252, 190};
    pic->color = {1, 1, 1, 1};
    pic->blocksPointer = false;
    Widget* name = WidgetKit::addLabel(slot, "txPark" + tag + std::to_string(i), Anchor::Bottom, {0, -34}, {260, 50}, 32);
    pictures.push_back(pic);
    // 3. A tap opens the owner's pop-up for entry i of the shown list; a slot without an
    // entry does nothing.
    const auto& list = isNew ? DB::instance().ListParkInfoNew : DB::instance().ListParkInfoPick;
    // Fields 0 to 3 are all read in the tap, so a shorter entry is treated like a missing one.
    if (i < static_cast<int>(list.size()) && list[i].size() >= 4) {
      // A copy, because the callback outlives this call and the list in DB may be rebuilt
      // meanwhile.
      const std::vector<std::string> entry = list[i];
      name->text = entry[1];
      pendingPictures_.emplace_back(pic, entry[0]);
      // pic is a child of the slot that owns this callback, so the two go together. Its texture is
      // read at the tap, which passes on whatever has been drawn by then.
      slot->onClick = [this, pic, entry] {
        UIPopGoPark* pop = UIPopGoPark::instance();
        if (!pop) return;
        // 5. Leaving for a park closes the list.
        pop->ActChangePark = [this] { ShowOtherParks(false); };
        pop->ShowPopup(true, entry[0], entry[1], entry[2], entry[3], pic->texture);
      };
    } else {
      // Slots without an entry are dimmed and never queued, so the grid keeps its full size even
      // with a short list.
      slot->color.a = 0.4f;
      pic->color = {0.3f, 0.33f, 0.4f, 1};
    }
  }
}

void UIOtherPark::update() {
  // While the list is hidden or covered the queue waits, and it goes on when the list shows again.
  if (!root->visible) return;
  for (int k = 0; k < kPicturesPerFrame && !pendingPictures_.empty(); ++k) {
    // Copies the pair, so pic and owner stay valid after the erase. Taking from the front fills
    // slots in order: at 2 a frame, 24 full slots take 12 frames.
    auto [pic, owner] = pendingPictures_.front();
    pendingPictures_.erase(pendingPictures_.begin());
    pic->texture = OtherParks::ParkPicture(owner);
  }
}
