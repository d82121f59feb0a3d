// Audio sources and clips. The engine keeps all state itself (a null device), so the
// game and its tests run without sound; the desktop shell attaches a backend that
// mirrors the state to a real device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, [-1, 1]
  float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.f; }
};

class AudioSource;

// What a real device implements (render/ or app/ provides OpenAL).
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void sync(AudioSource& s) = 0;      // state changed (play, stop, volume, pitch, position)
  virtual void forget(AudioSource& s) = 0;    // source destroyed
  virtual void setPaused(bool paused) = 0;
  virtual float playPosition(const AudioSource& s) { (void)s; return -1; }  // < 0: unknown
};

namespace Audio {
void registerClip(std::shared_ptr<AudioClip> clip);
std::shared_ptr<AudioClip> clip(const std::string& name);
void setBackend(AudioBackend* b);
AudioBackend* backend();
// Global pause of every source.
void setPaused(bool p);
bool paused();
}  // namespace Audio

class AudioSource : public Component {
 public:
  ~AudioSource() override;
  void setClip(const std::string& name);
  const std::string& clipName() const { return clipName_; }
  std::shared_ptr<AudioClip> clip() const { return clip_; }
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  void setVolume(float v);
  void setPitch(float p);
  void play();
  void playOneShot(const std::string& clipName, float volume);
  void stop();
  bool isPlaying() const;
  float time() const;          // play position, seconds
  void setTime(float t);
  // Advances the null device's clock (World calls it every frame).
  void advance(float dt);
  // One-shots started on this source (most recent last), for tests and the backend.
  struct Shot { std::string clip; float volume; };
  std::vector<Shot> shots;
  void* impl = nullptr;

 private:
  std::string clipName_;
  std::shared_ptr<AudioClip> clip_;
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace eng
