// The window shell behind runDesktop(): SDL window and GL context, renderer, UI
// drawing, devices and sound, one frame at a time. The render benchmark drives it too.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <thread>

#include "app/desktop.h"
#include "app/desktop_audio.h"
#include "app/desktop_input.h"
#include "render/Renderer.h"
#include "render/Text.h"
#include "render/Textures.h"
#include "render/UIRenderer.h"

namespace eng {
class World;
}

namespace app {

class DesktopShell {
 public:
  DesktopShell();
  ~DesktopShell();
  // Window, GL 3.3 core, renderer, fonts, devices and sound; makes the World.
  // vsync off for timed and screenshot runs. False (logged) when no window can be made.
  bool open(const DesktopOptions& opt, bool vsync, bool sound = true);
  // Saves the preferences, stops sound, drops the World and the window.
  void close();
  // Reads the events of this frame into eng::Input; false once the window was closed.
  bool pumpEvents();
  // Runs the World for dt seconds and draws it; the picture is ready for read-back.
  void runFrame(float dt);
  void present();
  // Starts the work that waits for the first frame (making every sound).
  void afterFirstFrame();
  // Drops the World with every object and makes a fresh one (a replay needs the loop,
  // the physics world included, exactly as a new run has them).
  void resetWorld();
  // Writes the current picture as PNG (call between runFrame and present).
  bool screenshot(const std::string& path);
  int fbWidth() const { return fbW_; }
  int fbHeight() const { return fbH_; }
  const render::FrameStats& stats() const { return renderer_.stats(); }
  eng::World* world() const { return world_.get(); }
  bool screenshotRequested() const { return f12_; }
  // Splits each frame into game logic, 3D scene and UI (with a glFinish after each).
  struct Split {
    double logic = 0, scene = 0, ui = 0;
  };
  void setProfiling(bool on) {
    profiling_ = on;
    renderer_.setProfiling(on);
  }
  const Split& split() const { return split_; }

 private:
  void updateSize();
  void draw();
  void updateTextInput();
  void followHudSticks();

  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  std::unique_ptr<eng::World> world_;
  render::Textures textures_;
  render::TextCache text_;
  render::Renderer renderer_;
  render::UIRenderer ui_;
  DeviceInput devices_;
  OpenAlBackend audio_;
  bool audioOn_ = false;
  std::thread soundMaker_;  // makes the synthesised clips after the first frame
  std::thread prewarm_;     // makes pictures and clips while the window opens
  bool sdlVideo_ = false;
  int fbW_ = 1, fbH_ = 1, winW_ = 1, winH_ = 1;
  bool drawn_ = false;
  bool drawnOnce_ = false;  // the first frame is traced at start-up
  bool f12_ = false;
  bool quit_ = false;
  bool stickRuleSet_ = false;
  bool profiling_ = false;
  double scriptTime_ = 0;  // game seconds run so far (unscaled), the clock a script plays by
  Split split_;
};

}  // namespace app
