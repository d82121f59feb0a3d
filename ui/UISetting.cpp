/*
 * Builds a settings panel with three switches and a separate policy page, and carries changes
 * between the knobs and DB. build creates the widgets once, then Show(true) calls SetInfo, which
 * sets the knobs from DB and attaches the press handlers. A handler writes DB and moves its knob
 * straight away. A language change goes through setLang, which also refreshes the policy text, the
 * panel's labels and the screens behind it. The policy page hangs from the UI root instead of the
 * panel, so closing and destroying the panel must deal with it separately.
 */
#include "ui/UISetting.h"

#include "data/DB.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "startup/HostBridge.h"
#include "ui/Style.h"
#include "ui/Texts.h"
#include "ui/UIController.h"
#include "ui/UIHeader.h"
#include "ui/UIMainMenu.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;

// Empty until something outside this class sets it, so OpenPolicyDetail tests it before calling.
std::function<void(const std::string&)> UISetting::urlOpener;

namespace {
// Columns are key, Japanese, English. The {0} in "id" is filled by the argument list that relabel
// passes.
const TextTable kTexts("Setting", {
                                      {"title", "設定", "SETTINGS"},
                                      {"id", "ID: {0}", "ID: {0}"},
                                      {"lang", "言語", "LANGUAGE"},
                                      {"sound", "サウンド", "SOUND"},
                                      {"bot", "ボット", "BOTS"},
                                      {"on", "ON", "ON"},
                                      {"off", "OFF", "OFF"},
                                      {"policy", "プライバシー", "PRIVACY"},
                                      {"policyTitle", "プライバシーについて", "PRIVACY"},
                                      {"policyDetail", "ブラウザで開く", "OPEN IN BROWSER"},
                                      {"close", "閉じる", "CLOSE"},
                                  });

// The policy page is shown in both languages' own text, side by side in the table.
const char* const kPolicyJa =
    "このゲームは広告を表示せず、データをどこにも送信しません。\n\n"
    "保存されるのはこのコンピューターのデータフォルダーの中だけです：\n"
    "設定、スタミナと通貨、トリック、着せ替え、パークのファイル、\n"
    "顔とパークの写真。\n\n"
    "データはいつでもそのフォルダーから削除できます。";
const char* const kPolicyEn =
    "This game shows no adverts and sends nothing anywhere.\n\n"
    "It keeps its data only in the data folder on this computer:\n"
    "the settings, stamina and currencies, tricks, clothing, the park file\n"
    "and the face and park pictures.\n\n"
    "You can delete that folder's files at any time.";

const TextTable kPolicy("SettingPolicy", {{"policy", kPolicyJa, kPolicyEn}});

// The knob's x is 45 or 215 (left or right); a knob of 140 with its left edge 45 before
// its x sits flush in either end of a 310 track.
constexpr float kKnobW = 140, kTrackW = 310;

// Makes one invisible press area covering half of the track. The pivot sits on the outer edge, so
// in a 310 track the left half covers 0 to 155 and the right half 155 to 310, without a gap or
// overlap.
Widget* addHalf(Widget* track, const char* name, Anchor a) {
  Widget* b = WidgetKit::addButton(track, name, "", a, {0, 0}, {kTrackW / 2, 90}, 30);
  b->pivot = {a == Anchor::Left ? 0.0f : 1.0f, 0.5f};
  b->color = {0, 0, 0, 0.01f};  // the track draws the colour; the halves take the presses
  return b;
}

// Builds one switch and hands back its halves and knob through l, r and k. The knob does not block
// the pointer, so a press on it still reaches the half it covers. Its pivot is 45/140 of its
// width: at x 215 it spans 170 to 310, the right end of the track.
Widget* addSwitch(Widget* parent, const char* track, float y, const char* left, const char* right, const char* knob,
                  Widget** l, Widget** r, Widget** k) {
  Widget* t = parent->add(eng::WidgetKind::Panel, track);
  t->anchor = Anchor::Center;
  t->position = {190, y};
  t->size = {kTrackW, 90};
  t->color = {0.22f, 0.26f, 0.36f, 1};
  t->shape = eng::WidgetShape::Rounded;  // a pill with a pill-shaped knob sliding in it
  t->cornerRadius = 45;
  *k = t->add(eng::WidgetKind::Image, knob);
  (*k)->shape = eng::WidgetShape::Rounded;
  (*k)->cornerRadius = 39;
  (*k)->anchor = Anchor::Left;
  (*k)->size = {kKnobW, 78};
  (*k)->pivot = {UISetting::kKnobLeft / kKnobW, 0.5f};
  (*k)->color = Style::kAccent;
  (*k)->blocksPointer = false;
  *l = addHalf(t, left, Anchor::Left);
  *r = addHalf(t, right, Anchor::Right);
  (*l)->textColor = (*r)->textColor = {1, 1, 1, 1};
  return t;
}

Widget* addRowLabel(Widget* parent, const char* name, float y) {
  Widget* w = WidgetKit::addLabel(parent, name, Anchor::Center, {-230, y}, {400, 80}, 42);
  w->align = eng::TextAlign::Left;
  return w;
}
}  // namespace

const TextTable& UISetting::texts() { return kTexts; }

// The policy page is not a child of the panel, so it has to be removed here as well as what the
// base class cleans up.
void UISetting::onDestroy() {
  WidgetKit::removeFromRoot(goPolicy);
  MenuPanel::onDestroy();
}

// The root check makes repeated calls harmless; without it a second call would add a second set of
// widgets.
void UISetting::build() {
  if (root) return;
  makePanel("goUiSetting", {1000, 800}, "txSettingTitle", &txTitle_);
  txId = WidgetKit::addLabel(root, "txId", Anchor::Top, {0, 140}, {800, 60}, 34);
  txId->textColor = {0.75f, 0.8f, 0.9f, 1};
  txLangLabel_ = addRowLabel(root, "txLangLabel", -150);
  txSoundLabel_ = addRowLabel(root, "txSoundLabel", -20);
  txBotLabel_ = addRowLabel(root, "txBotLabel", 110);
  // The left half is passed first, and it must be the one that kKnobLeft stands for: English here,
  // "on" for the two switches below.
  addSwitch(root, "trackLang", -150, "btnLangEn", "btnLangJa", "rectLang", &btnLangEn, &btnLangJa, &rectLang);
  addSwitch(root, "trackSound", -20, "btnSoundOn", "btnSoundOff", "rectSound", &btnSoundOn, &btnSoundOff, &rectSound);
  addSwitch(root, "trackBot", 110, "btnBotOn", "btnBotOff", "rectBot", &btnBotOn, &btnBotOff, &rectBot);
  btnPolicy = WidgetKit::addButton(root, "btnPolicy", "", Anchor::Center, {0, 270}, {360, 100}, 38);

  // Parented to the UI root, so hiding the panel's root does not hide this page; Show(false) does
  // that itself.
  goPolicy = WidgetKit::addPanel(&eng::UI::root(), "goPolicy", Anchor::Center, {0, 40}, {1400, 820});
  txPolicyTitle_ = WidgetKit::addLabel(goPolicy, "txPolicyTitle", Anchor::Top, {0, 60}, {1200, 70}, 48);
  goTxPolicyJa = WidgetKit::addLabel(goPolicy, "goTxPolicyJa", Anchor::Center, {0, -40}, {1300, 520}, 36);
  goTxPolicyJa->text = kPolicyJa;
  goTxPolicyEn = WidgetKit::addLabel(goPolicy, "goTxPolicyEn", Anchor::Center, {0, -40}, {1300, 520}, 36);
  goTxPolicyEn->text = kPolicyEn;
  btnPolicyDetail = WidgetKit::addButton(goPolicy, "btnPolicyDetail", "", Anchor::Center, {-230, 310}, {400, 100}, 36);
  btnPolicyClose_ = WidgetKit::addButton(goPolicy, "btnPolicyClose", "", Anchor::Center, {230, 310}, {300, 100}, 36);
  btnPolicyClose_->color = Style::kAccent;
  btnPolicyClose_->onClick = [this] { IsPolicyBack(); };
  // Most buttons and row labels were made without their final text. This must come last because
  // relabel uses the widgets without null checks.
  relabel();
}

// Rewrites the panel's texts for the current language and the ID from DB. Needs build to have
// created the widgets, and a new language must already be in DB, as setLang ensures.
void UISetting::relabel() {
  txTitle_->text = kTexts("title");
  txLangLabel_->text = kTexts("lang");
  txSoundLabel_->text = kTexts("sound");
  txBotLabel_->text = kTexts("bot");
  btnLangEn->text = "English";
  btnLangJa->text = "日本語";  // each language named in itself
  btnSoundOn->text = btnBotOn->text = kTexts("on");
  btnSoundOff->text = btnBotOff->text = kTexts("off");
  btnPolicy->text = kTexts("policy");
  txPolicyTitle_->text = kTexts("policyTitle");
  btnPolicyDetail->text = kTexts("policyDetail");
  btnPolicyClose_->text = kTexts("close");
  txId->text = kTexts("id", {IdText(DB::instance().UserID)});
  // The header and the menu behind the panel follow the language at once.
  if (UIMainMenu* m = UIMainMenu::instance()) m->Relabel();
  // The other screens may not exist yet when build calls this, hence the null checks.
  if (UIHeader* h = UIHeader::instance()) h->Relabel();
  if (UIController* u = UIController::instance()) u->Relabel();
}

// Cuts by bytes, not characters: "0123456789AB" becomes "0123456789", while an ID of 10 bytes or
// fewer is returned unchanged.
std::string UISetting::IdText(const std::string& id) { return id.size() > 10 ? id.substr(0, 10) : id; }

// DB is written first because resetPolicyText reads the language back from there.
void UISetting::setLang(const std::string& lang) {
  DB::instance().Lang = lang;
  rectLang->position.x = lang == "ja" ? kKnobRight : kKnobLeft;
  resetPolicyText();
  relabel();
}

// Runs whenever the panel is shown, so the knobs pick up values changed in DB since the last time.
// Assigning the handlers again replaces the old ones and does not stack them.
void UISetting::SetInfo() {
  const DB& db = DB::instance();
  rectLang->position.x = db.Lang == "ja" ? kKnobRight : kKnobLeft;
  rectSound->position.x = db.IsSound ? kKnobLeft : kKnobRight;
  rectBot->position.x = db.IsBot ? kKnobLeft : kKnobRight;

  btnPolicy->onClick = [this] { ShowPolicy(); };
  btnPolicyDetail->onClick = [this] { OpenPolicyDetail(); };

  // A tap picks the half that was pressed; a slide towards the other side picks the other
  // language. With kDrag at 20, a release at x -35 on this half gives "en", while -20 or a drag to
  // the right gives "ja".
  udLangJa.ActBtnUp = [this] { setLang(udLangJa.DistanceDrag.x < -kDrag ? "en" : "ja"); };
  udLangEn.ActBtnUp = [this] { setLang(udLangEn.DistanceDrag.x > kDrag ? "ja" : "en"); };
  // On the sound and bot halves, a drag of more than kDrag towards the other side leaves the
  // setting as it is; a tap or another movement applies the half's own value.
  udSoundOff.ActBtnUp = [this] {
    if (!(udSoundOff.DistanceDrag.x < -kDrag)) SoundOff();
  };
  udSoundOn.ActBtnUp = [this] {
    if (!(udSoundOn.DistanceDrag.x > kDrag)) SoundOn();
  };
  udBotOff.ActBtnUp = [this] {
    if (!(udBotOff.DistanceDrag.x < -kDrag)) AIOff();
  };
  udBotOn.ActBtnUp = [this] {
    if (!(udBotOn.DistanceDrag.x > kDrag)) AIOn();
  };
  udLangJa.Bind(btnLangJa);
  udLangEn.Bind(btnLangEn);
  udSoundOn.Bind(btnSoundOn);
  udSoundOff.Bind(btnSoundOff);
  udBotOn.Bind(btnBotOn);
  udBotOff.Bind(btnBotOff);
  // Also needed on each showing, since the user ID or language in DB may have changed after build.
  relabel();
  resetPolicyText();
}

// Refreshes the content before the panel becomes visible. Hiding also closes the policy page,
// which would otherwise stay on screen by itself.
void UISetting::Show(bool isShow) {
  if (isShow)
    SetInfo();
  else
    goPolicy->visible = false;
  root->visible = isShow;
}

// Both sound handlers store the new value before making the same host call; the bot handlers make
// no host call.
void UISetting::SoundOn() {
  rectSound->position.x = kKnobLeft;
  DB::instance().IsSound = true;
  Host::Call(Host::kShowAD);
}

void UISetting::SoundOff() {
  rectSound->position.x = kKnobRight;
  DB::instance().IsSound = false;
  Host::Call(Host::kShowAD);
}

void UISetting::AIOn() {
  rectBot->position.x = kKnobLeft;
  DB::instance().IsBot = true;
}

void UISetting::AIOff() {
  rectBot->position.x = kKnobRight;
  DB::instance().IsBot = false;
}

// Both labels keep their text permanently and occupy the same place, so switching language is a
// matter of visibility. A language code other than "ja" or "en" shows neither.
void UISetting::resetPolicyText() {
  const std::string& lang = DB::instance().Lang;
  goTxPolicyJa->visible = lang == "ja";
  goTxPolicyEn->visible = lang == "en";
}

// Reads the address at each opening, so a changed setting takes effect without rebuilding. A
// non-empty value is enough to show the button; its form is checked in OpenPolicyDetail.
void UISetting::ShowPolicy() {
  resetPolicyText();
  btnPolicyDetail->visible = !eng::Prefs::getString(KeyPolicyUrl).empty();
  goPolicy->visible = true;
}

// Closes the page if it is open and reports whether it did, so a caller can tell a closed policy
// page from a press that still needs handling.
bool UISetting::IsPolicyBack() {
  if (!goPolicy->visible) return false;
  goPolicy->visible = false;
  return true;
}

void UISetting::OpenPolicyDetail() {
  const std::string url = eng::Prefs::getString(KeyPolicyUrl);
  // Only web addresses are handed to the browser.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    // An empty setting returns silently; a warning is logged just for a value that is present but
    // refused.
    if (!url.empty()) eng::Log::warning("settings: policyUrl is not a web address; not opened");
    return;
  }
  eng::Log::info("settings: opening the policy page");
  if (urlOpener) urlOpener(url);
}
