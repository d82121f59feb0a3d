// Clip playback, blending, events and posing of the rig below the player's object.
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace eng {

namespace {

// Local time inside the clip for sampling.
float clipLocalTime(const ClipState& s) {
  float len = s.clip->length;
  if (len <= 0) return 0;
  if (s.clip->loop) {
    // fmod keeps the sign of the time, which turns negative when a loop plays backwards: with
    // length 2, time -0.5 stays -0.5 and is shifted to 1.5.
    float t = std::fmod(s.time, len);
    return t < 0 ? t + len : t;
  }
  return std::clamp(s.time, 0.f, len);
}

struct Sampled {
  Quat rot{1, 0, 0, 0};
  Vec3 pos{0};
  bool hasPos = false;
};

// The slerp of the keys a and b of seg at f, the same arithmetic as glm::slerp with the
// parts that only depend on the keys taken from seg.
Quat slerpAlong(const Quat& x, const KeySegment& seg, float a) {
  const Quat& z = seg.to;
  if (seg.linear)
    return Quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a), glm::mix(x.z, z.z, a));
  return (std::sin((1.f - a) * seg.angle) * x + std::sin(a * seg.angle) * z) / seg.sinAngle;
}

// Prepares the slerp between two neighbouring keys. q and -q are the same rotation, so a negative
// dot product flips the second key to turn the short way: a dot of -0.8 becomes 0.8, and the angle
// about 0.64 rad instead of 2.5.
KeySegment segmentOf(const Quat& x, const Quat& y) {
  KeySegment seg;
  seg.to = y;
  float cosTheta = glm::dot(x, y);
  if (cosTheta < 0.f) {
    seg.to = -y;
    cosTheta = -cosTheta;
  }
  // Nearly equal keys have an angle whose sine is close to zero; slerpAlong() would divide by it,
  // so they are mixed linearly.
  seg.linear = cosTheta > 1.f - glm::epsilon<float>();
  if (!seg.linear) {
    seg.angle = std::acos(cosTheta);
    seg.sinAngle = std::sin(seg.angle);
  }
  return seg;
}

// The first key after t, as std::upper_bound finds it. Clips mostly step forward a little
// each frame, so the key found last time (or the next one) is tried before a search. The
// n - 1 spans of the channel's n >= 2 keys hold the keys' times.
size_t keyAfter(const std::vector<Keyframe>& k, const KeySpan* sp, float t, uint32_t& hint) {
  const size_t n = k.size();
  auto keyTime = [&](size_t j) { return j + 1 < n ? sp[j].t0 : sp[n - 2].t1; };
  // The result runs from 0 (before the first key) to n (at or past the last). With keys at 0, 1,
  // 2, hint 1 and t 1.5, h = 1 fails because 1.5 is not below 1, and h = 2 fits.
  for (size_t h = hint; h <= n && h <= size_t(hint) + 1; ++h) {
    if ((h == 0 || !(t < keyTime(h - 1))) && (h == n || t < keyTime(h))) {
      hint = uint32_t(h);
      return h;
    }
  }
  auto it = std::upper_bound(k.begin(), k.end(), t, [](float v, const Keyframe& kf) { return v < kf.time; });
  hint = uint32_t(it - k.begin());
  return hint;
}

// Marks a channel whose key times are out of order. The neighbour test could then settle on
// another key than the binary search, so sampleChannel() searches each time and leaves the mark in
// place.
constexpr uint32_t kNoHint = ~0u;

// sp: the channel's spans (one per key after the first).
Sampled sampleChannel(const Channel& ch, const KeySpan* sp, float t, uint32_t& hint) {
  Sampled out;
  const auto& k = ch.keys;
  size_t at;
  if (k.size() < 2 || hint == kNoHint) {
    at = size_t(std::upper_bound(k.begin(), k.end(), t, [](float v, const Keyframe& kf) { return v < kf.time; }) -
                k.begin());
  } else {
    at = keyAfter(k, sp, t, hint);
  }
  // Outside the keys the end key is held. A single key always returns here, so its missing spans
  // are not touched; a channel without keys must not get this far, and sample() skips it by its
  // slot of -1.
  if (at == 0 || at == k.size()) {
    const Keyframe& kf = at == 0 ? k.front() : k.back();
    out.rot = kf.rotation;
    out.pos = kf.position;
    out.hasPos = kf.hasPosition;
    return out;
  }
  const KeySpan& s = sp[at - 1];
  float span = s.t1 - s.t0;
  float f = span > 0 ? (t - s.t0) / span : 1.f;
  out.rot = glm::normalize(slerpAlong(s.from, s.seg, f));
  if (s.hasP0 && s.hasP1) {
    out.pos = s.p0 + (s.p1 - s.p0) * f;
    out.hasPos = true;
  } else if (s.hasP0 || s.hasP1) {
    out.pos = s.hasP0 ? s.p0 : s.p1;
    out.hasPos = true;
  }
  return out;
}

// Positive zero, as stopState writes it (not -0, which would read back differently).
bool plusZero(float x) { return x == 0 && !std::signbit(x); }

// Stopped, silent and rewound: play, fades, stepping and posing leave such a clip as it is.
bool atRest(const ClipState& s) {
  return !s.enabled && plusZero(s.weight) && plusZero(s.targetWeight) && plusZero(s.fadeRate) && plusZero(s.time) &&
         s.fresh;
}

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

// Adds a clip, or swaps the one stored under the same name while its time, weight and speed carry
// on. Bones are shared by name across clips: each channel gets the index of its bone in driven_,
// kept parallel to clip->channels, with -1 for a channel without keys.
void AnimationPlayer::addClip(std::shared_ptr<const Clip> clip) {
  if (!clip) return;
  std::vector<int> slots;
  for (const Channel& ch : clip->channels) {
    if (ch.keys.empty()) {
      slots.push_back(-1);
      continue;
    }
    auto it = std::find_if(driven_.begin(), driven_.end(), [&](const Driven& d) { return d.name == ch.bone; });
    if (it == driven_.end()) {
      driven_.push_back(Driven{ch.bone, false, nullptr});
      it = driven_.end() - 1;
      bonesValid_ = false;
    }
    it->hasPosition = it->hasPosition ||
                      std::any_of(ch.keys.begin(), ch.keys.end(), [](const Keyframe& k) { return k.hasPosition; });
    slots.push_back(int(it - driven_.begin()));
  }
  auto it = states_.try_emplace(clip->name).first;
  it->second.slots = std::move(slots);
  // An emptied table no longer matches the channel count, so sample() rebuilds the spans.
  // Otherwise a replacement with as many channels would be posed from the old keys.
  it->second.channelAt.clear();
  ClipState& s = it->second.state;
  s.clip = std::move(clip);
  if (s.time > s.clip->length && !s.clip->loop) s.time = s.clip->length;
  makeLive(it);
}

// Call after changing the state, since a clip at rest is refused. live_ stays sorted by name, so
// blending and events follow that order and not the order of starting; the live flag prevents a
// second entry.
void AnimationPlayer::makeLive(EntryIt it) {
  if (it->second.live || atRest(it->second.state)) return;
  it->second.live = true;
  auto at = std::lower_bound(live_.begin(), live_.end(), it,
                             [](const EntryIt& a, const EntryIt& b) { return a->first < b->first; });
  live_.insert(at, it);
}

void AnimationPlayer::dropResting() {
  live_.erase(std::remove_if(live_.begin(), live_.end(),
                             [](const EntryIt& e) {
                               if (!atRest(e->second.state)) return false;
                               e->second.live = false;
                               return true;
                             }),
              live_.end());
}

bool AnimationPlayer::hasClip(const std::string& name) const { return states_.count(name) > 0; }

std::vector<std::string> AnimationPlayer::clipNames() const {
  std::vector<std::string> out;
  for (auto& [n, e] : states_) out.push_back(n);
  return out;
}

// Writes exactly what atRest() tests for, so the next dropResting() takes the clip off live_.
// Speed survives.
void AnimationPlayer::stopState(ClipState& s) {
  s.enabled = false;
  s.weight = s.targetWeight = s.fadeRate = 0;
  s.time = 0;
  s.fresh = true;
}

bool AnimationPlayer::play(const std::string& name) {
  auto it = states_.find(name);
  if (it == states_.end()) {
    Log::warning("AnimationPlayer: no clip \"" + name + "\"");
    return false;
  }
  for (EntryIt e : live_)
    if (e != it) stopState(e->second.state);
  ClipState& s = it->second.state;
  s.time = 0;
  s.fresh = true;
  s.enabled = true;
  s.weight = s.targetWeight = 1;
  s.fadeRate = 0;
  makeLive(it);
  dropResting();
  current_ = name;
  return true;
}

bool AnimationPlayer::crossFade(const std::string& name, float t) {
  auto it = states_.find(name);
  if (it == states_.end()) {
    Log::warning("AnimationPlayer: no clip \"" + name + "\"");
    return false;
  }
  ClipState& target = it->second.state;
  if (!target.enabled && !target.clip->loop && target.time >= target.clip->length) {
    target.time = 0;  // a finished once clip plays again
    target.fresh = true;
  }
  if (!std::isfinite(t) || t <= 0) {
    for (EntryIt e : live_)
      if (e != it) stopState(e->second.state);
    target.enabled = true;
    target.weight = target.targetWeight = 1;
    target.fadeRate = 0;
  } else {
    for (EntryIt e : live_) {
      if (e == it) continue;
      ClipState& s = e->second.state;
      // From weight 0 the rate would be 0 and advance() would never finish the fade, so such a
      // clip is stopped now.
      if (s.weight <= 0) {
        if (s.enabled || s.weight < 0) stopState(s);
        continue;
      }
      // A finished once clip still holding its pose fades out from where it stands.
      s.targetWeight = 0;
      // Rates are in weight per second and start from the present weight, so both sides finish
      // after t: with t = 0.5, a clip at 0.6 falls by 1.2 a second while a target at 0.4 rises by
      // 1.2.
      s.fadeRate = s.weight / t;
    }
    target.enabled = true;
    target.targetWeight = 1;
    target.fadeRate = (1 - target.weight) / t;
    if (target.fadeRate <= 0) target.weight = 1;
  }
  makeLive(it);
  dropResting();
  current_ = name;
  return true;
}

void AnimationPlayer::stop() {
  for (EntryIt e : live_) stopState(e->second.state);
  dropResting();
}

bool AnimationPlayer::isPlaying(const std::string& name) const {
  auto it = states_.find(name);
  return it != states_.end() && it->second.state.enabled;
}

bool AnimationPlayer::isPlaying() const {
  for (EntryIt e : live_)
    if (e->second.state.enabled) return true;
  return false;
}

float AnimationPlayer::normalizedTime(const std::string& name) const {
  auto it = states_.find(name);
  return it == states_.end() ? 0.f : it->second.state.normalizedTime();
}

void AnimationPlayer::setNormalizedTime(const std::string& name, float t) {
  auto it = states_.find(name);
  if (it == states_.end() || !std::isfinite(t)) return;
  ClipState& s = it->second.state;
  // A loop's time is left unwrapped: 1.25 on a clip of length 2 stores 2.5, sampled at 0.5.
  // Neither weight nor enabled changes here.
  s.time = t * s.clip->length;
  if (!s.clip->loop) s.time = std::clamp(s.time, 0.f, s.clip->length);
  s.fresh = true;
  makeLive(it);
}

float AnimationPlayer::speed(const std::string& name) const {
  auto it = states_.find(name);
  return it == states_.end() ? 0.f : it->second.state.speed;
}

void AnimationPlayer::setSpeed(const std::string& name, float sp) {
  auto it = states_.find(name);
  if (it != states_.end() && std::isfinite(sp)) it->second.state.speed = sp;
}

float AnimationPlayer::weight(const std::string& name) const {
  auto it = states_.find(name);
  return it == states_.end() ? 0.f : it->second.state.weight;
}

const ClipState* AnimationPlayer::state(const std::string& name) const {
  auto it = states_.find(name);
  return it == states_.end() ? nullptr : &it->second.state;
}

void AnimationPlayer::bind(const std::string& eventName, std::function<void()> fn) {
  if (fn) handlers_[eventName].push_back(std::move(fn));
}

void AnimationPlayer::advance(float dt) {
  // A bad step counts as zero: time stands still, but sample() still runs and a fresh, audible
  // clip still fires events at its present time.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  struct Fired {
    float at;
    int order;
    const std::string* name;
  };
  std::vector<Fired> fired;
  int order = 0;
  // Keeps a clip alive while its events are collected (a handler may replace clips).
  std::vector<std::shared_ptr<const Clip>> keep;

  for (EntryIt e : live_) {
    ClipState& s = e->second.state;
    // Weights first: a clip that fades out during this step is silent for it.
    if (s.fadeRate > 0) {
      if (s.weight < s.targetWeight) s.weight = std::min(s.targetWeight, s.weight + s.fadeRate * dt);
      else s.weight = std::max(s.targetWeight, s.weight - s.fadeRate * dt);
      if (s.weight == s.targetWeight) s.fadeRate = 0;
      if (s.weight <= 0 && s.targetWeight <= 0) {
        stopState(s);
        continue;
      }
    }
    if (!s.enabled) continue;
    const Clip& c = *s.clip;
    float prev = s.time;
    float next = prev + dt * s.speed;
    bool ended = false;
    if (!c.loop) {
      if (next >= c.length && s.speed > 0) { next = c.length; ended = true; }
      if (next <= 0 && s.speed < 0) { next = 0; ended = true; }
    }
    bool audible = s.weight > 0 && s.targetWeight > 0;
    if (audible && !c.events.empty() && (next != prev || s.fresh)) {
      keep.push_back(s.clip);
      bool forward = next >= prev;
      float lo = forward ? prev : next, hi = forward ? next : prev;
      float len = c.length;
      long kmin = 0, kmax = 0;
      if (c.loop && len > 0) {
        // A huge step fires at most the last thousand passes.
        if ((hi - lo) / len > 1000) {
          if (forward) lo = hi - 1000 * len; else hi = lo + 1000 * len;
        }
        // Loop time keeps growing, so an event recurs at k * len plus its own time. With length 2
        // and a step from 3.5 to 4.5, k runs from 1 to 2, and an event at 0.25 fires for k = 2, at
        // 4.25.
        kmin = static_cast<long>(std::floor(lo / len));
        kmax = static_cast<long>(std::floor(hi / len));
      }
      std::vector<Fired> mine;
      for (long k = kmin; k <= kmax; ++k) {
        for (const ClipEvent& e : c.events) {
          float at = (c.loop && len > 0) ? float(k) * len + e.time : e.time;
          // The start of the step is left out and its end included, so an event hit exactly at the
          // end does not fire again next step. For a fresh clip no earlier step covered the start,
          // so it counts too.
          bool inside = forward ? ((at > lo || (s.fresh && at == lo)) && at <= hi)
                                : ((at < hi || (s.fresh && at == hi)) && at >= lo);
          // Backward times are negated so that the ascending sort gives playing order: 2.5 then
          // 1.5 sorts as -2.5, -1.5.
          if (inside) mine.push_back(Fired{forward ? at : -at, order++, &e.name});
        }
      }
      std::stable_sort(mine.begin(), mine.end(), [](const Fired& a, const Fired& b) { return a.at < b.at; });
      fired.insert(fired.end(), mine.begin(), mine.end());
    }
    s.time = next;
    s.fresh = false;
    if (ended) s.enabled = false;  // holds at its end with its weight
  }
  dropResting();

  sample();

  // Handlers run after the step so they may play, cross-fade or bind freely.
  for (const Fired& f : fired) {
    auto it = handlers_.find(*f.name);
    if (it == handlers_.end()) continue;
    // Copied because a handler may bind to this same event and make the vector reallocate under
    // the loop.
    auto fns = it->second;
    for (auto& fn : fns) fn();
  }
}

void AnimationPlayer::refreshBones() {
  if (!gameObject()) return;
  if (bonesValid_ && treeSeen_ == Transform::treeChanges()) return;
  treeSeen_ = Transform::treeChanges();
  // Signature of the tree below: node pointers and their depths.
  uint64_t sig = 0x12345;
  std::vector<std::pair<Transform*, int>> stack;
  for (auto* ch : transform().children()) stack.push_back({ch, 1});
  std::vector<Transform*> order;
  while (!stack.empty()) {
    auto [t, d] = stack.back();
    stack.pop_back();
    sig = mix(sig, reinterpret_cast<uintptr_t>(t));
    sig = mix(sig, static_cast<uint64_t>(d));
    order.push_back(t);
    const auto& ch = t->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back({*it, d + 1});
  }
  if (sig == treeSignature_ && bonesValid_) return;
  treeSignature_ = sig;
  bonesValid_ = true;
  std::map<std::string, Bone> fresh;
  for (Transform* t : order) {
    const std::string& nm = t->gameObject()->name;
    if (fresh.count(nm)) continue;  // the first in depth-first order wins
    Bone b;
    b.transform = t;
    auto old = bones_.find(nm);
    // A bone seen before keeps its old rest pose. Its local pose may have been overwritten by
    // sample() since, and reading it again would make an animated pose the rest pose.
    if (old != bones_.end() && old->second.transform == t) {
      b.restRot = old->second.restRot;
      b.restPos = old->second.restPos;
    } else {
      b.restRot = t->localRotation();
      b.restPos = t->localPosition();
    }
    fresh.emplace(nm, b);
  }
  bones_ = std::move(fresh);
  // The pointers aim into the bones_ just replaced, so every entry must be looked up again before
  // sample() uses it.
  for (Driven& d : driven_) {
    auto it = bones_.find(d.name);
    d.bone = it == bones_.end() ? nullptr : &it->second;
  }
}

Transform* AnimationPlayer::boneFor(const std::string& name) {
  refreshBones();
  auto it = bones_.find(name);
  return it == bones_.end() ? nullptr : it->second.transform;
}

void AnimationPlayer::sample() {
  if (!gameObject()) return;
  bool any = false;
  for (EntryIt e : live_)
    if (e->second.state.weight > 0) any = true;
  // With no weight anywhere the rig keeps its last pose; after stop() it does not return to rest.
  if (!any) return;
  refreshBones();

  acc_.assign(driven_.size(), Acc{});
  // Rotations blend as a running slerp, positions as a weighted sum divided by the total weight at
  // the end. After weight 0.6, one of 0.2 turns the rotation 0.2 / 0.8 = 0.25 of the way. With
  // three or more clips the rotation depends on their order, which live_ keeps fixed.
  auto blend = [](Acc& a, const Quat& q, const Vec3& p, float w) {
    if (w <= 0) return;
    if (a.w <= 0) {
      a.rot = q;
      a.pos = p * w;
    } else {
      a.rot = glm::slerp(a.rot, q, w / (a.w + w));
      a.pos += p * w;
    }
    a.w += w;
  };

  for (EntryIt e : live_) {
    const ClipState& s = e->second.state;
    if (s.weight <= 0) continue;
    const std::vector<int>& slots = e->second.slots;
    const std::vector<Channel>& channels = s.clip->channels;
    auto& spans = e->second.spans;
    auto& at = e->second.channelAt;
    // Built on first use and again after addClip(). The spans of all channels lie in one array,
    // and first is where a channel's begin: channels with 4, 0 and 3 keys start at 0, 3 and 3.
    if (at.size() != channels.size()) {
      spans.clear();
      at.assign(channels.size(), {});
      for (size_t i = 0; i < channels.size(); ++i) {
        const auto& k = channels[i].keys;
        at[i].first = uint32_t(spans.size());
        for (size_t j = 1; j < k.size(); ++j) {
          KeySpan& sp = spans.emplace_back();
          sp.t0 = k[j - 1].time;
          sp.t1 = k[j].time;
          sp.from = k[j - 1].rotation;
          sp.seg = segmentOf(k[j - 1].rotation, k[j].rotation);
          sp.p0 = k[j - 1].position;
          sp.p1 = k[j].position;
          sp.hasP0 = k[j - 1].hasPosition;
          sp.hasP1 = k[j].hasPosition;
        }
        // A hint only stands in for the search over keys in time order.
        for (size_t j = 1; j < k.size(); ++j)
          if (!(k[j - 1].time <= k[j].time)) at[i].hint = kNoHint;
      }
    }
    float lt = clipLocalTime(s);
    for (size_t i = 0; i < channels.size() && i < slots.size(); ++i) {
      int slot = slots[i];
      if (slot < 0 || !driven_[slot].bone) continue;
      Sampled v = sampleChannel(channels[i], spans.data() + at[i].first, lt, at[i].hint);
      // A channel without a position adds the rest position, so the later division by the full
      // weight stays a true mean.
      blend(acc_[slot], v.rot, v.hasPos ? v.pos : driven_[slot].bone->restPos, s.weight);
    }
  }
  // Every bone any clip drives takes part, so a faded-out clip's bones return to rest.
  poses_.clear();
  for (size_t i = 0; i < driven_.size(); ++i) {
    const Driven& d = driven_[i];
    if (!d.bone) continue;
    Acc& a = acc_[i];
    // Missing weight is filled with the rest pose: a clip at 0.25 leaves 0.75 to rest, and a bone
    // no clip touched becomes all rest. This also keeps a.w from being zero in the division below,
    // where a total above 1 is scaled down.
    if (a.w < 1) blend(a, d.bone->restRot, d.bone->restPos, 1 - a.w);
    Transform::LocalPose& p = poses_.emplace_back();
    p.t = d.bone->transform;
    p.rot = glm::normalize(a.rot);
    p.hasPos = d.hasPosition;
    if (d.hasPosition) p.pos = a.pos / a.w;
  }
  Transform::setLocalPoses(transform(), poses_);
}

}  // namespace eng
