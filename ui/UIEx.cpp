/*
 * Each button handler checks the balance in DB, takes the price off CurrentEx, has DB add the
 * goods and then calls refresh, which rewrites this panel, the main menu's EX button and the
 * header from DB. A refused trade goes through tell instead and changes no balance. build has to
 * run before Show or refresh, because both use the widgets it makes.
 */
#include "ui/UIEx.h"

#include "data/DB.h"
#include "engine/ui.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/UIMainMenu.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;

namespace {
const TextTable kTexts("Ex", {
                                 {"title", "EX 交換", "EX EXCHANGE"},
                                 {"sta", "150 EX\n↓\nスタミナ +50", "150 EX\n↓\nSTAMINA +50"},
                                 {"coin", "300 EX\n↓\n100 COIN", "300 EX\n↓\n100 COIN"},
                                 {"x", "300 EX\n↓\nX 10", "300 EX\n↓\nX 10"},
                                 {"staFull", "スタミナが最大です\nこれ以上増やす事は出来ません", "Stamina is full."},
                                 {"exShort", "EX が足りません", "Not enough EX."},
                             });

// The handlers return through here before they touch DB, so a refusal costs nothing. If the dialog
// or the panel does not exist, its step is skipped.
void tell(const char* id) {
  if (UIDialog* d = UIDialog::instance()) d->PutDialogOk(kTexts(id));
  if (UIEx* e = UIEx::instance()) e->Show(true);  // the count is what the player has now
}
}  // namespace

const TextTable& UIEx::texts() { return kTexts; }

void UIEx::build() {
  if (root) return;
  makePanel("goUiEx", {1200, 640}, "txExTitle", &txTitle_);
  txEx = WidgetKit::addLabel(root, "txEx", Anchor::Top, {0, 160}, {1000, 80}, 60);
  txEx->textColor = {1.0f, 0.85f, 0.45f, 1};
  const eng::Vec2 size{330, 260};
  btnExSta = WidgetKit::addButton(root, "btnExSta", "", Anchor::Center, {-370, 120}, size, 40);
  btnExCoin = WidgetKit::addButton(root, "btnExCoin", "", Anchor::Center, {0, 120}, size, 40);
  btnExX = WidgetKit::addButton(root, "btnExX", "", Anchor::Center, {370, 120}, size, 40);
  for (Widget* b : {btnExSta, btnExCoin, btnExX}) b->color = Style::kButtonLight;
  btnExSta->onClick = [this] { ExToSta(); };
  btnExCoin->onClick = [this] { ExToCoin(); };
  btnExX->onClick = [this] { ExToX(); };
}

void UIEx::refresh() {
  txTitle_->text = kTexts("title");
  btnExSta->text = kTexts("sta");
  btnExCoin->text = kTexts("coin");
  btnExX->text = kTexts("x");
  const DB& db = DB::instance();
  txEx->text = std::to_string(db.CurrentEx) + " EX";
  if (UIMainMenu* m = UIMainMenu::instance()) m->SetExOnBtn(db.CurrentEx);
  if (UIHeader* h = UIHeader::instance()) h->ResetHeaderInfo();
}

// The count follows every trade, not only the first showing.
void UIEx::Show(bool isShow) {
  if (isShow) refresh();
  root->visible = isShow;
}

void UIEx::ExToSta() {
  DB& db = DB::instance();
  // Full stamina is tested before the price, so a player with 100 stamina and no EX is told that
  // stamina is full. At 99 the trade still goes through at the whole price and gains one point.
  if (db.CurrentSta >= 100) return tell("staFull");
  if (db.CurrentEx < kStaCost) return tell("exShort");
  // The price comes off before FluctStamina because that call stores EX too; the other way round
  // it would store the old count.
  db.CurrentEx -= kStaCost;
  db.FluctStamina(kStaGain);  // stores stamina and EX, caps at 100
  refresh();
}

void UIEx::ExToCoin() {
  DB& db = DB::instance();
  // An exact balance is enough: 300 EX passes and leaves 0, 299 is refused.
  if (db.CurrentEx < kCoinCost) return tell("exShort");
  db.CurrentEx -= kCoinCost;
  db.FluctCoin(kCoinGain);
  refresh();
}

void UIEx::ExToX() {
  DB& db = DB::instance();
  if (db.CurrentEx < kXCost) return tell("exShort");
  db.CurrentEx -= kXCost;
  db.AddX(kXGain, true);
  refresh();
}
