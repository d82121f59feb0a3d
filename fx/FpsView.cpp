/*
 * Measures the frame rate over half-second windows of real time and lowers the rendering cost once
 * if the average is poor. Windows that close during the settling wait are dropped, so loading
 * hitches do not count.
 */
#include "fx/FpsView.h"

#include <algorithm>
#include <sstream>

#include "data/DB.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterAI.h"

void FpsView::start() {
  onWait = true;
  frameCount = 0;
  prevTime = eng::Time::unscaledTime();
  if (!light && eng::World::exists()) {
    for (auto* go : eng::World::current().allObjects())
      if (auto* l = go->getComponent<eng::Light>()) {
        light = l;
        break;
      }
  }
  eng::World::current().scheduler().invoke(this, "EndWait", kSettleSeconds, [this] { onWait = false; });
}

void FpsView::onDestroy() {
  // The pending EndWait callback captures this, so it must not outlive the behaviour.
  if (eng::World::exists()) eng::World::current().scheduler().stopAll(this);
}

void FpsView::update() {
  ++frameCount;
  const double now = eng::Time::unscaledTime();
  const double elapsed = now - prevTime;
  if (elapsed < 0.5) return;
  fps = float(frameCount / elapsed);
  frameCount = 0;
  prevTime = now;
  if (!onWait) AddSample(fps);
}

void FpsView::AddSample(float sample) {
  if (countNum >= kSamples + 1) return;
  totalNum += sample;
  ++countNum;
  // The verdict falls once, on sample 20; sample 21 only moves the counter to its stop value.
  if (countNum != kSamples) return;
  ave = totalNum / kSamples;
  std::ostringstream line;
  line << "FPS-AVERAGE: " << ave;
  eng::Log::debug(line.str());
  // The minimum keeps a scale already below 0.75. An average of 8 takes both steps, 15 only this
  // one.
  if (ave < kScaleFps) eng::RenderSettings::setRenderScale(std::min(eng::RenderSettings::renderScale(), kLowScale));
  if (ave < kMinFps && light) light->shadows = false;
}

void FpsView::removeBot(Skater* skater) {
  if (!skater) return;
  if (skater->skai) skater->skai->ToPause(true);
  else if (auto* rb = skater->gameObject()->getComponent<eng::RigidBody>()) rb->setVelocity(eng::Vec3{0});
  skater->gameObject()->setActive(false);
  auto& list = DB::instance().Skaters;
  list.erase(std::remove(list.begin(), list.end(), skater), list.end());
}
