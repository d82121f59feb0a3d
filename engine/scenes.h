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
// then the scene's builder runs.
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
// "ja", "zh", "en" ... from LC_ALL / LC_MESSAGES / LANG; "en" when unset.
std::string language();
std::string languageFromLocale(const std::string& locale);
// Screen size in pixels (set by the shell; headless 1920 x 1080).
int screenWidth();
int screenHeight();
void setScreenSize(int w, int h);
bool headless();
void setHeadless(bool h);
}  // namespace App

}  // namespace eng
