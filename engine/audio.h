// Audio sources and clips. The engine keeps all state itself (a null device), so the
// game and its tests run without sound; the desktop shell attaches a backend that
// mirrors the state to a real device.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

// A clip's samples are either given or made by `make` on first use (from any thread:
// the desktop builds them on a worker, a headless run only the ones it plays).
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, [-1, 1]; read through pcm() when `make` is set
  std::function<std::vector<float>()> make;
  const std::vector<float>& pcm();
  bool ready();  // the samples exist (made or given)
  float length() { return sampleRate > 0 ? float(pcm().size()) / float(sampleRate) : 0.f; }

 private:
  std::mutex building_;
  bool built_ = false;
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
// Global pause of every source (their times freeze).
void setPaused(bool p);
bool paused();
void clearClips();  // tests
// Every registered clip (a worker can make their samples ahead of use).
std::vector<std::shared_ptr<AudioClip>> allClips();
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
  // The setters tell the backend; writing the fields directly does not.
  void setVolume(float v);     // clamped to [0, 1]
  void setPitch(float p);
  // Starts the clip: a playing source restarts from 0, a stopped one from time().
  // Without a clip nothing plays.
  void play();
  // Records the shot and tells the backend (an unknown clip is logged once).
  void playOneShot(const std::string& clipName, float volume);
  void stop();                 // rewinds to 0
  bool isPlaying() const;
  // Play position in seconds: the device's when a backend knows it, else our own clock.
  float time() const;
  void setTime(float t);       // clamped to the clip
  // Advances the null device's clock by pitch x dt (World calls it every frame). A
  // looping clip wraps; a once clip stops at its end with time() at the length.
  // Frozen while Audio::paused().
  void advance(float dt);
  // One-shots started on this source (most recent last, at most kMaxShots kept), for
  // tests and the backend; shotsStarted counts all of them, so a backend can tell new
  // ones from those it has already played.
  struct Shot { std::string clip; float volume; };
  static constexpr size_t kMaxShots = 32;
  std::vector<Shot> shots;
  uint64_t shotsStarted = 0;
  void* impl = nullptr;

 private:
  std::string clipName_;
  std::shared_ptr<AudioClip> clip_;
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace eng
