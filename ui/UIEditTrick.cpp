/*
 * Builds the trick screen with its air and grind tabs and the panel of draw odds, and links the
 * trick switches to DBTrick. awake builds the widgets, then start fills them through Init.
 * MakeList makes the bars of the owned tricks and hooks their switches to TrickActivate; a change
 * of a switch ends in AdjustScoreByActCnt, which hands the current deduction to the air bars.
 * Drawing tricks and leaving the screen are passed on to UIController.
 */
#include "ui/UIEditTrick.h"

#include "ui/TrickNames.h"

#include <algorithm>

#include "data/DB.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "ui/Lang.h"
#include "ui/Style.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIEditPark.h"
#include "ui/UITrickBar.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;
using TT = TrickInfo::TrickType;

namespace {
UIEditTrick* g_instance = nullptr;

constexpr float kRowStep = 120;
constexpr float kRowTop = 60;

Widget* scrollList(Widget* parent, const std::string& name, const std::string& content, Widget** contentOut) {
  Widget* s = parent->add(WidgetKind::Scroll, name);
  s->anchor = Anchor::TopLeft;
  s->pivot = {0, 0};
  s->position = {20, 110};
  s->size = {1140, 690};
  s->color = {0, 0, 0, 0};
  s->contentSize = {1140, 800};
  Widget* c = s->add(WidgetKind::Panel, content);
  c->anchor = Anchor::TopLeft;
  c->pivot = {0, 0};
  c->position = {0, 0};
  c->size = {1140, 800};
  c->color = {0, 0, 0, 0};
  c->blocksPointer = false;
  *contentOut = c;
  return s;
}

void message(const std::string& text) {
  eng::Log::info(text);
  if (UIDialog* d = UIDialog::instance()) d->PutDialogOk(text);
}
}  // namespace

UIEditTrick* UIEditTrick::instance() { return g_instance; }

UIEditTrick::UIEditTrick() = default;
// Destroying the rows through their unique_ptr needs the full UITrickBar type, which is included
// here.
UIEditTrick::~UIEditTrick() = default;

void UIEditTrick::awake() {
  g_instance = this;
  build();
}

void UIEditTrick::start() { Init(); }

// listUtbAir holds plain pointers to bars owned by rows_, so it is emptied first. g_instance is
// reset only if a newer object has not taken its place.
void UIEditTrick::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  listUtbAir.clear();
  rows_.clear();
  if (goTrick && eng::UI::root().find("goTrick") == goTrick) eng::UI::root().remove(goTrick);
  goTrick = nullptr;
}

void UIEditTrick::build() {
  if (goTrick) return;
  goTrick = eng::UI::root().add(WidgetKind::Panel, "goTrick");
  // On the right, leaving the skater in view on the left.
  goTrick->anchor = Anchor::Right;
  goTrick->pivot = {1, 0.5f};
  goTrick->position = {-60, 70};
  goTrick->size = {1180, 900};
  goTrick->color = {0.05f, 0.07f, 0.12f, 0.9f};
  goTrick->shape = eng::WidgetShape::Rounded;
  goTrick->visible = false;
  btnTabAir = WidgetKit::addButton(goTrick, "btnTabAir", "AIR", Anchor::TopLeft, {150, 50}, {260, 80}, 36);
  btnTabGrind = WidgetKit::addButton(goTrick, "btnTabGrind", "GRIND", Anchor::TopLeft, {420, 50}, {260, 80}, 36);
  scrollAir = scrollList(goTrick, "scrollAir", "goListContentAir", &goListContentAir);
  scrollGrind = scrollList(goTrick, "scrollGrind", "goListContentGrind", &goListContentGrind);
  scrollGrind->visible = false;
  btnGachaListOpen =
      WidgetKit::addButton(goTrick, "btnGachaListOpen", "ODDS", Anchor::TopRight, {-110, 50}, {180, 80}, 32);

  goExplain = goTrick->add(WidgetKind::Panel, "goExplain");
  goExplain->anchor = Anchor::Bottom;
  goExplain->position = {0, -150};
  goExplain->size = {1100, 170};
  goExplain->color = {0.2f, 0.08f, 0.06f, 0.85f};
  goExplain->shape = eng::WidgetShape::Rounded;
  goExplain->cornerRadius = 18;
  txExplainJa = WidgetKit::addLabel(goExplain, "txExplainJa", Anchor::Center, {0, 0}, {1060, 180}, 30);
  txExplainJa->text =
      "エアトリックが10個オンになっていない間は\nオフにしたトリック1つにつき\nエアトリックの得点が10%下がります";
  txExplainEn = WidgetKit::addLabel(goExplain, "txExplainEn", Anchor::Center, {0, 0}, {1060, 180}, 30);
  txExplainEn->text =
      "While fewer than ten air tricks are on, every air trick\nswitched off lowers the score of the air tricks\nby "
      "10%.";

  // Draw buttons, along the panel's lower edge.
  btnNewTrick1 =
      WidgetKit::addButton(goTrick, "btnNewTrick1", "DRAW 1   X10", Anchor::Bottom, {-260, -60}, {480, 90}, 36);
  btnNewTrick11 =
      WidgetKit::addButton(goTrick, "btnNewTrick11", "DRAW 11   X100", Anchor::Bottom, {260, -60}, {480, 90}, 36);
  btnNewTrick1->color = Style::kAccent;
  btnNewTrick11->color = Style::kAccent;

  goGachaList = eng::UI::root().add(WidgetKind::Panel, "goGachaList");
  goGachaList->anchor = Anchor::Center;
  goGachaList->size = {1000, 900};
  goGachaList->color = Style::kPanel;
  goGachaList->shape = eng::WidgetShape::Rounded;
  goGachaList->modal = true;  // the odds replace the trick list on screen while open
  goGachaList->visible = false;
  Widget* s = goGachaList->add(WidgetKind::Scroll, "scrollGachaList");
  s->anchor = Anchor::Stretch;
  s->size = {40, 160};
  s->position = {0, -30};
  s->color = {0, 0, 0, 0};
  txGachaList = s->add(WidgetKind::Text, "txGachaList");
  txGachaList->anchor = Anchor::TopLeft;
  txGachaList->pivot = {0, 0};
  txGachaList->position = {20, 0};
  txGachaList->size = {900, 60};
  txGachaList->fontSize = 30;
  txGachaList->align = eng::TextAlign::Left;
  txGachaList->textColor = {1, 1, 1, 1};
  txGachaList->blocksPointer = false;
  btnGachaListClose =
      WidgetKit::addButton(goGachaList, "btnGachaListClose", "CLOSE", Anchor::Bottom, {0, -60}, {260, 90}, 34);

  btnGachaListOpen->onClick = [this] { goGachaList->visible = true; };
  btnGachaListClose->onClick = [this] { goGachaList->visible = false; };
  btnNewTrick1->onClick = [this] { NewTrick(1); };
  btnNewTrick11->onClick = [this] { NewTrick(11); };
  btnTabAir->onClick = [this] { showTab(true); };
  btnTabGrind->onClick = [this] { showTab(false); };
  // inited_ is still false here, so showTab sets the tabs without calling AdjustScoreByActCnt
  // before the list exists.
  showTab(true);
}

// The guard matters because makeGachaList appends: a second run would repeat the odds.
void UIEditTrick::Init() {
  if (inited_) return;
  inited_ = true;
  SetExplainLanguage();
  MakeList();
  makeGachaList();
}

void UIEditTrick::SetExplainLanguage() {
  const bool ja = DB::instance().Lang == "ja";
  txExplainJa->visible = ja;
  txExplainEn->visible = !ja;
}

void UIEditTrick::showTab(bool air) {
  scrollAir->visible = air;
  scrollGrind->visible = !air;
  btnTabAir->color = air ? eng::Color{0, 0, 0, 0} : eng::Color{0, 0.03f, 0.12f, 0.3f};
  btnTabGrind->color = air ? eng::Color{0, 0.03f, 0.12f, 0.3f} : eng::Color{0, 0, 0, 0};
  // The chosen tab is underlined by its label colour (a clear tab would not show it).
  btnTabAir->textColor = air ? Style::kAccent : Style::kLabel;
  btnTabGrind->textColor = air ? Style::kLabel : Style::kAccent;
  // The explanation concerns air tricks alone. On the way back, AdjustScoreByActCnt decides
  // whether it shows, and it reads scrollAir's visibility, which is already set above.
  if (!air && goExplain) goExplain->visible = false;
  if (air && inited_) AdjustScoreByActCnt();
}

// Rebuilds both lists from the database. The old bars are dropped before their row widgets are
// cleared. The same pos indexes TrickInfoes and Tricks, while the switches are stored by the
// trick's ID.
void UIEditTrick::MakeList() {
  listUtbAir.clear();
  rows_.clear();
  goListContentAir->clearChildren();
  goListContentGrind->clearChildren();
  DBTrick& dt = DB::instance().dbTrick;
  int nAir = 0, nGrind = 0;
  for (int pos = 0; pos < DBTrick::NumTricks; ++pos) {
    const TrickInfo& ti = dt.TrickInfoes[pos];
    const int n = dt.Tricks[pos];
    if (ti.Type == TT::OTHER || n == 0) continue;
    const bool grind = ti.Type == TT::GRIND;
    Widget* list = grind ? goListContentGrind : goListContentAir;
    auto bar = std::make_unique<UITrickBar>(list);
    int k = grind ? nGrind++ : nAir++;
    bar->row->anchor = Anchor::TopLeft;
    bar->row->pivot = {0, 0};
    // Air and grind rows are counted separately, so skipped tricks leave no gaps. Row 0 sits at 60
    // - 45 = 15, row 6 at 15 + 6 * 120 = 735.
    bar->row->position = {20, kRowTop - 45 + k * kRowStep};
    // The row keeps the switch the player set: owned tricks switched off stay off.
    bar->SetInfo(n, ti, false);
    // The handlers keep this plain pointer. It stays valid when the unique_ptr moves into rows_,
    // because the bar itself does not move.
    UITrickBar* b = bar.get();
    const int id = ti.ID;
    bar->btnTap->onClick = [this, b] { tapRow(b); };
    bar->ActivateAction = [this, id] {
      DB::instance().dbTrick.TrickActivate(id, true);
      AdjustScoreByActCnt();
    };
    bar->DeactivateAction = [this, id] {
      DB::instance().dbTrick.TrickActivate(id, false);
      AdjustScoreByActCnt();
    };
    if (!grind) listUtbAir.push_back(b);
    rows_.push_back(std::move(bar));
  }
  grindRows_ = nGrind;
  // Up to six rows fit the base height of 800; eight rows give 800 + 2 * 120 = 1040.
  auto height = [](int rows) { return 800.0f + kRowStep * std::max(0, rows - 6); };
  goListContentAir->size.y = height(nAir);
  goListContentGrind->size.y = height(nGrind);
  scrollAir->contentSize.y = goListContentAir->size.y;
  scrollGrind->contentSize.y = goListContentGrind->size.y;
  // With more than six air rows the explanation stays hidden, as AdjustScoreByActCnt touches it
  // only for six or fewer.
  if (nAir > 6) goExplain->visible = false;
  AdjustScoreByActCnt();
}

// Filters taps before the bar acts on them. The last air trick that is on cannot be switched off,
// and the player is told so; a grind that is on ignores the tap without a message. Switching on is
// not restricted.
void UIEditTrick::tapRow(UITrickBar* bar) {
  DBTrick& dt = DB::instance().dbTrick;
  const TrickInfo* ti = dt.GetTrickInfo(bar->TrickId);
  if (bar->IsOn() && ti && ti->Type != TT::GRIND && !dt.IsCanTrickDeactive(bar->TrickId)) {
    message(Tx("エアトリックは最低1つオンにしておく必要があります", "At least one air trick must stay on."));
    return;
  }
  if (bar->IsOn() && ti && ti->Type == TT::GRIND) return;  // grinds are always on
  bar->BarTap();
}

// A negative number leaves the bars and the explanation as they are. Zero is still passed on, so
// that bars drop an earlier deduction.
void UIEditTrick::AdjustScoreByActCnt() {
  const int m = DB::instance().dbTrick.GetMinusNum();
  if (m < 0) return;
  if (listUtbAir.size() <= 6) goExplain->visible = m > 0 && scrollAir->visible;
  for (UITrickBar* b : listUtbAir) b->SetMinus(m);
}

void UIEditTrick::makeGachaList() {
  const DBTrick& dt = DB::instance().dbTrick;
  std::string text;
  int lastStar = -1;
  for (const TrickInfo& ti : dt.TrickInfoes) {
    if (ti.ID == 123) break;
    if (ti.Type == TT::GRIND) continue;
    // A heading is added whenever the star differs from the previous trick's, so the tricks must
    // be grouped by star: 3, 3, 4 gives two headings, but 3, 4, 3 would give three.
    if (ti.Star != lastStar) {
      text += "★" + std::to_string(ti.Star) + "\n";
      lastStar = ti.Star;
    }
    text += ti.Star == 5 ? "0.33%   " : ti.Star == 4 ? "0.55%   " : "0.85%   ";
    if (ti.Type == TT::NOLLIE) text += "NOLLIE ";
    text += TrickDisplayName(ti) + "\n";
  }
  txGachaList->text += text;
  // Drawn a line a widget, from the top of the scroll view down.
  Widget* scroll = goGachaList->find("scrollGachaList");
  if (!scroll) return;
  // The label now serves as a store for the text and font size. It is hidden only once the scroll
  // view is found; otherwise it would stay as the display.
  txGachaList->visible = false;
  const float lineH = txGachaList->fontSize * 1.3f;
  int n = 0;
  size_t from = 0;
  // The text ends with a line break, which puts from at the end and stops the loop without an
  // empty last line.
  while (from < txGachaList->text.size()) {
    size_t end = txGachaList->text.find('\n', from);
    if (end == std::string::npos) end = txGachaList->text.size();
    Widget* line = WidgetKit::addLeftLabel(scroll, "txGachaLine" + std::to_string(n), {20, 0}, {900, lineH},
                                           txGachaList->fontSize);
    line->anchor = Anchor::TopLeft;
    line->pivot = {0, 0};
    line->position = {20, 10 + n * lineH};
    line->text = txGachaList->text.substr(from, end - from);
    ++n;
    from = end + 1;
  }
  scroll->contentSize = {900, 20 + n * lineH};
}

void UIEditTrick::ShowTrick(bool isshow) {
  goTrick->visible = isshow;
  // The odds panel hangs under the UI root, not under goTrick, so hiding the screen does not hide
  // it by itself.
  if (!isshow) goGachaList->visible = false;
  if (isshow) AdjustScoreByActCnt();
}

bool UIEditTrick::IsActive() const { return goTrick && goTrick->visible; }

void UIEditTrick::BackAction() {
  if (UIController* u = UIController::instance())
    u->OpenEditTrick(false);  // stores the switches
  else
    ShowTrick(false);
}

// Outside MYPARK the draw is refused with a message; without a controller nothing happens.
void UIEditTrick::NewTrick(int len) {
  if (DB::instance().gameMode != DB::GameMode::MYPARK) {
    message(Tx("MyPark以外では無効です", "It can only be done at MyPark."));
    return;
  }
  if (UIController* u = UIController::instance()) u->StartGacha(len);
}
