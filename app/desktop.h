// The desktop front end: window, GL renderer, real input devices and OpenAL sound.
// main() fills DesktopOptions and calls runDesktop(); everything else stays inside.
#pragma once

#include <functional>
#include <string>

namespace app {

struct DesktopOptions {
  int width = 1280, height = 720;   // window size, points
  bool fullscreen = false;
  std::string screenshotPath;       // with screenshotFrame > 0: write that frame as PNG, then quit
  int screenshotFrame = 0;
  int benchFrames = 0;              // > 0: run this many frames without vsync, print the median
                                    // frame time and fps, then quit
  // Called once after the window and GL exist (the World is already made); builds the
  // first scene.
  std::function<void()> startGame;
  bool titleFirst = false;          // the first scene is the start-up scene (its music is made
                                    // on a second core while the window opens)
  std::string replayPath;           // play this replay (startGame then only registers the scenes)
  double replayAt = 0;              // ... from this time on, seconds
  std::string recordPath;           // write the recorded ride here when the run ends
  std::string scriptPath;           // --script: also works the replay player's controls
};

// Runs the desktop game until the window closes or the game quits; returns the exit code.
int runDesktop(const DesktopOptions& opt);

// Registers the "RenderTest" scene (ground, objects, a lit sun, labels, UI text; used by
// the render smoke test) and "RenderBench" (a park-sized scene: about 200 ramps and
// boxes, four skaters of about 20 parts each) for timing the renderer.
void registerDesktopTestScene();

// The on-screen sticks: movement stick bottom-left, trick stick and jump button
// bottom-right, worked by mouse or touch; they write the same axes and "Jump" button
// as the keyboard and game controllers. Hidden until shown.
namespace VirtualSticks {
void setVisible(bool on);
bool visible();
// A rule asked every frame instead of the flag (e.g. "the skate HUD panel is showing");
// an empty function goes back to the flag.
void setVisibleWhen(std::function<bool()> rule);
}  // namespace VirtualSticks

}  // namespace app
