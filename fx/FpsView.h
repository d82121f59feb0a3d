// The frame-rate watchdog: after 5 s of settling it takes 20 half-second samples of the
// frame rate and, if their average is below 10 frames per second, turns the shadows of
// the scene's light off for the rest of the scene. Before that, a milder step: below 24
// frames per second the 3D scene is drawn at three quarters of the window's size.
#pragma once

#include "engine/object.h"

namespace eng { class Light; }
class Skater;

class FpsView : public eng::Behaviour {
 public:
  eng::Light* light = nullptr;  // found in the scene when unset
  int frameCount = 0;
  double prevTime = 0;  // real seconds
  float fps = 0;
  float totalNum = 0;
  float ave = 0;
  bool onWait = true;
  int countNum = 0;

  static constexpr float kSettleSeconds = 5;
  static constexpr int kSamples = 20;
  static constexpr float kMinFps = 10;
  static constexpr float kScaleFps = 24;
  static constexpr float kLowScale = 0.75f;

  // Takes one frame-rate sample (the per-frame count calls it every half second).
  void AddSample(float sample);
  // Pauses a bot, hides it and takes it off the scene's list of skaters.
  void removeBot(Skater* skater);

  void start() override;
  void update() override;
  void onDestroy() override;
};
