/*
 * Plays the engine's audio sources through OpenAL. sync() brings one engine source in line with
 * its own OpenAL voice, restarting, seeking or stopping it as the engine's clock demands, and
 * sends newly started one-shots to a shared pool of 16 voices. Samples are converted once per clip
 * and cached as OpenAL buffers. Voices, buffers and pool belong to the context, so they exist only
 * between open() and close().
 */
#ifdef JIB_HAVE_RENDER
#include "app/desktop_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"

namespace app {
namespace {
// The audio libraries print their own complaints (no sound card, no sound server) to the
// terminal while the device is searched for, and OpenAL Soft reads its log settings
// before main(). The terminal is set aside for the search; the game then says "no audio
// device" itself, once. With --verbose or JIBPARK_LOG=debug the complaints stay visible.
class QuietTerminal {
 public:
  // If a step fails, restore() puts the terminal back and the search is merely noisy. In verbose
  // mode saved_ stays -1, which turns restore() into a no-op.
  QuietTerminal() {
    if (eng::Log::verbose()) return;
    // Text already buffered still belongs on the terminal, so it is written out before descriptor
    // 2 changes.
    std::fflush(stderr);
    saved_ = dup(2);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || dup2(null, 2) < 0) restore();
    // Descriptor 2 is now its own handle on /dev/null, so this one can go.
    if (null >= 0) ::close(null);
  }
  ~QuietTerminal() { restore(); }

 private:
  void restore() {
    if (saved_ < 0) return;
    // Flushes while descriptor 2 still leads to /dev/null, so complaints left in the buffer don't
    // show up after the switch.
    std::fflush(stderr);
    dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
};
}  // namespace

OpenAlBackend::~OpenAlBackend() { close(); }

bool OpenAlBackend::open() {
  {
    QuietTerminal quiet;
    device_ = alcOpenDevice(nullptr);
  }
  if (!device_) {
    eng::Log::warning("audio: no audio device, playing silently");
    return false;
  }
  context_ = alcCreateContext(device_, nullptr);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    eng::Log::warning("audio: the audio device could not be started, playing silently");
    // Both pointers return to null, so isOpen() is false and close() has nothing to do.
    if (context_) alcDestroyContext(context_);
    alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
    return false;
  }
  // One-shots (pushes, pops, clicks) overlap; a small pool of voices plays them.
  shotPool_.resize(16);
  alGenSources(ALsizei(shotPool_.size()), shotPool_.data());
  // Relative to the listener and left at the default position, a source sits at the listener's own
  // place.
  for (ALuint s : shotPool_) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  eng::Log::debug(std::string("audio: ") + (name ? name : "OpenAL device"));
  return true;
}

// Sources go before buffers, because OpenAL refuses to delete a buffer that a source still uses.
// The context is released last and must not be current when destroyed.
void OpenAlBackend::close() {
  if (!context_) return;
  for (auto& [s, v] : voices_) {
    alSourceStop(v->src);
    alDeleteSources(1, &v->src);
  }
  voices_.clear();
  if (!shotPool_.empty()) {
    alSourceStopv(ALsizei(shotPool_.size()), shotPool_.data());
    alDeleteSources(ALsizei(shotPool_.size()), shotPool_.data());
  }
  shotPool_.clear();
  for (auto& [c, b] : buffers_) alDeleteBuffers(1, &b.buf);
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
  context_ = nullptr;
  device_ = nullptr;
}

// Returns 0 when there is nothing to play; as a source's buffer, 0 means none.
ALuint OpenAlBackend::bufferFor(const std::shared_ptr<eng::AudioClip>& clip) {
  if (!clip || clip->pcm().empty() || clip->sampleRate <= 0) return 0;
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) {
    // The key is a bare address, which a new clip can get after an old one has died. The weak
    // owner tells them apart, and an expired entry is rebuilt.
    if (!it->second.owner.expired()) return it->second.buf;
    alDeleteBuffers(1, &it->second.buf);
    buffers_.erase(it);
  }
  const std::vector<float>& samples = clip->pcm();
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    float v = samples[i];
    // Clamping doesn't remove a NaN, so non-finite samples become silence first. Then 1.0 gives
    // 32767, -1.0 gives -32767 and 0.5 gives 16384.
    if (!std::isfinite(v)) v = 0;
    pcm[i] = int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
  }
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    eng::Log::warning("audio: clip " + clip->name + " could not be loaded");
    // Nothing is cached on failure, so a later call tries again.
    alDeleteBuffers(1, &b);
    return 0;
  }
  buffers_[clip.get()] = {clip, b};
  return b;
}

OpenAlBackend::Voice& OpenAlBackend::voiceFor(eng::AudioSource& s) {
  auto& slot = voices_[&s];
  if (!slot) {
    slot = std::make_unique<Voice>();
    alGenSources(1, &slot->src);
    alSourcei(slot->src, AL_SOURCE_RELATIVE, AL_TRUE);  // game sounds are not placed in 3D
    slot->shotsSeen = s.shotsStarted;
    // impl points into voices_, which owns the Voice; forget() clears the pointer before erasing
    // the entry.
    s.impl = slot.get();
  }
  return *slot;
}

void OpenAlBackend::playShot(const std::string& clipName, float gain, float pitch) {
  auto clip = eng::Audio::clip(clipName);
  ALuint b = bufferFor(clip);
  if (!b || shotPool_.empty()) return;
  // Take a free voice, else the oldest one.
  ALuint src = 0;
  // The search starts at nextShot_ and wraps. With nextShot_ 14 and voices 14 and 15 busy, a free
  // voice 0 is found at i = 2, and nextShot_ becomes 1.
  for (size_t i = 0; i < shotPool_.size(); ++i) {
    ALuint c = shotPool_[(nextShot_ + i) % shotPool_.size()];
    ALint st = 0;
    alGetSourcei(c, AL_SOURCE_STATE, &st);
    if (st != AL_PLAYING && st != AL_PAUSED) {
      src = c;
      nextShot_ = (nextShot_ + i + 1) % shotPool_.size();
      break;
    }
  }
  if (!src) {
    src = shotPool_[nextShot_];
    nextShot_ = (nextShot_ + 1) % shotPool_.size();
  }
  // OpenAL rejects a new buffer on a playing source, so a reused voice is stopped first.
  alSourceStop(src);
  alSourcei(src, AL_BUFFER, ALint(b));
  alSourcef(src, AL_GAIN, std::max(0.f, gain));
  alSourcef(src, AL_PITCH, std::clamp(pitch, 0.05f, 4.f));
  alSourcei(src, AL_LOOPING, AL_FALSE);
  alSourcePlay(src);
}

void OpenAlBackend::sync(eng::AudioSource& s) {
  if (!context_) return;
  // While this is set, playPosition() answers -1 and s.time() can't simply echo the device's
  // position back.
  inSync_ = true;
  Voice& v = voiceFor(s);
  auto clip = s.clip();
  if (clip.get() != v.clip) {
    alSourceStop(v.src);
    alSourcei(v.src, AL_BUFFER, ALint(bufferFor(clip)));
    v.clip = clip.get();
  }
  alSourcef(v.src, AL_GAIN, std::max(0.f, s.volume));
  // OpenAL needs a positive pitch: -1.5 plays forwards at 1.5, and 0 becomes 0.05.
  alSourcef(v.src, AL_PITCH, std::clamp(std::abs(s.pitch), 0.05f, 4.f));
  alSourcei(v.src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);

  ALint st = 0;
  alGetSourcei(v.src, AL_SOURCE_STATE, &st);
  if (s.isPlaying() && clip && !clip->pcm().empty()) {
    // Here s.time() is the engine's own clock (playPosition answers -1 during a sync),
    // so a setTime shows up as a jump against the device's offset.
    float want = s.time();
    float len = clip->length();
    if (st != AL_PLAYING && st != AL_PAUSED) {
      // A one-time clip at its end isn't started again: a 2 second clip at 1.995 stays stopped,
      // one at 1.5 starts from there.
      if (want < len - 0.01f || s.loop) {
        alSourcef(v.src, AL_SEC_OFFSET, std::clamp(want, 0.f, std::max(0.f, len - 0.001f)));
        if (!paused_) alSourcePlay(v.src);
        else {
          // Pausing has no effect on a source that isn't playing, so it is started and paused at
          // once. Listing it lets setPaused(false) resume it.
          alSourcePlay(v.src);
          alSourcePause(v.src);
          pausedByUs_.push_back(v.src);
        }
      }
    } else {
      ALfloat at = 0;
      alGetSourcef(v.src, AL_SEC_OFFSET, &at);
      // Small drift is tolerated, as constant seeking would be audible. With want at 5.0, a device
      // at 4.8 is left alone and one at 4.5 is moved.
      if (std::abs(at - want) > 0.3f) alSourcef(v.src, AL_SEC_OFFSET, std::clamp(want, 0.f, len));
    }
  } else if (st == AL_PLAYING || st == AL_PAUSED) {
    alSourceStop(v.src);
  }

  // One-shots started since the last look (the record keeps only the newest ones).
  uint64_t fresh = s.shotsStarted - std::min(v.shotsSeen, s.shotsStarted);
  size_t n = std::min<size_t>(size_t(fresh), s.shots.size());
  for (size_t i = s.shots.size() - n; i < s.shots.size(); ++i)
    if (!paused_) playShot(s.shots[i].clip, s.volume * s.shots[i].volume, s.pitch);
  // Shots skipped during a pause count as seen too, so they don't all burst out on resuming.
  v.shotsSeen = s.shotsStarted;
  inSync_ = false;
}

// Voices are keyed by address, so the entry must go before another source can take that address.
void OpenAlBackend::forget(eng::AudioSource& s) {
  auto it = voices_.find(&s);
  if (it == voices_.end()) return;
  if (context_) {
    alSourceStop(it->second->src);
    alDeleteSources(1, &it->second->src);
  }
  s.impl = nullptr;
  voices_.erase(it);
}

void OpenAlBackend::setPaused(bool p) {
  // A repeated pause returns here; otherwise it would clear the list of sources to resume.
  if (!context_ || p == paused_) return;
  paused_ = p;
  if (p) {
    pausedByUs_.clear();
    auto pauseIfPlaying = [&](ALuint src) {
      ALint st = 0;
      alGetSourcei(src, AL_SOURCE_STATE, &st);
      if (st == AL_PLAYING) {
        alSourcePause(src);
        pausedByUs_.push_back(src);
      }
    };
    for (auto& [s, v] : voices_) pauseIfPlaying(v->src);
    for (ALuint src : shotPool_) pauseIfPlaying(src);
  } else {
    for (ALuint src : pausedByUs_) {
      ALint st = 0;
      alGetSourcei(src, AL_SOURCE_STATE, &st);
      // Only sources still paused are resumed, so one that sync() stopped in the meantime stays
      // silent.
      if (st == AL_PAUSED) alSourcePlay(src);
    }
    pausedByUs_.clear();
  }
}

// Returns -1 when the device has no position to give: no context, no voice, a stopped source or a
// sync in progress.
float OpenAlBackend::playPosition(const eng::AudioSource& s) {
  if (!context_ || inSync_) return -1;
  auto it = voices_.find(&s);
  if (it == voices_.end()) return -1;
  ALint st = 0;
  alGetSourcei(it->second->src, AL_SOURCE_STATE, &st);
  if (st != AL_PLAYING && st != AL_PAUSED) return -1;
  ALfloat at = 0;
  alGetSourcef(it->second->src, AL_SEC_OFFSET, &at);
  return at;
}

}  // namespace app
#endif  // JIB_HAVE_RENDER
