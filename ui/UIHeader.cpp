/*
 * Shows the player's name and balances from DB and starts the purchases and the name edit that
 * change them. awake builds the widgets, start shifts them for wide screens, and Init connects the
 * buttons and records where the name button rests. ResetHeaderInfo copies the current values from
 * DB into the labels, and the purchase callbacks call it after they change a balance. Payments go
 * through UIDialog, which receives the goods as a callback to run on payment. The name field and
 * its button take turns being visible, and nameBtnShown_ remembers whether the current screen
 * wants the button.
 */
#include "ui/UIHeader.h"

#include "data/DB.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "startup/HostBridge.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIDialog.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
UIHeader* g_instance = nullptr;

const TextTable kTexts(
    "Header",
    {
        {"edit", "変更", "EDIT"},
        {"badName", "無効な文字列です", "That name is not valid."},
        {"tooLong", "30字以内で入力してください\n{0}文字オーバーしています",
         "Please use 30 characters or fewer.\n{0} character(s) too many."},
        {"badChars", "英数字 . - _ 以外は使用できません", "Only letters, digits, \".\", \"-\" and \"_\" can be used."},
        {"notEnoughX", "X が足りません", "Not enough X."},
        {"staFull", "スタミナが最大です\nこれ以上増やす事は出来ません", "Stamina is full.\nIt cannot go any higher."},
        {"askSta", "スタミナを全回復しますか？\n\nX 5 消費します", "Recover all stamina?\n\nIt uses X 5."},
        {"staRecovered", "スタミナが全回復しました", "Stamina fully recovered."},
    });

Widget* addText(Widget* parent, const char* name, eng::Vec2 pos, eng::Vec2 size, float font) {
  return WidgetKit::addLeftLabel(parent, name, pos, size, font);
}

Widget* addButton(Widget* parent, const char* name, const char* label, Anchor a, eng::Vec2 pos, eng::Vec2 size) {
  Widget* b = WidgetKit::addButton(parent, name, label, a, pos, size, 36);
  // With the pivot on the left edge, x is where the button starts; the name button relies on this
  // to sit right after the name.
  b->pivot = {0, 0.5f};
  return b;
}

// A counter's pill: its icon, its name, the value and a round "+" (reference pixels from
// the group's left edge).
constexpr float kGroupW = 400, kGroupH = 80;
// Inside a group the value spans 150 to 322 and the "+" 326 to 390, which leaves 10 before the
// right edge at 400.
constexpr float kValueX = 150, kValueW = 172, kPlusX = 326, kPlusSize = 64;

Widget* addGroup(Widget* parent, const char* name, float x) {
  Widget* g = parent->add(WidgetKind::Panel, name);
  g->anchor = Anchor::Right;
  g->pivot = {0, 0.5f};
  g->position = {x, 0};
  g->size = {kGroupW, kGroupH};
  g->color = Style::kHudBox;
  g->shape = eng::WidgetShape::Rounded;
  g->cornerRadius = kGroupH / 2;
  return g;
}

// The counter's icon (painted by the renderer) and its name in the accent colour.
void addCaption(Widget* group, const char* name, const char* text, const char* icon) {
  Widget* pic = group->add(WidgetKind::Image, std::string(name) + "Icon");
  pic->anchor = Anchor::Left;
  pic->pivot = {0, 0.5f};
  pic->position = {14, 0};
  pic->size = {56, 56};
  pic->icon = icon;
  pic->blocksPointer = false;
  Widget* c = WidgetKit::addLeftLabel(group, name, {76, 0}, {64, 60}, 24);
  c->text = text;
  c->textColor = Style::kAccent;
}

Widget* addPlus(Widget* group, const char* name) {
  Widget* b = addButton(group, name, "+", Anchor::Left, {kPlusX, 0}, {kPlusSize, kPlusSize});
  b->shape = eng::WidgetShape::Round;
  b->fontSize = 40;
  return b;
}

// Takes single bytes. Every byte of a multi-byte UTF-8 character is 0x80 or above, so accented
// letters, kana and emoji all fail here, as does a space.
bool allowedNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}
}  // namespace

UIHeader* UIHeader::instance() { return g_instance; }

void UIHeader::awake() {
  g_instance = this;
  build();
}

void UIHeader::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  // The widget is removed if the UI root still holds this very one under that name, not another
  // header's.
  if (goHeader && eng::UI::root().find("goHeader") == goHeader) eng::UI::root().remove(goHeader);
  goHeader = nullptr;
}

void UIHeader::build() {
  if (goHeader) return;
  goHeader = eng::UI::root().add(WidgetKind::Panel, "goHeader");
  goHeader->anchor = Anchor::Top;
  goHeader->pivot = {0.5f, 0};
  goHeader->position = {0, 0};
  goHeader->size = {1920, 110};
  goHeader->color = {0.05f, 0.07f, 0.12f, 0.88f};
  goHeader->visible = false;

  txName = addText(goHeader, "txName", {40, 0}, {600, 80}, 44);
  btnName = addButton(goHeader, "btnName", "EDIT", Anchor::Left, {40, 0}, {130, 70});
  btnName->visible = false;
  rectBtnName = btnName;
  inputName = goHeader->add(WidgetKind::TextInput, "inputName");
  inputName->anchor = Anchor::Left;
  inputName->pivot = {0, 0.5f};
  inputName->position = {40, 0};
  inputName->size = {600, 80};
  inputName->fontSize = 40;
  inputName->visible = false;

  // Groups are placed by their left edge, measured from the strip's right end in steps of 410:
  // stamina starts at -1230, coins at -820 and X at -410, so the last one ends 10 short of the
  // edge.
  goSta = addGroup(goHeader, "goSta", -3 * (kGroupW + 10));
  addCaption(goSta, "txStaCaption", "STA", "bolt");
  txSta = addText(goSta, "txSta", {kValueX, 0}, {kValueW, 70}, 34);
  btnAddSta = addPlus(goSta, "btnAddSta");
  goCoin = addGroup(goHeader, "goCoin", -2 * (kGroupW + 10));
  addCaption(goCoin, "txCoinCaption", "COIN", "coin");
  txCoin = addText(goCoin, "txCoin", {kValueX, 0}, {kValueW, 70}, 34);
  btnAddCoin = addPlus(goCoin, "btnAddCoin");
  goX = addGroup(goHeader, "goX", -(kGroupW + 10));
  addCaption(goX, "txXCaption", "X", "gem");
  txX = addText(goX, "txX", {kValueX, 0}, {kValueW, 70}, 34);
  btnAddX = addPlus(goX, "btnAddX");
}

void UIHeader::start() {
  const DB& db = DB::instance();
  // The shift is relative, so wideDone_ keeps it from being applied twice. Counters move left and
  // the name widgets right, each by half the margin.
  if (db.IsWide && !wideDone_) {
    wideDone_ = true;
    for (Widget* w : {goSta, goCoin, goX}) w->position.x -= db.WideMargin / 2;
    for (Widget* w : {inputName, txName, btnName}) w->position.x += db.WideMargin / 2;
  }
}

UIDialog* UIHeader::dlg() {
  // Looked up on first use, so the dialog may be created after the header. The result can still be
  // null, and callers check it.
  if (!dialog) dialog = UIDialog::instance();
  return dialog;
}

// Call this once, after start: defRectX_btnName must hold the shifted resting place, and a second
// call would take the already moved button as the base and add the name's width again.
void UIHeader::Init() {
  btnName->text = kTexts("edit");
  btnName->onClick = [this] { StartNameEdit(); };
  btnAddX->onClick = [this] {
    Host::Call(Host::kShowAD);
    if (dlg()) dlg()->PutDialogX();
  };
  btnAddCoin->onClick = [this] {
    Host::Call(Host::kShowAD);
    if (!dlg()) return;
    // The action is set before the dialog opens, so that it is in place when the player picks an
    // amount.
    dlg()->ActCoin = [this](int n) { BuyCoin(n); };
    dlg()->PutDialogCoin();
  };
  btnAddSta->onClick = [this] {
    Host::Call(Host::kShowAD);
    OfferStamina();
  };
  inputName->onSubmit = [this](const std::string& text) { EndNameEdit(text); };
  // The name has to be in the label before its width is measured below.
  ResetHeaderInfo();
  defRectX_btnName = btnName->position.x;
  btnName->position.x = defRectX_btnName + txName->preferredWidth();
}

void UIHeader::Relabel() { btnName->text = kTexts("edit"); }

void UIHeader::ShowHeader(bool isShow) {
  if (isShow) {
    ResetHeaderInfo();
    Relabel();
  } else if (inputName->visible) {
    // Leaving the screen mid-edit keeps the old name.
    inputName->visible = false;
    if (eng::UI::focusedInput() == inputName) eng::UI::focus(nullptr);
    // StartNameEdit hid the button, so it gets back the state the screen last asked for instead of
    // simply being shown.
    btnName->visible = nameBtnShown_;
  }
  goHeader->visible = isShow;
}

void UIHeader::ShowNameBtn(bool isShow) {
  // Recorded even while an edit hides the button, so that ShowHeader can restore it later.
  nameBtnShown_ = isShow;
  if (!isShow && inputName->visible) {
    // The screen with the name edit closes mid-edit: the old name stays.
    inputName->visible = false;
    if (eng::UI::focusedInput() == inputName) eng::UI::focus(nullptr);
  }
  // During an edit the button stays hidden, because it would cover the input field; EndNameEdit
  // brings it back.
  btnName->visible = isShow && !inputName->visible;
}

void UIHeader::ResetHeaderInfo() {
  const DB& db = DB::instance();
  txName->text = db.UserDisplayName;
  txX->text = std::to_string(db.GetTotalX());
  txCoin->text = std::to_string(db.CurrentCoin);
  txSta->text = std::to_string(db.CurrentSta) + " / 100";
}

void UIHeader::StartNameEdit() {
  btnName->visible = false;
  inputName->visible = true;
  inputName->text = DB::instance().UserDisplayName;
  eng::UI::focus(inputName);
}

// Reads the sequence length from the lead byte and counts 1 unit per character, or 2 for a
// four-byte one: "aé😀" gives 1 + 1 + 2 = 4. A stray continuation byte counts as one unit, so the
// loop moves on even in malformed text.
int UIHeader::Utf16Length(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    n += len == 4 ? 2 : 1;  // characters beyond the basic plane take two units
    i += len;
  }
  return n;
}

void UIHeader::EndNameEdit(const std::string& text) {
  // The edit closes before the text is checked. The label and DB are not touched until every check
  // has passed, so any refusal leaves the old name showing.
  inputName->visible = false;
  inputName->focused = false;
  btnName->visible = true;
  UIDialog* d = dlg();
  if (text.empty()) {
    if (d) d->PutDialogOk(kTexts("badName"));
    return;
  }
  const int len = Utf16Length(text);
  // Length is tested before the characters, so a text failing both gets the length message. 30
  // units pass; 33 are refused as 3 too many.
  if (len > 30) {
    const std::string over = std::to_string(len - 30);
    if (d) d->PutDialogOk(kTexts("tooLong", {over}));
    return;
  }
  for (unsigned char c : text) {
    if (!allowedNameChar(c)) {
      if (d) d->PutDialogOk(kTexts("badChars"));
      return;
    }
  }
  txName->text = text;
  DB::instance().ChangeName(text);
  // The button follows the new name's width, measured from the fixed base so that repeated renames
  // do not add up.
  btnName->position.x = defRectX_btnName + txName->preferredWidth();
}

// The price is n / 10 rounded down, so 100 coins cost 10 X, and it is exact for multiples of ten.
// The callback holds its own copy of n and so stays valid after this method returns.
void UIHeader::BuyCoin(int n) {
  DB& db = DB::instance();
  if (n <= 0) return;
  UIDialog* d = dlg();
  // The coins come only with the payment.
  auto credit = [this, n] {
    DB::instance().FluctCoin(n);
    ResetHeaderInfo();
  };
  if (d) {
    d->PayXOrRefuse(n / 10, credit);
  } else if (db.GetTotalX() >= n / 10) {
    db.PayX(n / 10, true, credit);
  }
}

void UIHeader::OfferStamina() {
  UIDialog* d = dlg();
  if (!d) return;
  if (DB::instance().CurrentSta >= 100) {
    d->PutDialogOk(kTexts("staFull"));
    return;
  }
  // Nothing is charged yet: the payment starts in RecoverStamina once the player says yes.
  d->ActYes = [this] { RecoverStamina(); };
  d->PutDialogYesNo(kTexts("askSta"));
}

void UIHeader::RecoverStamina() {
  UIDialog* d = dlg();
  if (!d) return;
  // Paid like every other X purchase: free X first, never below zero, nothing taken
  // when the total is short.
  d->PayXOrRefuse(5, [this, d] {
    // Adding 100 fills the bar from any level, since DB caps stamina at 100: 30 becomes 100, not
    // 130. The header is refreshed last to show both the new stamina and the X that were spent.
    DB::instance().FluctStamina(100);
    d->PutDialogOk(kTexts("staRecovered"));
    ResetHeaderInfo();
  });
}

const TextTable& UIHeader::texts() { return kTexts; }
