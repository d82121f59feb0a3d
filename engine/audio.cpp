// The null audio device: every source keeps its own play state and clock, so the game
// and its tests behave the same with or without a real device behind Audio::backend().
#include "engine/audio.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/log.h"

namespace eng {

const std::vector<float>& AudioClip::pcm() {
  std::lock_guard<std::mutex> lock(building_);
  if (!built_) {
    built_ = true;
    if (make && samples.empty()) samples = make();
  }
  return samples;
}

bool AudioClip::ready() {
  std::lock_guard<std::mutex> lock(building_);
  return built_ || !make;
}

namespace Audio {
namespace {

struct State {
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
  std::set<std::string> reported;
  AudioBackend* backend = nullptr;
  bool paused = false;
};

State& st() {
  static State s;
  return s;
}

}  // namespace

void registerClip(std::shared_ptr<AudioClip> clip) {
  if (!clip) return;
  st().clips[clip->name] = std::move(clip);
}

std::shared_ptr<AudioClip> clip(const std::string& name) {
  auto it = st().clips.find(name);
  if (it != st().clips.end()) return it->second;
  if (!name.empty() && st().reported.insert(name).second) Log::warning("Audio: no clip \"" + name + "\"");
  return nullptr;
}

std::vector<std::shared_ptr<AudioClip>> allClips() {
  std::vector<std::shared_ptr<AudioClip>> out;
  for (auto& [n, c] : st().clips) out.push_back(c);
  return out;
}

void setBackend(AudioBackend* b) { st().backend = b; }
AudioBackend* backend() { return st().backend; }

void setPaused(bool p) {
  if (st().paused == p) return;
  st().paused = p;
  if (st().backend) st().backend->setPaused(p);
}

bool paused() { return st().paused; }

void clearClips() {
  st().clips.clear();
  st().reported.clear();
}

}  // namespace Audio

namespace {
void syncBackend(AudioSource& s) {
  if (auto* b = Audio::backend()) b->sync(s);
}
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

AudioSource::~AudioSource() {
  if (auto* b = Audio::backend()) b->forget(*this);
}

void AudioSource::setClip(const std::string& name) {
  clipName_ = name;
  clip_ = name.empty() ? nullptr : Audio::clip(name);
  playing_ = false;
  time_ = 0;
  syncBackend(*this);
}

void AudioSource::setVolume(float v) {
  volume = std::fmax(0.f, std::fmin(1.f, finiteOr(v, 0)));
  syncBackend(*this);
}

void AudioSource::setPitch(float p) {
  pitch = finiteOr(p, 1);
  syncBackend(*this);
}

void AudioSource::play() {
  if (!clip_) {
    playing_ = false;
    return;
  }
  // A playing source restarts; a stopped one starts where setTime left it.
  if (playing_ || time_ >= clip_->length() || time_ < 0) time_ = 0;
  playing_ = true;
  syncBackend(*this);
}

void AudioSource::playOneShot(const std::string& name, float vol) {
  Audio::clip(name);  // an unknown clip is logged once; the shot is still recorded
  shots.push_back(Shot{name, std::fmax(0.f, finiteOr(vol, 0))});
  ++shotsStarted;
  // Keep the record short: the backend only needs the newest ones.
  if (shots.size() > kMaxShots) shots.erase(shots.begin(), shots.begin() + (shots.size() - kMaxShots));
  syncBackend(*this);
}

void AudioSource::stop() {
  bool was = playing_;
  playing_ = false;
  time_ = 0;
  if (was) syncBackend(*this);
}

bool AudioSource::isPlaying() const { return playing_; }

float AudioSource::time() const {
  if (playing_) {
    if (auto* b = Audio::backend()) {
      float t = b->playPosition(*this);
      if (t >= 0) return t;
    }
  }
  return time_;
}

void AudioSource::setTime(float t) {
  t = finiteOr(t, 0);
  float len = clip_ ? clip_->length() : 0;
  time_ = std::fmax(0.f, std::fmin(t, len));
  syncBackend(*this);
}

void AudioSource::advance(float dt) {
  if (!playing_ || Audio::paused() || !clip_ || !std::isfinite(dt) || dt <= 0) return;
  float len = clip_->length();
  time_ += pitch * dt;
  if (len <= 0) {
    playing_ = false;
    time_ = 0;
    return;
  }
  if (loop) {
    time_ = std::fmod(time_, len);
    if (time_ < 0) time_ += len;
  } else if (time_ >= len) {
    time_ = len;  // stays at the end until played again
    playing_ = false;
  } else if (time_ < 0) {
    time_ = 0;  // negative pitch ran back to the start
    playing_ = false;
  }
}

}  // namespace eng
