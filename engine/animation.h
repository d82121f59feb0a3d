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

// What a slerp between two neighbouring keys needs that does not depend on the time: the
// far key on the short way round and the angle. The player works it out once per clip.
struct KeySegment {
  Quat to{1, 0, 0, 0};
  float angle = 0;
  float sinAngle = 0;
  bool linear = false;  // the keys nearly agree: a straight blend
};

// Everything a pose between two neighbouring keys of a channel reads, side by side.
struct KeySpan {
  float t0 = 0, t1 = 0;  // the two keys' times
  Quat from{1, 0, 0, 0};
  KeySegment seg;
  Vec3 p0{0}, p1{0};
  bool hasP0 = false, hasP1 = false;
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
  bool enabled = false;  // playing (its time advances)
  bool fresh = true;     // time was just set: an event exactly at it fires on the next step
  float normalizedTime() const { return clip && clip->length > 0 ? time / clip->length : 0; }
};

// Rules the game relies on:
// - play(name): the clip alone, from time 0, weight 1; every other clip stops.
// - crossFade(name, t > 0): the clip's weight rises linearly to 1 and every other playing
//   clip's weight falls linearly to 0, all reaching their targets t seconds later; clips
//   that reach 0 stop. crossFade(name, t <= 0) switches at once. Either way the clip keeps
//   its time, except a once clip that has finished (or was stopped), which starts again.
// - Stopping a clip (stop(), play() of another, the end of a fade-out) rewinds it to 0.
// - A once clip that reaches its end stays at its length (normalized time 1) and is no
//   longer playing; it keeps its weight, so the rig holds the last pose until another
//   clip is played.
// - Events fire for clips that are playing and not fading out (weight above 0 and target
//   weight above 0): a fading-out clip is silent, so one gesture's events are not heard
//   twice. Every event time passed by a step fires, in time order, once per pass.
// - Posing blends the channels of every clip with weight above 0 (slerp of rotations,
//   weighted positions); when the weights add up to less than 1 the rest pose (the bone's
//   local values when first seen) fills the remainder.
class AnimationPlayer : public Component {
 public:
  void addClip(std::shared_ptr<const Clip> clip);
  bool hasClip(const std::string& name) const;
  std::vector<std::string> clipNames() const;

  // Starts the clip alone from its start (other clips stop).
  bool play(const std::string& name);
  // Blends to the clip over t seconds: its weight rises to 1, the others fall to 0.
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

  // The bone transform the channels of this name drive (nullptr when there is none).
  Transform* boneFor(const std::string& name);

 private:
  struct Bone {
    Transform* transform = nullptr;
    Quat restRot{1, 0, 0, 0};
    Vec3 restPos{0};
  };
  // A bone some clip drives, with the slot its blend is gathered in.
  struct Driven {
    std::string name;
    bool hasPosition = false;
    Bone* bone = nullptr;  // into bones_, renewed with it
  };
  struct ChannelAt {
    uint32_t first = 0;  // its first span in spans
    uint32_t hint = 0;   // the key found after the sampled time last pose (~0u: always search)
  };
  // A clip with the slot of each of its channels in driven_.
  struct Entry {
    ClipState state;
    std::vector<int> slots;
    // Per channel, per pair of neighbouring keys, in one array so a pose touches few
    // places; made on first pose.
    std::vector<KeySpan> spans;
    std::vector<ChannelAt> channelAt;  // per channel
    bool live = false;  // listed in live_
  };
  using EntryIt = std::map<std::string, Entry>::iterator;
  struct Acc {
    Quat rot{1, 0, 0, 0};
    Vec3 pos{0};
    float w = 0;
  };
  void refreshBones();
  void stopState(ClipState& s);
  // live_ lists, in name order, every clip that is not at rest (stopped, weight 0, time 0):
  // only those can change or pose anything, so a rig with a hundred clips walks a few.
  void makeLive(EntryIt it);
  void dropResting();
  std::map<std::string, Entry> states_;
  std::vector<EntryIt> live_;
  std::map<std::string, std::vector<std::function<void()>>> handlers_;
  // Bones by name below the player's object. The lookup is redone only when the
  // hierarchy below changes (seen through a cheap signature of the tree, taken only when
  // some hierarchy changed at all), so a rebuilt avatar never leaves stale pointers behind.
  std::map<std::string, Bone> bones_;
  uint64_t treeSignature_ = 0;
  uint64_t treeSeen_ = 0;  // Transform::treeChanges() when the signature was taken
  bool bonesValid_ = false;
  std::vector<Driven> driven_;
  std::vector<Acc> acc_;  // per driven bone, reused by every sample
  std::vector<Transform::LocalPose> poses_;  // likewise
  std::string current_;
};

}  // namespace eng
