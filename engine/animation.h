// Named clips with play, cross-fade, normalized time, speed and events.
//
// A clip animates the content's rig: channels keyed by the name of a child transform
// (searched below the player's object), each with keyframes of local rotation and
// optionally local position. Events fire when the playing clip's time passes them
// (once per pass, also when one large step jumps over several) and call the callbacks
// bound to the event name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

struct Keyframe {
  float time = 0;      // seconds
  Quat rotation{1, 0, 0, 0};
  Vec3 position{0};
  bool hasPosition = false;
};

struct Channel {
  std::string bone;    // child transform name
  std::vector<Keyframe> keys;  // sorted by time
};

struct ClipEvent {
  float time = 0;      // seconds
  std::string name;
};

struct Clip {
  std::string name;
  float length = 1;    // seconds
  bool loop = false;
  std::vector<Channel> channels;
  std::vector<ClipEvent> events;
};

struct ClipState {
  std::shared_ptr<const Clip> clip;
  float time = 0;      // seconds; keeps growing for looping clips
  float speed = 1;
  float weight = 0;
  float targetWeight = 0;
  float fadeRate = 0;  // weight per second towards targetWeight
  bool enabled = false;
  float normalizedTime() const { return clip && clip->length > 0 ? time / clip->length : 0; }
};

class AnimationPlayer : public Component {
 public:
  void addClip(std::shared_ptr<const Clip> clip);
  bool hasClip(const std::string& name) const;
  std::vector<std::string> clipNames() const;

  // Starts the clip alone from its start (other clips stop).
  bool play(const std::string& name);
  // Blends to the clip over t seconds: its weight rises to 1, the others fall to 0.
  // A clip that is not playing starts from where its time stands (rewind first to restart).
  bool crossFade(const std::string& name, float t);
  void stop();
  bool isPlaying(const std::string& name) const;
  bool isPlaying() const;

  float normalizedTime(const std::string& name) const;
  void setNormalizedTime(const std::string& name, float t);
  float speed(const std::string& name) const;
  void setSpeed(const std::string& name, float s);
  float weight(const std::string& name) const;
  const ClipState* state(const std::string& name) const;
  // The clip most recently started by play / crossFade.
  const std::string& currentClip() const { return current_; }

  // Event callbacks by event name.
  void bind(const std::string& eventName, std::function<void()> fn);

  // Advances the clips by dt and poses the rig. Called by the World every frame.
  void advance(float dt);
  // Poses the rig from the current clip times without advancing.
  void sample();

 private:
  Transform* boneFor(const std::string& name);
  std::map<std::string, ClipState> states_;
  std::map<std::string, std::vector<std::function<void()>>> handlers_;
  std::map<std::string, Transform*> boneCache_;
  std::map<std::string, Quat> restRot_;
  std::map<std::string, Vec3> restPos_;
  std::string current_;
};

}  // namespace eng
