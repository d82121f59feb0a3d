#include "startup/DesktopHost.h"

#include <cstring>
#include <filesystem>
#include <set>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/scheduler.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "ui/Texts.h"
#include "ui/WidgetKit.h"

namespace {
const TextTable kTexts("DesktopHost",
                       {
                           {"break", "ちょっと休憩\nX をお届けします…", "A short break\nYour X is on its way…"},
                           {"skip", "スキップ", "SKIP"},
                           {"clean", "保存データをすべて削除しますか？", "Delete all saved data?"},
                           {"yes", "はい", "YES"},
                           {"no", "いいえ", "NO"},
                       });

const std::set<std::string>& methods() {
  static const std::set<std::string> m = {Host::kShowStartVideo, Host::kShowStart,  Host::kCleanPackageData,
                                          Host::kShowMi,         Host::kShowAD,     Host::kShowYS,
                                          Host::kCashVideo,      Host::kShowControl};
  return m;
}

// A widget pointer stays valid only while the tree still holds it (a UI reset drops it).
bool stillInTree(eng::Widget* w, const std::string& name) { return w && eng::UI::root().find(name) == w; }

void removeFromTree(eng::Widget*& w, const std::string& name) {
  if (stillInTree(w, name)) eng::UI::root().remove(w);
  w = nullptr;
}

eng::Widget* addPanel(const std::string& name) {
  eng::Widget* p = eng::UI::root().add(eng::WidgetKind::Panel, name);
  p->anchor = eng::Anchor::Stretch;
  p->size = {0, 0};
  p->color = {0, 0, 0, 0.6f};
  p->modal = true;
  return p;
}

eng::Widget* addText(eng::Widget* parent, const std::string& name, const std::string& text, eng::Vec2 pos) {
  eng::Widget* t = WidgetKit::addLabel(parent, name, eng::Anchor::Center, pos, {900, 120}, 48);
  t->text = text;
  return t;
}

eng::Widget* addButton(eng::Widget* parent, const std::string& name, const std::string& label, eng::Vec2 pos) {
  return WidgetKit::addButton(parent, name, label, eng::Anchor::Center, pos, {260, 110}, 36);
}
}  // namespace

DesktopHost::~DesktopHost() {
  if (eng::World::exists()) eng::World::current().scheduler().cancelInvoke(this);
}

bool DesktopHost::has(const std::string& method) const { return methods().count(method) > 0; }

void DesktopHost::invoke(const std::string& method) {
  calls.push_back(method);
  eng::Log::debug("HOST: " + method);
  if (method == Host::kCashVideo) {
    showOffer();
  } else if (method == Host::kCleanPackageData) {
    showConfirm();
  }
  // Start screens, adverts and the rest show nothing on the desktop.
}

void DesktopHost::showOffer() {
  if (stillInTree(offer_, "HostOffer")) return;  // one offer at a time
  offer_ = addPanel("HostOffer");
  offer_->color = {0.04f, 0.05f, 0.09f, 0.96f};
  addText(offer_, "HostOfferText", kTexts("break"), {0, -80})->size = {1200, 200};
  skip_ = addButton(offer_, "HostOfferClose", kTexts("skip"), {0, 160});
  skip_->onClick = [this] { finishOffer(); };
  if (eng::World::exists()) {
    auto& sch = eng::World::current().scheduler();
    skip_->visible = skipAfterSeconds <= 0;
    sch.invoke(this, "showSkip", skipAfterSeconds, [this] {
      if (stillInTree(skip_, "HostOfferClose")) skip_->visible = true;
    });
    sch.invoke(this, "finishOffer", offerSeconds, [this] { finishOffer(); });
  }
}

void DesktopHost::finishOffer() {
  if (!offer_) return;
  removeFromTree(offer_, "HostOffer");
  skip_ = nullptr;
  if (eng::World::exists()) {
    eng::World::current().scheduler().cancelInvoke(this, "finishOffer");
    eng::World::current().scheduler().cancelInvoke(this, "showSkip");
  }
  eng::Log::debug("HOST: CashVideo done");
  Host::SendMessage(Host::kReceiverObject, "CashVideo_CallBack");
}

void DesktopHost::showConfirm() {
  if (stillInTree(confirm_, "HostConfirm")) return;
  confirm_ = addPanel("HostConfirm");
  // The question on its own card; the backdrop leaves the panels under it out.
  WidgetKit::addPanel(confirm_, "HostConfirmCard", eng::Anchor::Center, {0, 0}, {1000, 520})->visible = true;
  addText(confirm_, "HostConfirmText", kTexts("clean"), {0, -80});
  addButton(confirm_, "HostConfirmYes", kTexts("yes"), {-180, 120})->onClick = [this] { confirmClean(true); };
  addButton(confirm_, "HostConfirmNo", kTexts("no"), {180, 120})->onClick = [this] { confirmClean(false); };
}

void DesktopHost::confirmClean(bool yes) {
  if (!confirm_) return;
  removeFromTree(confirm_, "HostConfirm");
  if (!yes) {
    eng::Log::debug("HOST: CleanPackageData cancelled");
    return;
  }
  int n = deleteDataFiles();
  eng::Log::debug("HOST: CleanPackageData removed " + std::to_string(n) + " files");
  // The game still holds the old state in memory and would write it back; end the run
  // as the phone host does after clearing the app's data.
  eng::App::quit();
}

bool DesktopHost::IsGameFile(const std::string& name) {
  auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
  auto ends = [&](const char* p) {
    size_t n = std::strlen(p);
    return name.size() >= n && name.compare(name.size() - n, n, p) == 0;
  };
  auto contains = [&](const char* p) { return name.find(p) != std::string::npos; };
  // The store's own side files (the store itself is emptied in place).
  if (name == "prefs.sqlite-journal" || name == "prefs.sqlite-wal" || name == "prefs.sqlite-shm") return true;
  // Park files, their temporaries and the damaged copies kept beside them.
  if (starts("pj_") && (ends(".json") || contains(".json.tmp-") || contains(".json.damaged-"))) return true;
  // Pictures the game took.
  if (starts("screenshot-") && ends(".png")) return true;
  if (name == "capture.png") return true;
  return false;
}

int DesktopHost::deleteDataFiles() {
  namespace fs = std::filesystem;
  // The preference store is emptied in place: its file stays open while the game runs.
  eng::Prefs::deleteAll();
  eng::Prefs::flush();
  const std::string dir = eng::Files::dataDir();
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsGameFile(name)) continue;
    // A link is removed as a link; what it points to is never touched. Folders stay.
    std::error_code sec;
    fs::file_status st = it->symlink_status(sec);
    if (sec || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
    if (fs::remove(it->path(), sec)) {
      ++removed;
    } else {
      eng::Log::warning("HOST: could not remove " + name);
    }
  }
  return removed;
}

namespace Host {
DesktopHost* installDesktopHost() {
  if (host()) return nullptr;
  auto h = std::make_shared<DesktopHost>();
  DesktopHost* raw = h.get();
  setHost(std::move(h));
  return raw;
}
}  // namespace Host
