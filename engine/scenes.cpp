// Scene registry with deferred loading, the quit request, the locale language and the
// screen size.
#include "engine/scenes.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace eng {

namespace Scenes {
namespace {

struct Entry {
  // Below 0 means no index; many scenes may share that, while an index from 0 up belongs to one
  // scene at a time.
  int index = -1;
  Builder build;
};

struct State {
  std::map<std::string, Entry> scenes;
  bool pending = false;
  std::string pendingName;
  std::string current;
  int currentIndex = -1;
};

State& st() {
  static State s;
  return s;
}

}  // namespace

void registerScene(const std::string& name, int index, Builder build) {
  auto& s = st();
  for (auto it = s.scenes.begin(); it != s.scenes.end(); ++it) {
    if (it->first != name && it->second.index == index && index >= 0) {
      Log::warning("Scenes: index " + std::to_string(index) + " moves from \"" + it->first + "\" to \"" + name + "\"");
      // The former holder stays loadable by name. If "A" has index 2 and "B" registers with 2,
      // load(2) then builds "B".
      it->second.index = -1;
    }
  }
  s.scenes[name] = Entry{index, std::move(build)};
}

bool has(const std::string& name) { return st().scenes.count(name) > 0; }

void load(const std::string& name) {
  if (!has(name)) {
    Log::error("Scenes: no scene named \"" + name + "\"");
    return;
  }
  // Only one request is held: a second load() before applyPending() replaces the first.
  st().pending = true;
  st().pendingName = name;
}

void load(int index) {
  for (auto& [name, e] : st().scenes) {
    if (e.index == index) {
      load(name);
      return;
    }
  }
  Log::error("Scenes: no scene with index " + std::to_string(index));
}

void applyPending() {
  auto& s = st();
  if (!s.pending) return;
  // Cleared before the builder runs, so a load() made by the builder is kept for the next
  // applyPending() and not lost.
  s.pending = false;
  std::string name = s.pendingName;
  auto it = s.scenes.find(name);
  if (it == s.scenes.end()) return;  // unregistered since the request
  Builder build = it->second.build;  // the builder may re-register scenes
  // Set before the old scene is cleared, so code run by the clearing or by the builder already
  // sees the new scene as current.
  s.current = name;
  s.currentIndex = it->second.index;
  // The old objects and widgets must go before build(), or the new scene's own would be removed
  // with them.
  if (World::exists()) World::current().clearScene();
  // The widget tree belongs to the scene, like its objects.
  UI::reset();
  if (build) build();
}

bool pending() { return st().pending; }
std::string current() { return st().current; }
int currentIndex() { return st().currentIndex; }

// Also drops a pending load and forgets the current scene, whose index goes back to -1.
void clearRegistry() { st() = State{}; }

}  // namespace Scenes

namespace App {
namespace {

struct State {
  bool quit = false;
  int width = 1920, height = 1080;
  bool headless = true;
};

State& st() {
  static State s;
  return s;
}

}  // namespace

void quit() { st().quit = true; }
bool quitRequested() { return st().quit; }
void resetQuit() { st().quit = false; }

std::string languageFromLocale(const std::string& locale) {
  // "ll_CC.codeset@modifier": the language is the leading letters.
  std::string lang;
  for (char c : locale) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    // A digit or other sign before the first separator spoils the whole name: "e1_US" gives "en",
    // not "e". The cast is needed because isalpha is undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(c))) return "en";
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "ja_JP.UTF-8" leaves "ja" and passes; "C.UTF-8" leaves "c", one letter, and falls back to
  // "en".
  if (lang.size() < 2 || lang.size() > 3) return "en";  // "", "C", "POSIX" ...
  if (lang == "posix") return "en";
  return lang;
}

std::string language() {
  // The usual precedence: the first of these that is set and not empty decides.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first variable set decides even when it names no language: LC_ALL=C with LANG=ja_JP
    // gives "en".
    if (v && *v) return languageFromLocale(v);
  }
  return "en";
}

int screenWidth() { return st().width; }
int screenHeight() { return st().height; }

void setScreenSize(int w, int h) {
  // If either side is refused, both old values stay, so width and height remain positive.
  if (w <= 0 || h <= 0) {
    Log::warning("App: ignoring screen size " + std::to_string(w) + " x " + std::to_string(h));
    return;
  }
  st().width = w;
  st().height = h;
}

bool headless() { return st().headless; }
void setHeadless(bool h) { st().headless = h; }

}  // namespace App

}  // namespace eng
