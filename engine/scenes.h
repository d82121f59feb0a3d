// Scenes by name and index, quitting, the device language.
#pragma once

#include <functional>
#include <string>

namespace eng {

namespace Scenes {
using Builder = std::function<void()>;
// index 0 is the start-up scene.
void registerScene(const std::string& name, int index, Builder build);
bool has(const std::string& name);
// Deferred to the end of the frame: every object not marked to survive is destroyed,
// the widget tree is emptied (UI::reset), then the scene's builder runs. Unknown names
// and indices are refused with a log line.
void load(const std::string& name);
void load(int index);
// Runs a pending load now (the World calls it at the end of a frame).
void applyPending();
bool pending();
std::string current();
int currentIndex();
void clearRegistry();  // tests
}  // namespace Scenes

namespace App {
void quit();              // honoured by the loop at the end of the frame
bool quitRequested();
void resetQuit();
// "ja", "zh", "en" ... from the first of LC_ALL / LC_MESSAGES / LANG that is set and not
// empty ("ja_JP.UTF-8" gives "ja"); "en" when none is, and for "C" / "POSIX".
std::string language();
std::string languageFromLocale(const std::string& locale);
// Screen size in pixels (set by the shell; headless 1920 x 1080).
int screenWidth();
int screenHeight();
void setScreenSize(int w, int h);
// True until the desktop shell, which draws, says otherwise: tests and the headless
// runner have no renderer to answer screen captures.
bool headless();
void setHeadless(bool h);
}  // namespace App

}  // namespace eng
