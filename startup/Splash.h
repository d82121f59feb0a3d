// The start-up scene's controller and its small behaviours.
//
// Splash asks the host for its start video when the scene starts, honours the stored
// "music" switch (1 = all audio paused), and serves the scene's buttons.
//
// Widgets of the start-up scene (built by buildSplashScene):
//   "SplashCanvas" root; "btnStart" (Load), "btnSetting" (OpenSetting);
//   "settingPanel" with "btnMusicOn", "btnMusicOff", "btnZhuxiao" (data removal) and
//   "btnSettingClose".
#pragma once

#include <string>

#include "engine/object.h"

namespace eng {
class Widget;
class AudioSource;
}  // namespace eng

class Splash : public eng::Behaviour {
 public:
  static constexpr const char* kMusicKey = "music";

  eng::Widget* settingPanel = nullptr;
  // The title music (the lobby loop) and the two buttons that show which choice is set.
  static constexpr const char* kTitleMusicClip = "bgmWait";
  float titleMusicVolume = 0.3f;
  eng::Widget* btnMusicOn = nullptr;
  eng::Widget* btnMusicOff = nullptr;
  eng::AudioSource* music = nullptr;
  // Highlights the button of the stored choice.
  void ShowMusicChoice();

  void Load();
  void OpenSetting();
  void CloseSetting();
  void MusicOn();
  void MusicOff();
  void Zhuxiao();

  void start() override;
};

// Spins its object by 1 degree about the vertical axis every frame.
class EntryPoint : public eng::Behaviour {
 public:
  void update() override;
};

// Quits when the device back key (Escape) goes down.
class QuitOnEscapeOrBack : public eng::Behaviour {
 public:
  void update() override;
};

// Logs "<name>Show" when its object is enabled and "<name>Hide" when disabled.
class ShowTest : public eng::Behaviour {
 public:
  void onEnable() override;
  void onDisable() override;
};

// Builds the start-up scene: camera, light, a spinning board, the title and buttons.
void buildSplashScene();
