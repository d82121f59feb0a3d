// OpenAL Soft behind the engine's audio sources. Without an audio device the engine's
// null device stays in charge (one log line says so).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"

namespace app {

class OpenAlBackend : public eng::AudioBackend {
 public:
  ~OpenAlBackend() override;
  // Opens the default device; false (logged) when there is none.
  bool open();
  void close();
  bool isOpen() const { return context_ != nullptr; }

  void sync(eng::AudioSource& s) override;
  void forget(eng::AudioSource& s) override;
  void setPaused(bool paused) override;
  float playPosition(const eng::AudioSource& s) override;

 private:
  struct Voice {
    ALuint src = 0;
    const eng::AudioClip* clip = nullptr;
    uint64_t shotsSeen = 0;
  };
  ALuint bufferFor(const std::shared_ptr<eng::AudioClip>& clip);
  Voice& voiceFor(eng::AudioSource& s);
  void playShot(const std::string& clip, float gain, float pitch);

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  struct Buffer {
    std::weak_ptr<eng::AudioClip> owner;
    ALuint buf = 0;
  };
  std::unordered_map<const eng::AudioClip*, Buffer> buffers_;
  std::unordered_map<const eng::AudioSource*, std::unique_ptr<Voice>> voices_;
  std::vector<ALuint> shotPool_;
  size_t nextShot_ = 0;
  std::vector<ALuint> pausedByUs_;
  bool paused_ = false;
  bool inSync_ = false;
};

}  // namespace app
