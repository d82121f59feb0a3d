/*
 * Turns sparsely keyed poses of a jointed rider and a board into sampled animation clips. Baking
 * finds the two keys around each sample time, eases between them and hands the pair to the solver
 * with any extra motion. The solver blends hips, back and board first, since limb targets are
 * placed relative to those frames, then bends legs and arms towards their targets with two-bone IK
 * and stores parent-relative rotations. A separate forward pass chains such local transforms back
 * into model space. The static bone table supplies joint offsets and parent order throughout.
 */
#include "content/SkaterRig.h"

#include <algorithm>
#include <cmath>

#include "engine/animation.h"

namespace content::rig {

namespace {

// A quarter turn about y takes the body's own +z front to model +x, and so the rider's left (-x)
// to model +z.
const Quat kFaceX = fromEuler(Vec3{0, 90, 0});

Vec3 lerpV(const Vec3& a, const Vec3& b, float w) { return a + (b - a) * w; }

// The end weights return the poses unchanged. In between, slerp takes the shorter arc, so two keys
// cannot express a full spin; Extra carries such turns.
Quat slerpQ(const Quat& a, const Quat& b, float w) {
  if (w <= 0) return a;
  if (w >= 1) return b;
  return glm::normalize(glm::slerp(a, b, w));
}

// The axes become matrix columns, so they must be unit length, mutually perpendicular and
// right-handed for the quaternion to be a pure rotation.
Quat fromAxes(const Vec3& x, const Vec3& y, const Vec3& z) {
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

// The pointer refers into the static table and stays valid. solve() dereferences it without a
// check, so the names used there must remain in bones().
const BoneDef* findBone(const std::string& name) {
  for (const BoneDef& b : bones())
    if (name == b.name) return &b;
  return nullptr;
}

// One limb's goal in model space. `end` is used for feet, while hands take `endEuler` as a turn
// relative to the forearm.
struct Resolved {
  Vec3 target{0};
  Quat end{1, 0, 0, 0};
  Vec3 pole{0};
  Vec3 endEuler{0};
};

// Blended model-space frames with the whole-figure turn already applied, shared by all limb goals
// of one solve.
struct Frames {
  Vec3 hipsPos, spinePos, chestPos, boardPos, pivot;
  Quat hipsRot, spineRot, chestRot, boardRot, whole;
};

Resolved resolve(const Limb& l, int index, const Frames& f) {
  bool leg = index == FootL || index == FootR;
  bool left = index == FootL || index == HandL;
  Vec3 framePos = leg ? f.hipsPos : f.chestPos;
  Quat frameRot = leg ? f.hipsRot : f.chestRot;
  Resolved r;
  switch (l.space) {
    case Space::Board: {
      // The deck is the same both ways round: on a board that has turned end for end
      // (a shove-it) the feet take the matching spots instead of crossing over.
      Vec3 t = l.target;
      Quat turn{1, 0, 0, 0};
      // Compares the board's heading with the figure's, so turning the whole rider does not
      // trigger the swap. Past a quarter turn, the front spot (-0.05, 0.19) in x and z becomes
      // (0.05, -0.19), which a half-turned board carries back under the front foot.
      if (leg && glm::dot(f.boardRot * kForward, f.whole * kForward) < 0) {
        t = Vec3{-t.x, t.y, -t.z};
        turn = angleAxis(180.f, kUp);
      }
      r.target = f.boardPos + f.boardRot * t;
      r.end = f.boardRot * turn * kFaceX * fromEuler(l.endEuler);
      break;
    }
    case Space::Level:
      // boardPos has already been turned about the pivot, so only the offset is rotated here;
      // board tilt and flips are left out.
      r.target = f.boardPos + f.whole * l.target;
      r.end = f.whole * kFaceX * fromEuler(l.endEuler);
      break;
    case Space::Body:
      r.target = framePos + frameRot * l.target;
      r.end = f.hipsRot * fromEuler(l.endEuler);
      break;
    case Space::Root:
      r.target = f.pivot + f.whole * (l.target - f.pivot);
      r.end = f.whole * kFaceX * fromEuler(l.endEuler);
      break;
  }
  Vec3 pole = l.pole;
  // A near-zero pole means "use the default": knees go forward and slightly outward, elbows back
  // and outward. The rider's left is -x, hence the signs.
  if (glm::length(pole) < 1e-4f) pole = leg ? Vec3{left ? -0.25f : 0.25f, 0.5f, 1} : Vec3{left ? -0.45f : 0.45f, 0, -1};
  r.pole = glm::normalize(frameRot * pole);
  r.endEuler = l.endEuler;
  return r;
}

struct TwoBone {
  Quat upper, lower;  // world rotations
};

// Bones point down their local -y; the bend goes towards the pole (legs) and the bone's
// +z faces the pole for legs and away from it for arms, which matches the rest pose.
TwoBone solveTwoBone(const Vec3& joint, const Quat& parentRot, float a, float b, const Vec3& target, const Vec3& poleIn,
                     bool zTowardsPole) {
  // The law of cosines gives the angle at the hip or shoulder. For a leg with both bones 0.44 and
  // a target 0.6 away, cosA is 0.36 / 0.528 = 0.68, so the thigh swings about 47 degrees off the
  // straight line towards the pole.
  Vec3 d = target - joint;
  float dist = glm::length(d);
  Vec3 dir = dist > 1e-5f ? d / dist : parentRot * Vec3{0, -1, 0};
  float reach = (a + b) * 0.999f;
  // Keeps the limb from locking straight or folding flat, and keeps the divisor below above zero.
  // A leg works between about 0.106 and 0.879 m; a target outside that range is missed along the
  // same direction.
  dist = std::clamp(dist, std::fabs(a - b) + 0.12f * (a + b), reach);
  float cosA = std::clamp((a * a + dist * dist - b * b) / (2 * a * dist), -1.f, 1.f);
  float sinA = std::sqrt(std::max(0.f, 1 - cosA * cosA));
  Vec3 perp = poleIn - dir * glm::dot(poleIn, dir);
  // A pole parallel to the limb gives no bend direction, so the body's front or back stands in,
  // then its side axis; normalizing a zero vector would spread NaNs into the clip.
  if (glm::length(perp) < 1e-4f) {
    Vec3 alt = parentRot * Vec3{0, 0, zTowardsPole ? 1.f : -1.f};
    perp = alt - dir * glm::dot(alt, dir);
    if (glm::length(perp) < 1e-4f) perp = parentRot * Vec3{1, 0, 0};
  }
  perp = glm::normalize(perp);
  Vec3 knee = joint + a * (dir * cosA + perp * sinA);
  Vec3 end = joint + dir * dist;

  auto orient = [&](const Vec3& from, const Vec3& to) {
    Vec3 y = glm::normalize(from - to);  // local +y points back up the bone
    Vec3 zWant = zTowardsPole ? perp : -perp;
    Vec3 z = zWant - y * glm::dot(zWant, y);
    // When the bone runs along the wanted z, model +z with its part along the bone removed is used
    // instead.
    if (glm::length(z) < 1e-4f) z = Vec3{0, 0, 1} - y * y.z;
    z = glm::normalize(z);
    Vec3 x = glm::cross(y, z);
    return fromAxes(x, y, z);
  };
  return TwoBone{orient(joint, knee), orient(knee, end)};
}

}  // namespace

// forward() reads a parent's result while walking this list, so the order matters. The limb
// offsets use the same length constants as the IK; changing one without the other would pull feet
// and hands off their targets.
const std::vector<BoneDef>& bones() {
  static const std::vector<BoneDef> kBones = {
      {"Board", "", {0, kBoardHeight, 0}},
      {"Hips", "", {0, 0.95f, 0}},
      {"Spine", "Hips", {0, 0.11f, 0}},
      {"Chest", "Spine", {0, 0.21f, 0}},
      {"Head", "Chest", {0, 0.26f, 0}},
      {"UpperArm.L", "Chest", {-0.19f, 0.21f, 0}},
      {"LowerArm.L", "UpperArm.L", {0, -kUpperArm, 0}},
      {"Hand.L", "LowerArm.L", {0, -kLowerArm, 0}},
      {"UpperArm.R", "Chest", {0.19f, 0.21f, 0}},
      {"LowerArm.R", "UpperArm.R", {0, -kUpperArm, 0}},
      {"Hand.R", "LowerArm.R", {0, -kLowerArm, 0}},
      {"UpperLeg.L", "Hips", {-0.1f, -0.06f, 0}},
      {"LowerLeg.L", "UpperLeg.L", {0, -kUpperLeg, 0}},
      {"Foot.L", "LowerLeg.L", {0, -kLowerLeg, 0}},
      {"UpperLeg.R", "Hips", {0.1f, -0.06f, 0}},
      {"LowerLeg.R", "UpperLeg.R", {0, -kUpperLeg, 0}},
      {"Foot.R", "LowerLeg.R", {0, -kLowerLeg, 0}},
  };
  return kBones;
}

Quat restRotation(const std::string& bone) { return bone == "Hips" ? kFaceX : Quat{1, 0, 0, 0}; }

// Foot spots are ankle positions, not soles: 0.012 + 0.075 puts the ankle 0.087 above the board
// pivot.
Vec3 frontFootSpot() { return {-0.05f, kDeckTop + kAnkle, 0.19f}; }
Vec3 backFootSpot() { return {-0.05f, kDeckTop + kAnkle, -0.2f}; }
Vec3 tailFootSpot() { return {-0.04f, kDeckTop + kAnkle + 0.01f, -0.33f}; }
Vec3 noseFootSpot() { return {-0.04f, kDeckTop + kAnkle + 0.01f, 0.32f}; }
// The toe side is +x because the rider faces that way; the point lies 2 cm outside the deck edge.
Vec3 toeEdge(float z) { return {kDeckHalfWidth + 0.02f, 0, z}; }
Vec3 heelEdge(float z) { return {-kDeckHalfWidth - 0.02f, 0, z}; }
Vec3 noseTip() { return {0, 0.01f, kDeckHalfLength + 0.02f}; }
Vec3 tailTip() { return {0, 0.01f, -kDeckHalfLength - 0.02f}; }

Quat euler(float x, float y, float z) { return fromEuler(Vec3{x, y, z}); }

// The slope is zero at both ends, so motion eases out of and into keys; for example 0.25 gives
// 0.156.
float smooth01(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

// The yaws add up along the spine: -8, -6, -8 and -55 make -77, which brings the head from facing
// +x to roughly 13 degrees off the riding direction.
Pose stance() {
  Pose p;
  p.hipsPos = {0, 0.93f, 0};
  p.hipsRot = euler(6, -8, 0);
  p.spine = {6, -6, 0};
  p.chest = {4, -8, 0};
  p.head = {-6, -55, 0};
  p.limb[FootL] = {Space::Board, frontFootSpot(), {}, {0, -12, 0}};
  p.limb[FootR] = {Space::Board, backFootSpot(), {}, {0, 6, 0}};
  p.limb[HandL] = {Space::Body, {-0.32f, -0.3f, 0.06f}, {}, {0, 0, 0}};
  p.limb[HandR] = {Space::Body, {0.31f, -0.32f, 0.02f}, {}, {0, 0, 0}};
  return p;
}

// Requires a non-null `a`; a null `b` means a single pose. The order is fixed: frames, then the
// board pull, then limbs, because feet and hands must aim at the board's final position.
Solved solve(const Blend& bl, const Extra& e) {
  const Pose& a = *bl.a;
  const Pose& b = bl.b ? *bl.b : a;
  float w = std::clamp(bl.w, 0.f, 1.f);

  Frames f;
  f.whole = e.whole;
  f.pivot = e.wholePivot;
  Vec3 hipsPos = lerpV(a.hipsPos, b.hipsPos, w);
  Quat hipsBody = slerpQ(a.hipsRot, b.hipsRot, w);
  Vec3 spine = lerpV(a.spine, b.spine, w), chest = lerpV(a.chest, b.chest, w), head = lerpV(a.head, b.head, w);
  Vec3 boardPos = lerpV(a.boardPos, b.boardPos, w) + e.boardOffset;
  // Multiplying on the right makes the extra turn act about the board's own axes, after the
  // blended tilt.
  Quat boardRot = slerpQ(a.boardRot, b.boardRot, w) * e.board;

  // Hips and board turn about the same pivot, so their relative placement survives a whole-figure
  // rotation.
  f.hipsPos = f.pivot + f.whole * (hipsPos - f.pivot);
  f.hipsRot = glm::normalize(f.whole * kFaceX * hipsBody);
  f.boardPos = f.pivot + f.whole * (boardPos - f.pivot);
  f.boardRot = glm::normalize(f.whole * boardRot);
  Quat spineLocal = fromEuler(spine), chestLocal = fromEuler(chest);
  f.spineRot = f.hipsRot * spineLocal;
  f.spinePos = f.hipsPos + f.hipsRot * findBone("Spine")->pos;
  f.chestRot = f.spineRot * chestLocal;
  f.chestPos = f.spinePos + f.spineRot * findBone("Chest")->pos;

  Solved out;
  // Board and hips positions are in the model root's frame.
  out["Board"] = {f.boardRot, f.boardPos};
  out["Hips"] = {f.hipsRot, f.hipsPos};
  out["Spine"] = {spineLocal, findBone("Spine")->pos};
  out["Chest"] = {chestLocal, findBone("Chest")->pos};
  out["Head"] = {fromEuler(head), findBone("Head")->pos};

  // A hand that holds the board and cannot reach it pulls the board up to it.
  Vec3 shift{0};
  for (int i = HandL; i <= HandR; ++i) {
    // The pull fades with the weight of the pose that asks for it. Reach is 0.97 * 0.56 = 0.543 m,
    // so a hand 0.6 m away at half weight moves the board about 0.028 m.
    float g = (a.limb[i].space == Space::Board && a.pullBoard ? 1 - w : 0.f) +
              (b.limb[i].space == Space::Board && b.pullBoard ? w : 0.f);
    if (g <= 0) continue;
    Vec3 target = lerpV(resolve(a.limb[i], i, f).target, resolve(b.limb[i], i, f).target, w);
    Vec3 shoulder = f.chestPos + f.chestRot * findBone(i == HandL ? "UpperArm.L" : "UpperArm.R")->pos;
    float d = glm::length(target - shoulder);
    float reach = 0.97f * (kUpperArm + kLowerArm);
    if (d > reach) shift += (shoulder - target) / d * (d - reach) * g;
  }
  // Pulls from both hands add up, so the cap applies to their sum.
  if (glm::length(shift) > 0.12f) shift *= 0.12f / glm::length(shift);
  if (glm::length(shift) > 0) {
    f.boardPos += shift;
    out["Board"].pos = f.boardPos;
  }

  static const char* kUpper[4] = {"UpperLeg.L", "UpperLeg.R", "UpperArm.L", "UpperArm.R"};
  static const char* kLower[4] = {"LowerLeg.L", "LowerLeg.R", "LowerArm.L", "LowerArm.R"};
  static const char* kEnd[4] = {"Foot.L", "Foot.R", "Hand.L", "Hand.R"};
  for (int i = 0; i < 4; ++i) {
    bool leg = i < 2;
    // Both goals use the same blended frames, so a foot with the same board spot in both poses
    // stays on that spot throughout the blend.
    Resolved ra = resolve(a.limb[i], i, f);
    Resolved rb = resolve(b.limb[i], i, f);
    Vec3 target = lerpV(ra.target, rb.target, w);
    // Opposite poles cancel at half weight; the tiny upward nudge keeps normalize away from a zero
    // vector.
    Vec3 pole = glm::normalize(lerpV(ra.pole, rb.pole, w) + Vec3{0, 1e-6f, 0});
    Quat parentRot = leg ? f.hipsRot : f.chestRot;
    Vec3 parentPos = leg ? f.hipsPos : f.chestPos;
    const BoneDef* up = findBone(kUpper[i]);
    const BoneDef* lo = findBone(kLower[i]);
    const BoneDef* en = findBone(kEnd[i]);
    Vec3 joint = parentPos + parentRot * up->pos;
    float la = leg ? kUpperLeg : kUpperArm, lb = leg ? kLowerLeg : kLowerArm;
    TwoBone tb = solveTwoBone(joint, parentRot, la, lb, target, pole, leg);
    out[kUpper[i]] = {glm::normalize(glm::inverse(parentRot) * tb.upper), up->pos};
    out[kLower[i]] = {glm::normalize(glm::inverse(tb.upper) * tb.lower), lo->pos};
    // A foot's turn is set in model space and converted through the shin, so the sole keeps its
    // angle to the board however the knee bends. A hand simply follows its forearm.
    if (leg) {
      Quat end = slerpQ(ra.end, rb.end, w);
      out[kEnd[i]] = {glm::normalize(glm::inverse(tb.lower) * end), en->pos};
    } else {
      out[kEnd[i]] = {fromEuler(lerpV(ra.endEuler, rb.endEuler, w)), en->pos};
    }
  }
  return out;
}

std::map<std::string, WorldTransform> forward(const Solved& s) {
  std::map<std::string, WorldTransform> out;
  for (const BoneDef& b : bones()) {
    auto it = s.find(b.name);
    // Bones absent from the input fall back to their rest transform, so a partial map works.
    BoneTransform local = it != s.end() ? it->second : BoneTransform{restRotation(b.name), b.pos};
    WorldTransform parent;
    if (*b.parent) parent = out[b.parent];
    WorldTransform w;
    w.pos = parent.pos + parent.rot * local.pos;
    w.rot = glm::normalize(parent.rot * local.rot);
    out[b.name] = w;
  }
  return out;
}

std::shared_ptr<eng::Clip> bake(const ClipDef& def) {
  auto clip = std::make_shared<eng::Clip>();
  clip->name = def.name;
  clip->length = def.length;
  clip->loop = def.loop;
  for (auto& [t, n] : def.events) clip->events.push_back(eng::ClipEvent{t, n});
  std::sort(clip->events.begin(), clip->events.end(),
            [](const eng::ClipEvent& x, const eng::ClipEvent& y) { return x.time < y.time; });

  std::vector<Key> keys = def.keys;
  if (keys.empty()) keys.push_back(Key{0, stance()});
  // Stability matters for keys sharing a time: the first ends the incoming motion and the last
  // starts the outgoing one, which makes a cut.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
  // A loop closes on its first pose.
  if (def.loop && keys.back().time < def.length - 1e-4f) keys.push_back(Key{def.length, keys.front().pose});

  std::map<std::string, eng::Channel> channels;
  for (const BoneDef& b : bones()) channels[b.name].bone = b.name;

  // A clip that holds its last pose needs no samples past it (the extra motion aside).
  float sampled = def.length;
  // With length 1, a last key at 0.5 and rate 30, this gives 16 samples up to 0.5 and one more at
  // 1. The small minimum keeps sample times distinct when the last key is at 0.
  if (!def.loop && !def.extra && keys.back().time < def.length) sampled = std::max(keys.back().time, 1e-3f);
  // Rounding up keeps the spacing at or below 1 / rate.
  int steps = std::max(2, int(std::ceil(sampled * def.rate)));
  std::vector<float> times;
  for (int i = 0; i <= steps; ++i) times.push_back(sampled * float(i) / float(steps));
  if (sampled < def.length) times.push_back(def.length);
  for (float t : times) {
    Blend bl;
    if (t <= keys.front().time) {
      bl = {&keys.front().pose, &keys.front().pose, 0};
    } else if (t >= keys.back().time) {
      bl = {&keys.back().pose, &keys.back().pose, 0};
    } else {
      // Stops with keys[k].time < t <= keys[k + 1].time; the branches above guarantee that such a
      // pair exists.
      size_t k = 0;
      while (k + 1 < keys.size() && keys[k + 1].time < t) ++k;
      const Key& ka = keys[k];
      const Key& kb = keys[k + 1];
      float span = kb.time - ka.time;
      float u = span > 0 ? (t - ka.time) / span : 1.f;
      // The ease belongs to the key being approached, not the one being left.
      bl = {&ka.pose, &kb.pose, kb.ease == Key::Ease::Smooth ? smooth01(u) : u};
    }
    Extra ex = def.extra ? def.extra(t) : Extra{};
    Solved s = solve(bl, ex);
    for (auto& [bone, tr] : s) {
      eng::Keyframe kf;
      kf.time = t;
      kf.rotation = tr.rot;
      kf.position = tr.pos;
      // The other bones keep their constant rest offsets, so rotation alone describes them.
      kf.hasPosition = bone == "Hips" || bone == "Board";
      channels[bone].keys.push_back(kf);
    }
  }
  for (auto& [n, ch] : channels) clip->channels.push_back(std::move(ch));
  return clip;
}

}  // namespace content::rig
