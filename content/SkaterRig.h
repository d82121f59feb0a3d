// The skater's skeleton and the pose solver the clips are made with.
//
// A pose is written as a few intentions — where the hips are, how the back bends, where
// the board is, and where each foot and hand should go (on the board, near the body, or
// at a point of the model) — and solved into local bone rotations with two-bone IK, so
// feet stay on a board that tilts and a grabbing hand really reaches the board.
//
// Frames: model space has its origin on the ground under the board centre, y up, z the
// riding direction (the board's length). The body faces +x. Body space (hips and chest
// frames) has +z where the rider faces, +y up the back, -x the rider's left (model +z).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng {
struct Clip;
}

namespace content::rig {

using eng::angleAxis;
using eng::fromEuler;
using eng::kForward;
using eng::kRight;
using eng::kUp;
using eng::Mat4;
using eng::Quat;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

struct BoneDef {
  const char* name;
  const char* parent;  // "" = the model root
  Vec3 pos;            // rest local position, metres
};

// Parents before children.
const std::vector<BoneDef>& bones();
Quat restRotation(const std::string& bone);  // identity except "Hips" (turned to face +x)

// Lengths, metres.
inline constexpr float kUpperLeg = 0.44f, kLowerLeg = 0.44f;
inline constexpr float kUpperArm = 0.29f, kLowerArm = 0.27f;
inline constexpr float kBoardHeight = 0.095f;  // board pivot (deck centre) above the ground
inline constexpr float kDeckTop = 0.012f;      // deck top above the board pivot
inline constexpr float kAnkle = 0.075f;        // ankle above the sole
inline constexpr float kDeckHalfLength = 0.40f, kDeckHalfWidth = 0.105f;

enum class Space {
  Board,  // board-local point (follows flips and tilts)
  Level,  // board position with only the rider's yaw: a hover above the board
  Body,   // hips frame for feet, chest frame for hands
  Root,   // model space
};

struct Limb {
  Space space = Space::Board;
  Vec3 target{0};
  Vec3 pole{0};      // body-space bend direction (knee forward, elbow back); 0 = default
  Vec3 endEuler{0};  // foot: turn of the sole against its frame; hand: local wrist turn
};

enum LimbIndex { FootL = 0, FootR = 1, HandL = 2, HandR = 3 };

struct Pose {
  Vec3 hipsPos{0, 0.95f, 0};
  Quat hipsRot{1, 0, 0, 0};          // body-relative: applied on top of facing +x
  Vec3 spine{0}, chest{0}, head{0};  // local Euler degrees
  Vec3 boardPos{0, kBoardHeight, 0};
  Quat boardRot{1, 0, 0, 0};
  Limb limb[4];
  bool pullBoard = false;  // a grabbing hand that falls short draws the board to it (a little)
};

// The standing stance on the board (feet on the bolts, arms hanging loose).
Pose stance();

// Board-local spots.
Vec3 frontFootSpot();   // over the front truck
Vec3 backFootSpot();    // over the back truck
Vec3 tailFootSpot();    // on the kicktail
Vec3 noseFootSpot();    // on the nose
Vec3 toeEdge(float z);  // grab points on the deck edge at length z
Vec3 heelEdge(float z);
Vec3 noseTip();
Vec3 tailTip();

// Solved local transforms of every bone.
struct BoneTransform {
  Quat rot{1, 0, 0, 0};
  Vec3 pos{0};
};
using Solved = std::map<std::string, BoneTransform>;

// Blend of two poses with weight w of b; limbs are resolved against the blended frames.
struct Blend {
  const Pose* a = nullptr;
  const Pose* b = nullptr;
  float w = 0;
};

// Extra motion applied after blending: whole-figure rotation about a pivot and an extra
// board turn in board-local terms (flips, shove-its).
struct Extra {
  Quat whole{1, 0, 0, 0};
  Vec3 wholePivot{0, 0.75f, 0};
  Quat board{1, 0, 0, 0};
  Vec3 boardOffset{0};  // added to the board position (model space, before `whole`)
};

Solved solve(const Blend& blend, const Extra& extra = {});
inline Solved solve(const Pose& p, const Extra& extra = {}) { return solve(Blend{&p, &p, 0}, extra); }

// Model-space world transforms from solved local ones (for tests and checks).
struct WorldTransform {
  Vec3 pos{0};
  Quat rot{1, 0, 0, 0};
};
std::map<std::string, WorldTransform> forward(const Solved& s);

// A keyed pose at a time (seconds).
struct Key {
  float time = 0;
  Pose pose;
  enum class Ease { Smooth, Linear } ease = Ease::Smooth;
};

struct ClipDef {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<Key> keys;                // sorted by time
  std::function<Extra(float t)> extra;  // optional, t in seconds
  std::vector<std::pair<float, std::string>> events;
  float rate = 30;  // samples per second
};

// Samples the definition at `rate` per second (and at its end) into an engine clip.
std::shared_ptr<eng::Clip> bake(const ClipDef& def);

// Helpers for writing poses.
Quat euler(float x, float y, float z);
float smooth01(float t);

}  // namespace content::rig
