/*
 * Keeps the saved-replay list and the control bar of the replay player. Opening the list reads the
 * replay folder, fills a fixed set of rows and shows the latest message; row buttons then act on
 * the entry shown at their index. Save and delete change files and set that message, so they run
 * before the list is reopened. The player bar holds no playback state: clicks go to the actions
 * given to ShowPlayer, and UpdatePlayer writes the current state back. Both panels are built on
 * first use and found again by name.
 */
#include "ui/UIReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "park/JibList.h"
#include "replay/Recorder.h"
#include "replay/Session.h"
#include "ui/Lang.h"
#include "ui/Style.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;
namespace fs = std::filesystem;

namespace UIReplay {
namespace {
// Empty until SetPlayHandler is called; the play buttons then only show a message.
std::function<void(const std::string&)> gPlay;
PlayerActions gActions;
// Result of the last save, delete or refused play. It is kept between openings and shown by
// fillList.
std::string gMessage;
// The entries behind the visible rows, in row order. The row buttons index into it, so it must
// change together with the row texts.
std::vector<Entry> gShown;

const eng::Color kRowButton{0.22f, 0.28f, 0.42f, 0.95f};

// Texts: Japanese and English side by side.
struct Text {
  const char* id;
  const char* ja;
  const char* en;
};
const Text kTexts[] = {
    {"title", "リプレイ", "REPLAYS"},
    {"save", "今の走りを保存", "SAVE LAST RIDE"},
    {"close", "閉じる", "CLOSE"},
    {"play", "再生", "PLAY"},
    {"delete", "削除", "DELETE"},
    {"none", "保存したリプレイはありません", "No saved replays yet"},
    {"noRide", "保存できる走りがありません", "There is no ride to save yet"},
    {"saved", "保存しました: ", "Saved: "},
    {"saveFailed", "保存できませんでした: ", "Could not save: "},
    {"deleted", "削除しました: ", "Deleted: "},
    {"desktopOnly", "リプレイはデスクトップ版で再生できます", "Replays play in the desktop game"},
    {"damaged", "壊れています", "damaged"},
    {"ownPark", "マイパーク", "own park"},
    {"battlePark", "バトルパーク", "battle park"},
    {"modeRide", "ライド", "RIDE"},
    {"modeBattle", "バトル", "BATTLE"},
    {"objects", "個", "objects"},
    {"pause", "一時停止", "PAUSE"},
    {"resume", "再生", "PLAY"},
    {"restart", "最初から", "RESTART"},
    {"rider", "ライダー", "RIDER"},
    {"free", "フリー", "FREE"},
    {"exit", "終了", "EXIT"},
};
std::string T(const std::string& id) {
  for (const Text& t : kTexts)
    if (id == t.id) return Tx(t.ja, t.en);
  // An unknown id is returned as it is, so a missing table entry shows up on screen instead of
  // failing.
  return id;
}

// The list's fixed widgets, one row each: name, kind, anchor, position, size, text id.
struct Row {
  const char* name;
  WidgetKind kind;
  Anchor anchor;
  eng::Vec2 pos, size;
  const char* text;
  float font;
};
const Row kListLayout[] = {
    {"txReplayTitle", WidgetKind::Text, Anchor::Top, {0, 70}, {1200, 80}, "title", 56},
    {"btnReplaySave", WidgetKind::Button, Anchor::TopLeft, {230, 170}, {380, 90}, "save", 34},
    {"btnReplayClose", WidgetKind::Button, Anchor::TopRight, {-160, 170}, {240, 90}, "close", 34},
    {"txReplayMessage", WidgetKind::Text, Anchor::Bottom, {0, -60}, {1700, 60}, nullptr, 30},
};

Widget* build(Widget* parent, const Row& r) {
  // A null text id gives an empty label, as for the message line that fillList writes later.
  std::string text = r.text ? T(r.text) : "";
  if (r.kind == WidgetKind::Button) return WidgetKit::addButton(parent, r.name, text, r.anchor, r.pos, r.size, r.font);
  Widget* w = WidgetKit::addLabel(parent, r.name, r.anchor, r.pos, r.size, r.font);
  w->text = text;
  return w;
}

Widget* listPanel() {
  // No pointer is kept; looking the panel up by name means it is simply built again if the UI tree
  // no longer has it.
  if (Widget* w = eng::UI::find("CanvasReplay")) return w;
  Widget* p = eng::UI::root().add(WidgetKind::Panel, "CanvasReplay");
  p->anchor = Anchor::Stretch;
  p->size = {120, 80};
  p->color = Style::kPanel;
  p->shape = eng::WidgetShape::Rounded;
  p->visible = false;
  for (const Row& r : kListLayout) build(p, r);
  p->find("btnReplaySave")->color = Style::kAccent;
  p->find("btnReplaySave")->onClick = [] {
    // Saving comes first, so the reopened list already contains the new file and its message.
    SaveLastRide();
    OpenList();
  };
  p->find("btnReplayClose")->onClick = [] { CloseList(); };
  for (int i = 0; i < kRows; ++i) {
    // Rows are 82 apart and 70 high, leaving a gap of 12; row 2 starts at 300 + 164 = 464.
    float y = 300 + i * 82.f;
    Widget* row = WidgetKit::addLeftLabel(p, "txReplayRow" + std::to_string(i), {60, 0}, {1180, 70}, 30);
    row->anchor = Anchor::TopLeft;
    row->position = {60, y};
    Widget* play = WidgetKit::addButton(p, "btnReplayPlay" + std::to_string(i), T("play"), Anchor::TopRight,
                                        {-330, y}, {200, 70}, 30);
    play->color = kRowButton;
    Widget* del = WidgetKit::addButton(p, "btnReplayDelete" + std::to_string(i), T("delete"), Anchor::TopRight,
                                       {-110, y}, {200, 70}, 30);
    del->color = kRowButton;
    // Captures the row index and not a path, because the buttons are built once while the entries
    // change with every refill.
    play->onClick = [i] {
      if (size_t(i) >= gShown.size() || gShown[size_t(i)].damaged) return;
      if (!gPlay) {
        gMessage = T("desktopOnly");
        OpenList();
        return;
      }
      // A copy, so the path stays valid if the handler causes gShown to be refilled.
      std::string path = gShown[size_t(i)].path;
      CloseList();
      gPlay(path);
    };
    del->onClick = [i] {
      if (size_t(i) >= gShown.size()) return;
      // The path refers into gShown, so the refill by OpenList has to come after the deletion.
      DeleteReplay(gShown[size_t(i)].path);
      OpenList();
    };
  }
  return p;
}

void fillList() {
  Widget* p = listPanel();
  // Reads the folder afresh on each opening. The entries arrive newest first, so cutting to kRows
  // drops the oldest.
  gShown = ListReplays();
  if (gShown.size() > size_t(kRows)) gShown.resize(size_t(kRows));
  for (int i = 0; i < kRows; ++i) {
    Widget* row = p->find("txReplayRow" + std::to_string(i));
    Widget* play = p->find("btnReplayPlay" + std::to_string(i));
    Widget* del = p->find("btnReplayDelete" + std::to_string(i));
    bool has = size_t(i) < gShown.size();
    // The first row stays visible without an entry, to carry the "no saved replays" text.
    row->visible = has || i == 0;
    // A damaged replay can be deleted but not played. `has` is tested first, which keeps the index
    // in range.
    play->visible = has && !gShown[size_t(i)].damaged;
    del->visible = has;
    if (!has) {
      row->text = i == 0 ? T("none") : "";
      continue;
    }
    const Entry& e = gShown[size_t(i)];
    if (e.damaged) {
      // The reason is cut to 60 bytes to keep the row short.
      row->text = e.name + "   (" + T("damaged") + ": " + e.problem.substr(0, 60) + ")";
    } else {
      char score[32];
      std::snprintf(score, sizeof score, "%.0f", e.score);
      row->text = T(e.mode == "battle" ? "modeBattle" : "modeRide") + "  " + e.name + "   " + e.date + "   " +
                  FormatTime(e.seconds) + "   " + e.park + "   " + score;
    }
  }
  p->find("txReplayMessage")->text = gMessage;
}

Widget* playerPanel() {
  if (Widget* w = eng::UI::find("CanvasReplayPlayer")) return w;
  Widget* p = eng::UI::root().add(WidgetKind::Panel, "CanvasReplayPlayer");
  p->anchor = Anchor::Bottom;
  p->pivot = {0.5f, 1};
  p->position = {0, 0};
  p->size = {1920, 120};
  p->color = {0, 0, 0, 0.55f};
  p->visible = false;
  // The pivot at the left middle makes x the button's left edge, so the bar is laid out from left
  // to right.
  auto btn = [&](const char* name, const std::string& label, float x, float w) {
    Widget* b = WidgetKit::addButton(p, name, label, Anchor::Left, {x, 0}, {w, 84}, 30);
    b->pivot = {0, 0.5f};
    return b;
  };
  // Each button looks up gActions when clicked, so the same widgets serve later ShowPlayer calls
  // with other actions. An action left empty does nothing.
  btn("btnReplayRestart", T("restart"), 20, 190)->onClick = [] { if (gActions.restart) gActions.restart(); };
  btn("btnReplayPlayPause", T("pause"), 220, 170)->onClick = [] { if (gActions.playPause) gActions.playPause(); };
  btn("btnReplaySlower", "-", 400, 80)->onClick = [] { if (gActions.slower) gActions.slower(); };
  Widget* sp = WidgetKit::addLabel(p, "txReplaySpeed", Anchor::Left, {485, 0}, {110, 84}, 32);
  sp->pivot = {0, 0.5f};
  btn("btnReplayFaster", "+", 600, 80)->onClick = [] { if (gActions.faster) gActions.faster(); };
  Widget* bar = p->add(WidgetKind::Slider, "sldReplayTime");
  bar->anchor = Anchor::Left;
  bar->pivot = {0, 0.5f};
  bar->position = {710, 0};
  bar->size = {560, 40};
  bar->color = Style::kButton;
  // The slider holds the fraction of the replay played, not seconds; UpdatePlayer and TimeAtBar
  // convert.
  bar->minValue = 0;
  bar->maxValue = 1;
  Widget* tt = WidgetKit::addLabel(p, "txReplayTime", Anchor::Left, {1285, 0}, {335, 84}, 28);
  tt->pivot = {0, 0.5f};
  btn("btnReplayCamera", T("rider"), 1630, 130)->onClick = [] { if (gActions.camera) gActions.camera(); };
  btn("btnReplayExit", T("exit"), 1770, 130)->onClick = [] { if (gActions.exit) gActions.exit(); };
  return p;
}
}  // namespace

std::string FormatTime(double s) {
  // Negative, infinite and NaN times are shown as zero, which also keeps such values out of the
  // integer conversion.
  if (!std::isfinite(s) || s < 0) s = 0;
  // Cuts to whole tenths; the tiny addition stops a product just under a whole tenth from losing
  // one. 83.46 s gives 834 tenths: 834 / 600 = 1, 83 % 60 = 23, 834 % 10 = 4, so "1:23.4".
  int tenths = int(std::floor(s * 10 + 1e-6));
  char b[32];
  std::snprintf(b, sizeof b, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return b;
}

std::string ReplayDir() { return replay::Session::playerDataDir() + "/replays"; }

std::vector<Entry> ListReplays() {
  std::vector<Entry> out;
  std::string dir = ReplayDir();
  for (const std::string& name : eng::Files::list(dir)) {
    // The suffix is 10 characters long; a file named only by the suffix is skipped because its
    // name would be empty.
    if (name.size() <= 10 || name.substr(name.size() - 10) != ".jibreplay") continue;
    Entry e;
    e.path = dir + "/" + name;
    e.name = name.substr(0, name.size() - 10);
    std::string why;
    auto r = replay::load(e.path, why);
    if (!r) {
      // An unreadable file stays in the list, so the player can see it and delete it.
      e.damaged = true;
      // Drops everything up to the first ": ", so "x: bad header" becomes "bad header"; without
      // that separator the whole text is kept.
      e.problem = why.substr(why.find(": ") == std::string::npos ? 0 : why.find(": ") + 2);
    } else {
      e.mode = r->mode;
      e.date = r->created;
      e.seconds = r->seconds();
      e.score = r->score;
      if (r->mode == "battle") {
        e.park = T("battlePark");
      } else {
        size_t n = 0;
        // A park that cannot be parsed counts as 0 objects and does not make the replay damaged.
        if (auto park = JibListForJson::FromJson(r->park)) n = park->parkInfo.size();
        e.park = T("ownPark") + " (" + std::to_string(n) + " " + T("objects") + ")";
      }
    }
    out.push_back(std::move(e));
  }
  // The date names sort by time, the newest first (a ride and a battle by their dates).
  auto stamp = [](const std::string& n) { return n.substr(std::min(n.find('-'), n.size())); };
  // Compares from the first hyphen on, so the ride or battle prefix does not affect the order.
  // Equal stamps fall back to the full name, which keeps the order fixed; names without a hyphen
  // come last.
  std::sort(out.begin(), out.end(), [&](const Entry& a, const Entry& b) {
    return stamp(a.name) != stamp(b.name) ? stamp(a.name) > stamp(b.name) : a.name > b.name;
  });
  return out;
}

std::string SaveLastRide() {
  replay::Recorder* rec = replay::Recorder::instance();
  auto r = rec ? rec->snapshot() : std::nullopt;
  if (!r) {
    gMessage = T("noRide");
    return "";
  }
  std::string dir = ReplayDir();
  std::error_code ec;
  // The error-code form does not throw. If the folder cannot be made, the write below fails and
  // reports it.
  fs::create_directories(dir, ec);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[64];
  // Year to second with fixed widths makes the text order of the names the same as their time
  // order, which ListReplays depends on.
  std::strftime(stamp, sizeof stamp, r->mode == "battle" ? "battle-%Y%m%d-%H%M%S" : "ride-%Y%m%d-%H%M%S", &tm);
  std::string path = dir + "/" + stamp + ".jibreplay";
  // A second save within the same second gets "-2", the next "-3", and so on up to "-99".
  for (int n = 2; eng::Files::exists(path) && n < 100; ++n) path = dir + "/" + stamp + "-" + std::to_string(n) + ".jibreplay";
  if (!eng::Files::writeText(path, r->toJson())) {
    gMessage = T("saveFailed") + path;
    eng::Log::error("replay: cannot write " + path);
    return "";
  }
  // The player sees just the file name; the log gets the full path.
  gMessage = T("saved") + fs::path(path).filename().string();
  eng::Log::info("replay: saved " + path);
  return path;
}

void DeleteReplay(const std::string& path) {
  if (eng::Files::remove(path)) {
    gMessage = T("deleted") + fs::path(path).filename().string();
    eng::Log::info("replay: deleted " + path);
  }
}

void OpenList() {
  // Filled before it is shown, so the panel appears with its current rows.
  fillList();
  listPanel()->visible = true;
}

void CloseList() {
  // Looks the panel up without listPanel, so closing a list that was never opened does not build
  // it.
  if (Widget* w = eng::UI::find("CanvasReplay")) w->visible = false;
}

bool IsListOpen() {
  Widget* w = eng::UI::find("CanvasReplay");
  return w && w->visible;
}

void ToggleList() {
  if (IsListOpen()) CloseList();
  else OpenList();
}

void SetPlayHandler(std::function<void(const std::string&)> fn) { gPlay = std::move(fn); }

void ShowPlayer(bool on, PlayerActions actions) {
  // Hiding keeps the old actions, so an action that hides the bar does not destroy itself while it
  // is running.
  if (on) gActions = std::move(actions);
  // Only showing may build the bar; hiding one that does not exist does nothing.
  Widget* p = on ? playerPanel() : eng::UI::find("CanvasReplayPlayer");
  if (p) p->visible = on;
}

bool IsPlayerShown() {
  Widget* w = eng::UI::find("CanvasReplayPlayer");
  return w && w->visible;
}

void UpdatePlayer(const PlayerView& v) {
  // Creates the bar if needed, but a new one stays hidden until ShowPlayer turns it on.
  Widget* p = playerPanel();
  p->find("btnReplayPlayPause")->text = v.playing ? T("pause") : T("resume");
  char sp[16];
  // %g gives short speeds: "x1" or "x0.5".
  std::snprintf(sp, sizeof sp, "x%g", double(v.speed));
  p->find("txReplaySpeed")->text = sp;
  Widget* bar = p->find("sldReplayTime");
  // A replay of zero length puts the slider at the start instead of dividing by zero.
  bar->setValue(v.length > 0 ? float(v.time / v.length) : 0, false);
  p->find("txReplayTime")->text = FormatTime(v.time) + " / " + FormatTime(v.length) + (v.status.empty() ? "" : " " + v.status);
  p->find("btnReplayCamera")->text = v.freeCamera ? T("free") : T("rider");
}

double TimeAtBar(float refX, double length) {
  Widget* bar = playerPanel()->find("sldReplayTime");
  float x0 = bar->worldTopLeft().x, w = bar->worldSize().x;
  // refX must be in the same units as the bar's world position. With a bar starting at 710 and 560
  // wide, 990 gives 0.5, so 20 s of a 40 s replay. Points beyond either end clamp to the start or
  // the full length, and a bar without width gives 0.
  double f = w > 0 ? std::clamp(double(refX - x0) / w, 0.0, 1.0) : 0;
  return f * length;
}

// Returns a reference to the live message, so its text changes with the next save, delete or
// refused play; copy it to keep it.
const std::string& LastMessage() { return gMessage; }

}  // namespace UIReplay
