/*
 * Builds the dressing screen and turns taps into changes on the skater and a bill. OpenCategory
 * sets category_, which tells the tap handlers and refreshRows what they act on. A tap updates the
 * selector arrays, calls the SkaterEdit driver, renews the bill where the price can change, and
 * ends in refreshRows, which redraws thumbnails and markers. Prices wait in cordinatePrices, one
 * row per body, until check buys the outfit or ShowRootMenu(false) puts the old one back. The pay
 * button's visibility doubles as the flag for unpaid items.
 */
#include "ui/UIEditSkater.h"

#include <algorithm>

#include "appearance/Avater.h"
#include "appearance/SkaterEdit.h"
#include "appearance/Thumbnails.h"
#include "camera/CameraController.h"
#include "content/Clothing.h"
#include "data/DB.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "skater/Skater.h"
#include "startup/HostBridge.h"
#include "ui/Lang.h"
#include "ui/Style.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Vec2;
using eng::Widget;
using eng::WidgetKind;

namespace {

const eng::Color kMarkItem{1.f, 0.78f, 0.1f, 1};
const eng::Color kMarkInner{0.2f, 0.85f, 1.f, 1};
const eng::Color kTag{0.98f, 0.82f, 0.15f, 0.95f};
const eng::Color kRowBack{0.07f, 0.09f, 0.15f, 0.78f};

constexpr float kTex = 150, kTexGap = 14;    // item buttons
constexpr float kCol = 72, kColGap = 10;     // colour buttons
constexpr float kType = 116, kTypeGap = 14;  // variant buttons

// A panel blocks the pointer when its colour has some alpha, so the clear full-screen canvas does
// not swallow taps. A coloured panel that should let them through needs blocksPointer reset
// afterwards, as tag and the markers do.
Widget* panel(Widget* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, eng::Color c) {
  Widget* w = parent->add(WidgetKind::Panel, name);
  w->anchor = a;
  w->position = pos;
  w->size = size;
  w->color = c;
  w->blocksPointer = c.a > 0;
  return w;
}

Widget* image(Widget* parent, const std::string& name, Vec2 size) {
  Widget* w = parent->add(WidgetKind::Image, name);
  w->anchor = Anchor::Center;
  w->size = size;
  w->blocksPointer = false;
  return w;
}

// A yellow tag with the price, at the bottom of a button.
Widget* tag(Widget* parent, const std::string& name, const std::string& textName, Vec2 size, float font, Widget** text) {
  Widget* t = panel(parent, name, Anchor::Bottom, {0, -size.y / 2 - 2}, size, kTag);
  t->blocksPointer = false;
  t->shape = eng::WidgetShape::Rounded;
  t->cornerRadius = 10;
  Widget* tx = WidgetKit::addLabel(t, textName, Anchor::Center, {0, 0}, size, font);
  tx->textColor = {0.12f, 0.1f, 0.05f, 1};
  *text = tx;
  t->visible = false;
  return t;
}

std::string categoryName(int c) {
  switch (c) {
    case 0: return Tx("ボディ", "BODY");
    case 1: return Tx("あたま", "HEAD");
    case 2: return Tx("トップス", "TOPS");
    case 3: return Tx("パンツ", "PANTS");
    case 4: return Tx("シューズ", "SHOES");
    default: return Tx("デッキ", "DECK");
  }
}

}  // namespace

// ------------------------------------------------------------------ building

void UIEditSkater::awake() { build(); }

// The canvas is removed only if the root still holds it under that name. If it has already gone
// from there, the pointer is compared but not used.
void UIEditSkater::onDestroy() {
  if (canvas_ && eng::UI::root().find("CanvasEditSkater") == canvas_) eng::UI::root().remove(canvas_);
  canvas_ = nullptr;
}

// Runs once, as a second call finds canvas_ set. The button handlers capture this, so the canvas
// must not outlive the object; onDestroy removes it.
void UIEditSkater::build() {
  if (canvas_) return;
  canvas_ = panel(&eng::UI::root(), "CanvasEditSkater", Anchor::Stretch, {0, 0}, {0, 0}, {0, 0, 0, 0});

  // Below the hub's back button.
  goWearRoot = panel(canvas_, "goWearRoot", Anchor::Left, {200, 90}, {300, 760}, {0, 0, 0, 0});
  for (int i = 0; i < 6; ++i) {
    Widget* b = WidgetKit::addButton(goWearRoot, "btnWear" + std::to_string(i), categoryName(i), Anchor::Top,
                                     {0, 60.f + float(i) * 116.f}, {280, 100}, 40);
    b->onClick = [this, i] {
      OpenCategory(i, true);
      Host::Call(Host::kShowAD);
    };
    btnsWearSelect[size_t(i)] = b;
  }
  goWearRoot->visible = false;

  // The thumbnails on the right; the skater poses in the middle.
  const float width = 5 * kTex + 4 * kTexGap + 40;
  // Five buttons of 150, four gaps of 14 and a margin of 40 make the width 846, so the offset from
  // the right edge is -846 / 2 - 30 = -453.
  goThms = panel(canvas_, "goThms", Anchor::Right, {-width / 2 - 30, 40}, {width, 930}, kRowBack);
  goThms->shape = eng::WidgetShape::Rounded;
  if (DB::instance().IsWide) goThms->position.x -= DB::instance().WideMargin;
  txThmTitle = WidgetKit::addLabel(goThms, "txThmTitle", Anchor::Top, {0, 40}, {width, 60}, 44);

  goWakuBtnsTex = panel(goThms, "goWakuBtnsTex", Anchor::Top, {0, 100 + kTex + kTexGap / 2}, {width - 20, 2 * kTex + kTexGap + 20}, {0, 0, 0, 0});
  goWakuBtnsColors = panel(goThms, "goWakuBtnsColors", Anchor::Top, {0, 470 + kCol / 2}, {width - 20, kCol + 20}, {0, 0, 0, 0});
  goWakuBtnsType = panel(goThms, "goWakuBtnsType", Anchor::Top, {0, 590 + kType / 2}, {width - 20, kType + 20}, {0, 0, 0, 0});

  // Markers sit behind the buttons, a frame around the chosen one.
  eachSelectors[0] = panel(goWakuBtnsTex, "selectorTex", Anchor::Center, {0, 0}, {kTex + 16, kTex + 16}, kMarkItem);
  innerSelector = panel(goWakuBtnsTex, "innerSelector", Anchor::Center, {0, 0}, {kTex + 16, kTex + 16}, kMarkInner);
  eachSelectors[1] = panel(goWakuBtnsColors, "selectorColor", Anchor::Center, {0, 0}, {kCol + 12, kCol + 12}, kMarkItem);
  eachSelectors[2] = panel(goWakuBtnsType, "selectorType", Anchor::Center, {0, 0}, {kType + 14, kType + 14}, kMarkItem);
  for (Widget* m : {eachSelectors[0], eachSelectors[1], eachSelectors[2], innerSelector}) {
    // Rounded like the buttons they frame.
    m->shape = eng::WidgetShape::Rounded;
    m->cornerRadius = 24;
    m->blocksPointer = false;
    m->visible = false;
  }

  for (int i = 0; i < 10; ++i) {
    const int col = i % 5, line = i / 5;
    Vec2 pos{(float(col) - 2) * (kTex + kTexGap), (float(line) - 0.5f) * (kTex + kTexGap)};
    Widget* b = WidgetKit::addButton(goWakuBtnsTex, "btnTex" + std::to_string(i), "", Anchor::Center, pos, {kTex, kTex}, 30);
    b->color = {0.5f, 0.56f, 0.66f, 1};
    b->onClick = [this, i] {
      Host::Call(Host::kShowYS);
      changeTex(i);
    };
    btnsTex[size_t(i)] = b;
    imgsTex[size_t(i)] = image(b, "imgTex" + std::to_string(i), {kTex - 8, kTex - 8});
    priceTags[size_t(i)] = tag(b, "priceTag" + std::to_string(i), "price" + std::to_string(i), {kTex - 20, 40}, 30, &prices[size_t(i)]);
    priceTags[size_t(i)]->anchor = Anchor::Bottom;
    priceTags[size_t(i)]->position = {0, -24};
  }
  // placeMarker moves this button onto the item button of the inner top, so that a tap there goes
  // to tapInner. The alpha of 0.01 leaves the thumbnail beneath in view.
  btnInnerSelector = WidgetKit::addButton(goWakuBtnsTex, "btnInnerSelector", "", Anchor::Center, {0, 0}, {kTex, kTex}, 20);
  btnInnerSelector->color = {0, 0, 0, 0.01f};
  btnInnerSelector->visible = false;
  btnInnerSelector->onClick = [this] { tapInner(); };
  Widget* innerLabel = WidgetKit::addLabel(btnInnerSelector, "txInner", Anchor::Top, {0, 18}, {kTex, 32}, 26);
  innerLabel->text = Tx("インナー", "INNER");
  innerLabel->textColor = {0.05f, 0.3f, 0.45f, 1};
  priceTagSelectInner = tag(btnInnerSelector, "priceTagSelectInner", "priceSelectInner", {kTex - 20, 40}, 30, &priceSelectInner);
  priceTagSelectInner->position = {0, -24};

  for (int i = 0; i < 10; ++i) {
    Vec2 pos{(float(i) - 4.5f) * (kCol + kColGap), 0};
    Widget* b = WidgetKit::addButton(goWakuBtnsColors, "btnColor" + std::to_string(i), "", Anchor::Center, pos, {kCol, kCol}, 20);
    b->color = {0.5f, 0.56f, 0.66f, 1};
    b->onClick = [this, i] {
      Host::Call(Host::kShowYS);
      changeColor(i);
    };
    btnsColor[size_t(i)] = b;
    imgsColor[size_t(i)] = image(b, "imgColor" + std::to_string(i), {kCol - 8, kCol - 8});
  }
  for (int i = 0; i < 5; ++i) {
    Vec2 pos{(float(i) - 2) * (kType + kTypeGap), 0};
    Widget* b = WidgetKit::addButton(goWakuBtnsType, "btnType" + std::to_string(i), "", Anchor::Center, pos, {kType, kType}, 20);
    b->color = {0.5f, 0.56f, 0.66f, 1};
    b->onClick = [this, i] { changeType(i); };
    btnsType[size_t(i)] = b;
    imgsType[size_t(i)] = image(b, "imgType" + std::to_string(i), {kType - 8, kType - 8});
  }

  // The chosen item's price, under the skater, and the pay button beside it.
  priceTagSelect = panel(canvas_, "priceTagSelect", Anchor::Bottom, {-330, -150}, {260, 70}, kTag);
  priceTagSelect->shape = eng::WidgetShape::Rounded;
  priceSelect = WidgetKit::addLabel(priceTagSelect, "priceSelect", Anchor::Center, {0, 0}, {260, 70}, 40);
  priceSelect->textColor = {0.12f, 0.1f, 0.05f, 1};
  priceTagSelect->visible = false;
  BtnCheck = WidgetKit::addButton(canvas_, "btnCheck", "", Anchor::Bottom, {-20, -150}, {320, 110}, 44);
  BtnCheck->color = Style::kAccent;
  BtnCheck->onClick = [this] {
    Host::Call(Host::kShowYS);
    check();
  };
  Widget* payLabel = WidgetKit::addLabel(BtnCheck, "txCheck", Anchor::Top, {0, 26}, {320, 44}, 34);
  payLabel->text = Tx("購入", "BUY");
  txCheckNum = WidgetKit::addLabel(BtnCheck, "txCheckNum", Anchor::Bottom, {0, -30}, {320, 54}, 44);
  txCheckNum->text = "0";
  BtnCheck->visible = false;

  goThms->visible = false;
}

// Looks the driver up on first use and keeps it; a skedi set from outside wins. The result is null
// while there is no controller or skater, so callers test it.
SkaterEdit* UIEditSkater::edit() {
  if (!skedi)
    if (UIController* c = controller ? controller : UIController::instance())
      if (c->skater) skedi = c->skater->skedi;
  return skedi;
}

// ------------------------------------------------------------------ state

std::array<int, 3>& UIEditSkater::selector(int category) {
  // Heads, tops, pants and shoes are remembered separately for bodies 0 and 1, decks for each of
  // the five bodies. The three numbers are item, colour and variant. Which entry comes back
  // depends on the body at the time of the call, so a caller that changes the body must ask again.
  switch (category) {
    case BODY: return personsSelector;
    case HEAD: return headsSelector[size_t(row())];
    case TOP: return topsSelector[size_t(row())];
    case PANTS: return pantsSelector[size_t(row())];
    case SHOES: return shoesSelector[size_t(row())];
    default: return decksSelector[size_t(std::clamp(body(), 0, 4))];
  }
}

bool UIEditSkater::owned(int category, int item) const {
  // Items out of range count as owned, and price gives 0 for them, so they get no tag and add
  // nothing to the bill.
  if (category < 0 || category >= 6 || item < 0 || item >= 20) return true;
  return DB::instance().ClothUnlocks[size_t(category)][size_t(item)] == 1;
}

int UIEditSkater::price(int category, int item) const {
  if (category < 0 || category >= 6 || item < 0 || item >= 20) return 0;
  return DB::instance().ClothPrices[size_t(category)][size_t(item)];
}

// Fills the selectors from an outfit table, with a fixed default for an absent key. Just the rows
// of the stored body are written; it touches neither the skater nor the widgets.
void UIEditSkater::SetAllSelector(const WearCode::Table& texs) {
  auto v = [&](const char* key, int def) {
    auto it = texs.find(key);
    return it == texs.end() ? def : it->second;
  };
  const int persons = std::clamp(v("Persons", 0), 0, 4);
  decksSelector[size_t(persons)][0] = v("TexDecks", 0);
  sex = persons > 1 ? 0 : persons;
  personsSelector[0] = persons;
  personsSelector[1] = v("ColorPerson", 2);
  const int head = v("TexHeads", 2);
  headsSelector[size_t(sex)] = {head, head <= 5 ? v("ColorHair", 1) : v("ColorBousi", 2), v("TypeCap", 0)};
  // Tops up to 6 read the inner keys and tops from 7 the outer ones. lockInner and setCheckBtn
  // draw the line at the same number.
  const int top = v("TexTops", 1);
  topsSelector[size_t(sex)] = {top, top <= 6 ? v("ColorInner", 0) : v("ColorOuter", 0),
                               top <= 6 ? v("TypeInner", 0) : v("TypeOuter", 0)};
  pantsSelector[size_t(sex)][0] = v("TexPants", 2);
  pantsSelector[size_t(sex)][1] = v("ColorPants", 4);
  shoesSelector[size_t(sex)][0] = v("TexShoes", 0);
}

bool UIEditSkater::IsActive() const { return goWearRoot && goWearRoot->visible; }
bool UIEditSkater::IsThmActive() const { return goThms && goThms->visible; }

int UIEditSkater::Total() const {
  int t = 0;
  for (int p : cordinatePrices[size_t(std::clamp(personsSelector[0], 0, 4))]) t += p;
  return t;
}

void UIEditSkater::showHumanCategories() {
  const bool human = body() <= 1;
  for (int c = HEAD; c <= SHOES; ++c)
    if (btnsWearSelect[size_t(c)]) btnsWearSelect[size_t(c)]->visible = human;
}

// Leaves the lock itself alone. Callers run clearInnerLock as well, or the next refreshRows on the
// tops page would bring the inner marker back.
void UIEditSkater::hideSelectionTags() {
  priceTagSelect->visible = false;
  priceSelect->text = "0";
  innerSelector->visible = false;
  btnInnerSelector->visible = false;
  priceTagSelectInner->visible = false;
  priceSelectInner->text = "0";
}

// Opening takes a snapshot of the items worn, which closing uses to undo unpaid choices, so it has
// to run before the first tap.
void UIEditSkater::ShowRootMenu(bool isStart) {
  goWearRoot->visible = isStart;
  if (isStart) {
    if (sex > 1) sex = 0;
    defaultCordinate = {body(), headsSelector[size_t(row())][0], topsSelector[size_t(row())][0],
                        pantsSelector[size_t(row())][0], shoesSelector[size_t(row())][0],
                        decksSelector[size_t(std::clamp(body(), 0, 4))][0]};
    if (lockInnerId >= 0) defaultInner = lockInnerId;
  } else {
    // OpenCategory(…, false) shows the category buttons again, so the root must be hidden after
    // it.
    if (category_ >= 0) OpenCategory(category_, false);
    goWearRoot->visible = false;
    if (BtnCheck->visible) {
      // Unpaid choices go back to what was worn when the screen opened.
      const size_t unpaidRow = size_t(std::clamp(body(), 0, 4));
      // The row number and a copy of the prices are taken now, because restoring the body changes
      // what body() returns while the loop still needs the prices of the body tried on.
      const auto unpaid = cordinatePrices[unpaidRow];
      // The body goes back first, since selector picks its row by the body. If body 3 was tried
      // unpaid over body 0, an unpaid deck is then restored in decksSelector[0], not in
      // decksSelector[3].
      if (unpaid[BODY] != 0) {
        personsSelector[0] = defaultCordinate[BODY];
        sex = defaultCordinate[BODY];
      }
      for (int c = HEAD; c <= DECK; ++c) {
        // A zero entry has nothing to pay, so a switch to an owned item keeps its place in the
        // selector.
        if (unpaid[size_t(c)] == 0) continue;
        selector(c)[0] = defaultCordinate[size_t(c)];
        if (c == TOP) placeMarker(3, defaultInner);
      }
      if (SkaterEdit* e = edit()) e->SetAllTex(DB::instance().Textures);
      hideSelectionTags();
      txCheckNum->text = "0";
      BtnCheck->visible = false;
      cordinatePrices[unpaidRow] = {};
      clearInnerLock();
      if (SkaterEdit* e = edit()) e->DesideBody();
    }
  }
  showHumanCategories();
  sex = body();
}

// Swaps the category buttons for the thumbnails, or back when open is false. Going back sets
// category_ to -1, which makes changeTex, changeColor and changeType ignore calls.
void UIEditSkater::OpenCategory(int category, bool open) {
  if (category < 0 || category > 5) return;
  static const bool kShowMi[6] = {true, true, false, true, true, true};
  if (kShowMi[category]) Host::Call(Host::kShowMi);
  goWearRoot->visible = !open;
  goThms->visible = open;
  category_ = open ? category : -1;
  CameraController* cam = CameraController::instance();
  if (open) {
    txThmTitle->text = categoryName(category);
    if (cam) {
      if (category == HEAD) cam->SetWearHeads();
      if (category == TOP) cam->SetWearTops();
      if (category == PANTS) cam->SetWearPants();
      if (category == SHOES || category == DECK) cam->SetWearDecks();
    }
    setPriceTags(category);
    refreshRows();
  } else {
    if (cam && category != BODY) cam->SetMenuPosition();
    priceTagSelect->visible = false;
    innerSelector->visible = false;
    btnInnerSelector->visible = false;
  }
  if (category == BODY) showHumanCategories();
}

void UIEditSkater::BackRoot() {
  Host::Call(Host::kShowAD);
  priceTagSelect->visible = false;
  if (category_ >= 0) OpenCategory(category_, false);
}

// Goes back one level: thumbnails to categories, categories to the menu. With unpaid items it asks
// first, and the step counts as handled even if the player declines or there is no dialog; the
// screen then stays open.
bool UIEditSkater::BackStep() {
  UIController* c = controller ? controller : UIController::instance();
  if (IsActive()) {
    UIHeader* header = UIHeader::instance();
    if (BtnCheck->visible) {
      UIDialog* d = UIDialog::instance();
      if (!d) return true;
      // The pay button is still visible when this runs, and that is what makes ShowRootMenu(false)
      // restore the old outfit.
      d->ActYes = [this, c, header] {
        ShowRootMenu(false);
        if (header) header->ShowNameBtn(false);
        if (c) c->toMain();
      };
      d->PutDialogYesNo(Tx("未会計のアイテムがあります\n変更前に戻りますが宜しいですか？",
                           "Some items are not paid for.\nGo back to what you wore before?"));
      return true;
    }
    ShowRootMenu(false);
    if (header) header->ShowNameBtn(false);
    SkaterEdit* e = edit();
    bool changed = false;
    if (e && e->avater) {
      changed = e->avater->IsChangeFace();
      e->avater->ReserveTextures();
    }
    if (changed && faceCapture)
      faceCapture();
    else if (c)
      c->toMain();  // the face capture comes with the screens that take it
    return true;
  }
  if (IsThmActive()) {
    BackRoot();
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ rows

void UIEditSkater::setPriceTags(int category) {
  for (int i = 0; i < 10; ++i) {
    const bool show = !owned(category, i) && price(category, i) > 0;
    priceTags[size_t(i)]->visible = show;
    prices[size_t(i)]->text = std::to_string(price(category, i));
  }
}

// which is 0 for items, 1 for colours, 2 for variants and 3 for the inner top, which shares the
// item buttons. An index without a button, such as -1, hides the marker. The first three indexes
// are kept in marker_, where the tap handlers look to ignore a tap on the current choice.
void UIEditSkater::placeMarker(int which, int index) {
  Widget* m = which == 3 ? innerSelector : eachSelectors[size_t(which)];
  Widget* target = nullptr;
  if (which == 0 || which == 3) target = index >= 0 && index < 10 ? btnsTex[size_t(index)] : nullptr;
  if (which == 1) target = index >= 0 && index < 10 ? btnsColor[size_t(index)] : nullptr;
  if (which == 2) target = index >= 0 && index < 5 ? btnsType[size_t(index)] : nullptr;
  if (which < 3) marker_[which] = index;
  if (!m) return;
  // A marker shows only over a visible button, so refreshRows settles the visibility of the
  // buttons before it places the markers.
  m->visible = target && target->visible;
  if (target) m->position = target->position;
  if (which == 3) {
    btnInnerSelector->visible = m->visible;
    if (target) btnInnerSelector->position = target->position;
  }
}

void UIEditSkater::refreshRows() {
  SkaterEdit* e = edit();
  const int c = category_;
  if (c < 0) return;
  Avater* av = e ? e->avater : nullptr;
  auto& sel = selector(c);
  // Which buttons of each row exist for this category and choice.
  int items = 10, colours = 10, types = 0;
  if (c == BODY) {
    items = 5;
    colours = body() <= 1 ? 10 : 5;
  } else if (c == HEAD) {
    // The variants depend on the chosen head: 6 and 7 have five, 8 has three, and the others have
    // none, which hides the row.
    types = (sel[0] == 6 || sel[0] == 7) ? 5 : sel[0] == 8 ? 3 : 0;
  } else if (c == TOP) {
    types = sel[0] > 0 ? 3 : 0;
  } else if (c == PANTS) {
    items = 4;
  } else {
    colours = 0;
  }
  for (int i = 0; i < 10; ++i) {
    btnsTex[size_t(i)]->visible = i < items;
    btnsColor[size_t(i)]->visible = i < colours;
  }
  for (int i = 0; i < 5; ++i) btnsType[size_t(i)]->visible = i < types;
  goWakuBtnsColors->visible = colours > 0;
  goWakuBtnsType->visible = types > 0;

  // Pictures made from the real parts in the choice's colours.
  const int sx = row();
  for (int i = 0; i < items; ++i) imgsTex[size_t(i)]->texture = Thumbnails::Item(c, av, sx, body(), i);
  for (int i = 0; i < colours; ++i) imgsColor[size_t(i)]->texture = Thumbnails::Colour(c, av, body(), i);
  for (int i = 0; i < types; ++i) imgsType[size_t(i)]->texture = Thumbnails::Variant(c, av, sx, i);

  // The colour and variant marks come from the driver, not from the selectors; without a driver
  // they rest on 0.
  int colour = 0, type = 0;
  if (e) {
    if (c == BODY) colour = e->GetMainColorPersons();
    if (c == HEAD) colour = e->GetMainColorHeads(), type = e->GetCurrentTypeHeads();
    if (c == TOP) colour = e->GetMainColorTops(), type = e->GetCurrentTypeTops();
    if (c == PANTS) colour = e->GetMainColorPants();
  }
  placeMarker(0, sel[0]);
  placeMarker(1, colours > 0 ? colour : -1);
  placeMarker(2, types > 0 ? type : -1);
  if (c == TOP && lockInnerId >= 0) {
    placeMarker(3, lockInnerId);
    priceTagSelectInner->visible = true;
    priceSelectInner->text = std::to_string(lockInnerPrice);
  } else {
    placeMarker(3, -1);
  }
}

// ------------------------------------------------------------------ taps

void UIEditSkater::clearInnerLock() {
  lockInnerId = -1;
  lockInnerPrice = 0;
}

// Records an unowned inner top that shows under an outer one, so that it is charged too. Variant 2
// shows it under tops from 7 up, variant 1 under top 9 alone: top 8 with variant 1 locks nothing,
// top 9 with variant 1 does. An earlier lock is not cleared here, so changeTex clears it first.
void UIEditSkater::lockInner(int top, int variant) {
  SkaterEdit* e = edit();
  if (!e || !e->avater || top < 7) return;
  const int inner = e->avater->InnerTexture;
  const bool visible = variant == 2 || (variant == 1 && top == 9);
  if (!owned(TOP, inner) && visible) {
    lockInnerId = inner;
    lockInnerPrice = price(TOP, inner);
  }
}

// Puts on item n of the open category. After the driver has made the change, colour and variant
// are read back from it, so the selectors hold what it settled on for the new item.
void UIEditSkater::changeTex(int n) {
  const int c = category_;
  if (c < 0 || n < 0 || n > 9) return;
  if (marker_[0] == n) return;
  SkaterEdit* e = edit();
  // Total reads the current body's row alone, so leaving body 0 or 1 with unpaid items would drop
  // them from the sum; the change is refused. Bodies 2 to 4 can be swapped with items unpaid.
  if (c == BODY && BtnCheck->visible && body() <= 1) {
    if (UIDialog* d = UIDialog::instance())
      d->PutDialogOk(Tx("変更出来ません\n未会計のアイテムがあります", "You cannot change the body:\nsome items are not paid for."));
    return;
  }
  if (!e) return;
  selector(c)[0] = n;
  switch (c) {
    case BODY:
      e->ChangePersons(n, "keep");
      personsSelector[0] = sex = n;
      personsSelector[1] = e->GetMainColorPersons();
      e->DesideBody();
      break;
    case HEAD:
      e->ChangeHeads(n);
      selector(c)[1] = e->GetMainColorHeads();
      selector(c)[2] = e->GetCurrentTypeHeads();
      break;
    case TOP:
      e->ChangeTops(n);
      // The old lock goes first because lockInner can only set one. Both steps come before
      // setCheckBtn, which adds lockInnerPrice to the price of the top.
      clearInnerLock();
      if (n >= 7 && e->avater) lockInner(n, e->avater->outerType);
      selector(c)[1] = e->GetMainColorTops();
      selector(c)[2] = e->GetCurrentTypeTops();
      e->DesideBody();
      break;
    case PANTS:
      e->ChangePants(n);
      selector(c)[1] = e->GetMainColorPants();
      e->DesideBody();
      break;
    case SHOES:
      e->ChangeShoes(n);
      break;
    default:
      e->ChangeDecks(n);
      break;
  }
  priceSelect->text = std::to_string(price(c, n));
  priceTagSelect->visible = !owned(c, n) && price(c, n) > 0;
  setCheckBtn(c, n);
  refreshRows();
}

void UIEditSkater::changeColor(int n) {
  const int c = category_;
  SkaterEdit* e = edit();
  if (c < 0 || c > PANTS || !e || marker_[1] == n) return;
  switch (c) {
    case BODY: e->ChangeColorPersons(n); break;
    case HEAD: e->ChangeColorHeads(n); break;
    case TOP: e->ChangeColorTops(n); break;
    default: e->ChangeColorPants(n); break;
  }
  selector(c)[1] = n;
  refreshRows();
}

// A head variant is free. A top variant can show or cover the inner top, and that changes the
// bill. Say outer top 8 costs 300 and its unowned inner top 120: variant 2 makes the entry 420,
// and variant 1 brings it back to 300.
void UIEditSkater::changeType(int n) {
  const int c = category_;
  SkaterEdit* e = edit();
  if ((c != HEAD && c != TOP) || !e || marker_[2] == n) return;
  if (c == HEAD) {
    e->ChangeTypeHeads(n);
    selector(c)[2] = n;
    refreshRows();
    return;
  }
  e->ChangeTypeTops(n);
  selector(c)[2] = n;
  const int top = selector(c)[0];
  if (top >= 7 && e->avater) {
    const int inner = e->avater->InnerTexture;
    // An owned inner top costs nothing whether it shows or not, so the bill stands.
    if (owned(TOP, inner)) {
      e->DesideBody();
      refreshRows();
      return;
    }
    if (n == 2 || (n == 1 && top == 9)) {
      lockInner(top, n);
      setCheckBtn(TOP, top);
      e->DesideBody();
      refreshRows();
      return;
    }
  }
  // The inner top is covered here, or the top is not an outer one. The lock must be gone before
  // setCheckBtn works out the entry.
  clearInnerLock();
  priceSelectInner->text = "0";
  setCheckBtn(TOP, top);
  e->DesideBody();
  refreshRows();
}

// Makes the locked inner top the chosen top, by the same path as its item button. changeTex then
// drops the lock and bills the item by itself.
void UIEditSkater::tapInner() {
  if (lockInnerId < 0) return;
  const int target = lockInnerId;
  changeTex(target);
}

// Replaces the category's entry instead of adding to it, so trying three tops in turn bills the
// last one, and going back to an owned top sets it to 0. With 420 for the top and 200 for the
// deck, the button shows 620.
void UIEditSkater::setCheckBtn(int category, int n) {
  auto& row = cordinatePrices[size_t(std::clamp(body(), 0, 4))];
  row[size_t(category)] = owned(category, n) ? 0 : price(category, n);
  if (category == TOP && n > 6 && lockInnerId >= 0) row[size_t(category)] += lockInnerPrice;
  const int total = Total();
  txCheckNum->text = std::to_string(total);
  BtnCheck->visible = total > 0;
}

// Coins equal to the total are enough. The purchase happens in the dialog's yes action, so
// declining leaves both the outfit and the bill as they were.
void UIEditSkater::check() {
  DB& db = DB::instance();
  UIDialog* d = UIDialog::instance();
  if (!d) return;
  if (db.CurrentCoin < Total()) {
    d->PutDialogOk(Tx("コインが足りません", "Not enough coins."));
    return;
  }
  sex = body();
  d->ActYes = [this, d] {
    DB& db = DB::instance();
    const int b = std::clamp(body(), 0, 4);
    // GetItem is called for what is worn, owned or not. Head, top, pants and shoes are included
    // for bodies 0 and 1, as the others do not offer them.
    db.GetItem(BODY, b);
    db.GetItem(DECK, decksSelector[size_t(b)][0]);
    if (b <= 1) {
      db.GetItem(HEAD, headsSelector[size_t(b)][0]);
      db.GetItem(TOP, topsSelector[size_t(b)][0]);
      if (lockInnerId != -1) {
        db.GetItem(TOP, lockInnerId);
        clearInnerLock();
      }
      db.GetItem(PANTS, pantsSelector[size_t(b)][0]);
      db.GetItem(SHOES, shoesSelector[size_t(b)][0]);
    }
    hideSelectionTags();
    txCheckNum->text = "0";
    BtnCheck->visible = false;
    cordinatePrices[size_t(b)] = {};
    if (category_ >= 0) {
      setPriceTags(category_);
      refreshRows();
    }
    if (UIHeader* h = UIHeader::instance()) h->ResetHeaderInfo();
    d->RemoveDialog();
  };
  d->PutDialogYesNo(Tx("購入しますか？", "Buy these items?"));
}
