// The clip library: riding states, running, lying, grinds and every air trick, each made
// from a handful of poses of content/SkaterRig.h and baked into engine clips.
#include "content/SkaterClips.h"

#include <cmath>
#include <map>
#include <mutex>

#include "content/SkaterRig.h"
#include "engine/animation.h"
#include "engine/resources.h"

namespace content {

using namespace rig;

namespace {

// Builds the skater's animation clips in code and hands them out by name. The add functions copy a
// base pose, change a few fields and put the copies on a timeline as ClipDef keys. Air tricks are
// first described by an AirSpec, which buildAir turns into a jump timeline plus a computed turn of
// board and body. library() runs all this on first use and keeps the baked clips for the rest of
// the program; the lookup functions at the end read that store. L and R index AirSpec's
// two-element arrays and are added to HandL and FootL, so they must stay 0 and 1.
enum Hand { L = 0, R = 1 };

// ----- poses shared by several clips -------------------------------------------------

Pose idlePose(float hipsY, float lean, float armsOut) {
  // Starts from stance() and overwrites only hips, spine and hand targets, so the feet, the board
  // and the space of each hand stay as stance() set them. A larger lean also pushes the hands
  // forward: lean 16 adds 0.064 m in z.
  Pose p = stance();
  p.hipsPos.y = hipsY;
  p.hipsRot = euler(6 + lean, -8, 0);
  p.spine = {6 + lean * 0.5f, -6, 0};
  p.limb[HandL].target = {-0.32f - armsOut, -0.3f + armsOut * 0.5f, 0.06f + lean * 0.004f};
  p.limb[HandR].target = {0.31f + armsOut, -0.32f + armsOut * 0.5f, 0.02f + lean * 0.004f};
  return p;
}

// The two variants differ in which foot sits at the end of the board that gets popped. The hips
// follow that foot, 0.08 m toward the nose or 0.05 m toward the tail.
Pose crouchPose(bool nollie) {
  Pose p = idlePose(0.74f, 18, 0.05f);
  p.chest = {14, -8, 0};
  p.head = {-18, -55, 0};
  p.limb[HandL] = {Space::Body, {-0.26f, -0.34f, 0.3f}, {}, {}};
  p.limb[HandR] = {Space::Body, {0.26f, -0.38f, 0.22f}, {}, {}};
  if (nollie) {
    p.limb[FootL].target = noseFootSpot();
    p.limb[FootR].target = {-0.05f, kDeckTop + kAnkle, -0.05f};
    p.hipsPos.z = 0.08f;
  } else {
    p.limb[FootR].target = tailFootSpot() + Vec3{0, 0, 0.04f};
    p.hipsPos.z = -0.05f;
  }
  return p;
}

// Standing on the ground facing the riding direction, the board under the right arm.
Pose onFootPose() {
  // The figure is yawed by -90 because the riding stance is sideways to the direction of travel;
  // both feet get the same yaw so that they point where the body faces.
  Pose p;
  p.hipsPos = {0, 0.97f, 0};
  p.hipsRot = euler(4, -90, 0);
  p.spine = {3, 0, 0};
  p.chest = {2, 0, 0};
  p.head = {-4, 0, 0};
  p.limb[FootL] = {Space::Root, {-0.11f, kAnkle, 0.03f}, {}, {0, -90, 0}};
  p.limb[FootR] = {Space::Root, {0.11f, kAnkle, -0.02f}, {}, {0, -90, 0}};
  p.limb[HandL] = {Space::Body, {-0.3f, -0.33f, 0.05f}, {}, {}};
  // The board hangs at the right side, deck upright, and the right hand holds its top edge.
  p.boardPos = {0.32f, 0.74f, 0.02f};
  // The roll of 90 brings the board's x axis upright, so the hand's x of kDeckHalfWidth + 0.03
  // lies 3 cm beyond the upper edge. As the hand is given in board space it follows the board, and
  // the running clips can bob boardPos without touching the hand.
  p.boardRot = euler(0, 0, 90);
  p.limb[HandR] = {Space::Board, {kDeckHalfWidth + 0.03f, 0, 0}, {}, {}};
  return p;
}

// The right-hand quaternion acts first: the body is tipped by -90 onto its back, then yawed to lie
// along the board. Swapping the factors would tip it about another axis. The hips rest 0.11 m
// above the deck surface.
Pose lyingPose() {
  Pose p;
  // Back on the deck, head over the tail, face up, legs past the nose.
  p.hipsRot = glm::inverse(euler(0, 90, 0)) * euler(-90, 0, 0);
  p.hipsPos = {0, kBoardHeight + kDeckTop + 0.11f, 0.12f};
  p.spine = {-4, 0, 0};
  p.chest = {-4, 0, 0};
  p.head = {18, 0, 0};
  p.limb[FootL] = {Space::Root, {-0.1f, 0.22f, 0.95f}, {0, 1, 0.3f}, {-70, -90, 0}};
  p.limb[FootR] = {Space::Root, {0.1f, 0.22f, 0.95f}, {0, 1, 0.3f}, {-70, -90, 0}};
  p.limb[HandL] = {Space::Body, {-0.26f, -0.34f, 0.12f}, {}, {}};
  p.limb[HandR] = {Space::Body, {0.26f, -0.34f, 0.12f}, {}, {}};
  return p;
}

// Hands and feet are in root space, so they stay planted on the ground wherever the board goes.
// The board is left at the Pose defaults; FallOver, the one user, places it itself.
Pose sittingPose() {
  Pose p;
  p.hipsRot = euler(-35, -6, 0);
  p.hipsPos = {-0.12f, 0.24f, 0};
  p.spine = {12, 0, 0};
  p.chest = {10, -6, 0};
  p.head = {-5, -30, 0};
  p.limb[FootL] = {Space::Root, {0.32f, kAnkle, 0.17f}, {}, {-20, -10, 0}};
  p.limb[FootR] = {Space::Root, {0.3f, kAnkle, -0.17f}, {}, {-20, 10, 0}};
  p.limb[HandL] = {Space::Root, {-0.36f, 0.05f, 0.25f}, {}, {}};
  p.limb[HandR] = {Space::Root, {-0.36f, 0.05f, -0.25f}, {}, {}};
  return p;
}

// Eases smoothly in and out of poses. The run cycle builds its keys by hand because it needs
// linear easing.
Key key(float t, const Pose& p) { return Key{t, p, Key::Ease::Smooth}; }

// The loops made here have no key at their full length; the way back from the last key to the
// first is left to the loop flag. IdleHigh, for instance, has keys at 0 and 0.6 of 1.2 seconds.
ClipDef loopOf(const std::string& name, float length, std::vector<Key> keys) {
  ClipDef d;
  d.name = name;
  d.length = length;
  d.loop = true;
  d.keys = std::move(keys);
  return d;
}

// Reuses loopOf and clears the flag. These clips need their own end pose as the last key, since
// nothing leads them back to the first.
ClipDef onceOf(const std::string& name, float length, std::vector<Key> keys) {
  ClipDef d = loopOf(name, length, std::move(keys));
  d.loop = false;
  return d;
}

// A pose that breathes: the same pose with the chest and arms moved a little.
Pose breathe(Pose p, float amount) {
  // The pose came in by value, so the caller's copy stays as the other key of the loop. The hand
  // offsets are added in whatever space each hand target already uses, and amount scales them: 1
  // lifts the hips 1.2 cm, 0.5 half of that.
  p.chest.x -= 3 * amount;
  p.hipsPos.y += 0.012f * amount;
  p.limb[HandL].target.y += 0.015f * amount;
  p.limb[HandR].target.y += 0.015f * amount;
  return p;
}

// ----- riding states -------------------------------------------------------------------

void addRiding(std::vector<ClipDef>& out) {
  // Makes a two-key loop from a pose and its breathing copy. Across the three heights the lean and
  // the arm spread grow as the hips sink, from 0.95 m upright to 0.8 m with lean 16.
  auto idle = [&](const char* name, float y, float lean, float arms) {
    Pose a = idlePose(y, lean, arms);
    out.push_back(loopOf(name, 1.2f, {key(0, a), key(0.6f, breathe(a, 1))}));
  };
  idle("IdleHigh", 0.95f, 0, 0);
  idle("IdleMiddle", 0.88f, 8, 0.05f);
  idle("IdleLow", 0.8f, 16, 0.12f);

  {  // Push: front foot turns forward, the back foot plants beside the board and kicks.
    Pose s = idlePose(0.93f, 2, 0);
    Pose lift = s;
    lift.hipsRot = euler(10, -60, 0);
    lift.chest = {6, -15, 0};
    lift.head = {-6, -20, 0};
    lift.limb[FootL].endEuler = {0, -80, 0};
    lift.limb[FootR] = {Space::Root, {0.14f, 0.3f, 0.02f}, {}, {0, -90, 0}};
    lift.limb[HandL].target = {-0.28f, -0.3f, 0.2f};
    lift.limb[HandR].target = {0.3f, -0.3f, -0.15f};
    // Every later step copies an earlier one and changes what moves, so an edit to lift also
    // reaches plant, kick and back.
    Pose plant = lift;
    plant.hipsPos = {0.04f, 0.84f, 0};
    plant.limb[FootR] = {Space::Root, {0.2f, kAnkle, 0.16f}, {}, {0, -90, 0}};
    Pose kick = plant;
    kick.hipsPos = {0.04f, 0.87f, 0.02f};
    // The foot is in root space and sweeps from z 0.16 to -0.42, that is 0.58 m backwards in the
    // 0.22 s between the two keys. The arms swing the other way round from lift to balance it.
    kick.limb[FootR] = {Space::Root, {0.2f, kAnkle + 0.02f, -0.42f}, {}, {20, -90, 0}};
    kick.limb[HandL].target = {-0.3f, -0.3f, -0.1f};
    kick.limb[HandR].target = {0.3f, -0.28f, 0.22f};
    Pose back = lift;
    back.limb[FootR] = {Space::Root, {0.08f, 0.28f, -0.25f}, {}, {0, -40, 0}};
    ClipDef d =
        onceOf("Push", 0.9f,
               {key(0, s), key(0.18f, lift), key(0.36f, plant), key(0.58f, kick), key(0.75f, back), key(0.9f, s)});
    // Fires between plant (0.36) and kick (0.58), while the foot is pressing backwards near the
    // ground. Moving those keys means moving this time with them.
    d.events = {{0.42f, kEventPushKick}};
    out.push_back(d);
  }

  // The rider faces +x, so a right turn leans forward over the toes with positive hip angles, and
  // a left turn leans back over the heels with smaller negative ones. The board rolls with the
  // opposite sign: -7 for a right turn, -11 for a low one, and the mirrored values to the left.
  auto turn = [&](const char* name, bool right, bool low) {
    Pose p = idlePose(low ? 0.8f : 0.9f, right ? 14.f : -8.f, 0.1f);
    p.hipsPos.x = right ? 0.05f : -0.05f;
    p.hipsRot = euler(right ? (low ? 24.f : 16.f) : (low ? -14.f : -9.f), right ? -18.f : 4.f, 0);
    p.boardRot = euler(0, 0, right ? (low ? -11.f : -7.f) : (low ? 11.f : 7.f));
    p.head = {-6, right ? -35.f : -65.f, 0};
    p.limb[HandL].target = {-0.42f, -0.22f, right ? 0.2f : -0.05f};
    p.limb[HandR].target = {0.42f, -0.22f, right ? 0.15f : -0.1f};
    out.push_back(loopOf(name, 1.0f, {key(0, p), key(0.5f, breathe(p, 0.6f))}));
  };
  turn("TurnRight", true, false);
  turn("TurnLowRight", true, true);
  turn("TurnLeft", false, false);
  turn("TurnLowLeft", false, true);

  {  // Air without a jump: knees up, arms wide, a slow windmill.
    Pose p = idlePose(0.9f, 6, 0);
    // Lifting the board while the hips stay at 0.9 m is what bends the knees. The second key lifts
    // it 4 cm more and moves the hands in opposite directions for the windmill.
    p.boardPos.y = kBoardHeight + 0.16f;
    p.limb[HandL] = {Space::Body, {-0.52f, -0.02f, 0.1f}, {}, {}};
    p.limb[HandR] = {Space::Body, {0.52f, -0.06f, -0.05f}, {}, {}};
    Pose q = p;
    q.limb[HandL].target = {-0.5f, 0.08f, -0.12f};
    q.limb[HandR].target = {0.5f, -0.12f, 0.15f};
    q.boardPos.y = kBoardHeight + 0.2f;
    out.push_back(loopOf("Air", 1.0f, {key(0, p), key(0.5f, q)}));
  }

  {  // Tail drag: nose up, weight over the tail.
    Pose p = idlePose(0.86f, 0, 0.08f);
    p.hipsPos.z = -0.12f;
    p.hipsRot = euler(-4, -15, -10);
    // Negative pitch raises the nose and sinks the tail, so the board is also lifted 7 cm. The
    // second key adds a slight shake, with board and hips moving against each other.
    p.boardRot = euler(-11, 0, 0);
    p.boardPos.y = kBoardHeight + 0.07f;
    p.limb[FootR].target = tailFootSpot();
    Pose q = p;
    q.boardPos.y += 0.01f;
    q.hipsPos.y -= 0.015f;
    out.push_back(loopOf("BrakeTail", 0.6f, {key(0, p), key(0.3f, q)}));
  }
  {  // Power slide: board turned across, rider low and leaning back.
    Pose p = idlePose(0.8f, 0, 0.15f);
    p.boardRot = euler(0, 72, -6);
    p.hipsRot = euler(-14, -35, 0);
    p.chest = {6, -20, 0};
    p.head = {-4, -30, 0};
    // The slide wavers by 4 degrees of yaw and 2 of roll, so the held brake does not look frozen.
    Pose q = p;
    q.boardRot = euler(0, 76, -8);
    q.hipsPos.y -= 0.02f;
    out.push_back(loopOf("BrakeSlide", 0.6f, {key(0, p), key(0.3f, q)}));
  }

  {
    Pose c = crouchPose(false);
    out.push_back(loopOf("Crouch", 1.0f, {key(0, c), key(0.5f, breathe(c, 0.5f))}));
    Pose n = crouchPose(true);
    out.push_back(loopOf("CrouchNollie", 1.0f, {key(0, n), key(0.5f, breathe(n, 0.5f))}));
  }

  {  // Landings: absorb, then stand up; the end lets the rider go on.
    Pose deep = idlePose(0.7f, 20, 0.15f);
    deep.chest = {14, -8, 0};
    deep.limb[HandL].target = {-0.4f, -0.22f, 0.25f};
    deep.limb[HandR].target = {0.4f, -0.25f, 0.2f};
    Pose mid = idlePose(0.84f, 10, 0.08f);
    Pose up = idlePose(0.9f, 6, 0.03f);
    ClipDef r = onceOf("Rand", 0.5f, {key(0, deep), key(0.25f, mid), key(0.5f, up)});
    // The end event sits exactly at the clip's length. Whoever changes the length or the last key
    // must move the event too; the same goes for the other clips with an end event.
    r.events = {{0.f, kEventImpact}, {0.5f, kEventRandingEnd}};
    out.push_back(r);
    // The short landing skips the deep pose and starts from hips at 0.8 m, but ends in the same up
    // pose as Rand, so both hand over to riding alike.
    Pose soft = idlePose(0.8f, 12, 0.08f);
    ClipDef s = onceOf("RandShort", 0.3f, {key(0, soft), key(0.3f, up)});
    s.events = {{0.f, kEventImpact}, {0.3f, kEventRandingEnd}};
    out.push_back(s);
  }

  {  // Fall: the board shoots away, the rider sits down hard, gets up and steps back on.
    Pose s = idlePose(0.9f, 4, 0);
    Pose slip = s;
    slip.hipsPos = {-0.1f, 0.78f, -0.05f};
    slip.hipsRot = euler(-28, -10, 0);
    slip.boardPos = {0.05f, kBoardHeight + 0.1f, 0.5f};
    slip.boardRot = euler(-25, 10, 20);
    slip.limb[FootL] = {Space::Root, {0.25f, 0.35f, 0.2f}, {}, {-30, -10, 0}};
    slip.limb[FootR] = {Space::Root, {0.2f, 0.25f, -0.15f}, {}, {-30, 10, 0}};
    slip.limb[HandL] = {Space::Body, {-0.5f, 0.1f, 0.1f}, {}, {}};
    slip.limb[HandR] = {Space::Body, {0.5f, 0.15f, 0.05f}, {}, {}};
    // Used for two keys, 0.45 and 0.62, which keeps the rider on the ground for 0.17 s before
    // getting up.
    Pose sit = sittingPose();
    sit.boardPos = {0.15f, kBoardHeight - 0.03f, 1.1f};
    sit.boardRot = euler(0, 25, 175);
    // Copied from s, not from sit, so the board is back under the rider by 0.92 s. It travels
    // there from z 1.1, turned nearly upside down, during the 0.3 s after the sitting hold.
    Pose rise = s;
    rise.hipsPos = {0.02f, 0.62f, 0};
    rise.hipsRot = euler(32, -10, 0);
    rise.chest = {18, -6, 0};
    rise.limb[HandL] = {Space::Root, {0.25f, 0.42f, 0.15f}, {}, {}};
    rise.limb[HandR] = {Space::Root, {0.25f, 0.42f, -0.15f}, {}, {}};
    ClipDef d = onceOf("FallOver", 1.2f,
                       {key(0, s), key(0.18f, slip), key(0.45f, sit), key(0.62f, sit), key(0.92f, rise), key(1.2f, s)});
    d.events = {{1.2f, kEventFallOverEnd}};
    out.push_back(d);
  }

  {  // Menu poses. "Pose" turns hips, chest and head to face along the board's nose, where
     // the menu and face cameras look from.
    Pose p = stance();
    p.hipsPos.y = 0.96f;
    // The yaws add up along the body: -40 at the hips, -12 spine, -23 chest and -15 head make -90,
    // the same turn the on-foot pose has. Changing one of them needs a matching change in another
    // to keep the face on the camera.
    p.hipsRot = euler(0, -40, 0);
    p.spine = {-2, -12, 0};
    p.chest = {-2, -23, 0};
    p.head = {2, -15, 0};
    p.limb[HandL] = {Space::Body, {-0.22f, -0.42f, 0.0f}, {-1, 0, -0.4f}, {0, 0, -30}};
    p.limb[HandR] = {Space::Body, {0.22f, -0.42f, 0.0f}, {1, 0, -0.4f}, {0, 0, 30}};
    out.push_back(loopOf("Pose", 1.2f, {key(0, p), key(0.6f, breathe(p, 0.8f))}));

    Pose t = idlePose(0.82f, 30, 0);
    t.spine = {18, 0, 0};
    t.chest = {14, 0, 0};
    t.head = {25, -10, 0};
    // The hands are fixed in root space at 0.55 m, so when the second key sinks the chest and hips
    // the arms bend and the hands stay where they are.
    t.limb[HandL] = {Space::Root, {0.2f, 0.55f, 0.17f}, {}, {}};
    t.limb[HandR] = {Space::Root, {0.2f, 0.55f, -0.15f}, {}, {}};
    Pose t2 = t;
    t2.chest.x += 6;
    t2.hipsPos.y -= 0.015f;
    out.push_back(loopOf("PoseTired", 1.2f, {key(0, t), key(0.6f, t2)}));
  }

  {  // Lying on the board and getting up.
    Pose s = idlePose(0.92f, 4, 0);
    Pose sit = s;
    sit.hipsPos = {0, 0.42f, -0.12f};
    sit.hipsRot = euler(-30, -60, 0);
    sit.chest = {10, 0, 0};
    // Both hands hold the board's edges in board space, which keeps them on it while the body goes
    // down and comes up again.
    sit.limb[HandL] = {Space::Board, heelEdge(0.05f), {}, {}};
    sit.limb[HandR] = {Space::Board, toeEdge(-0.05f), {}, {}};
    Pose lie = lyingPose();
    // Lies down, then holds: jumping while lying goes on with this clip where it stands,
    // so it must not finish (a finished clip would start over with the lying down).
    ClipDef c = onceOf("Coffin", 600.f, {key(0, s), key(0.28f, sit), key(0.6f, lie)});
    out.push_back(c);
    // Differs from the clip above only by the case of its name. The library's lookup is
    // case-sensitive, so both are kept, and renaming either to match the other would drop this one
    // as a duplicate.
    out.push_back(loopOf("coffin", 1.0f, {key(0, lie), key(0.5f, breathe(lie, 0.6f))}));
    // Plays the same poses in reverse order, from lying through sitting to standing, so it starts
    // where both lying clips rest.
    ClipDef r = onceOf("CoffinReturn", 0.6f, {key(0, lie), key(0.3f, sit), key(0.6f, s)});
    r.events = {{0.6f, kEventCoffinEnd}};
    out.push_back(r);
  }
}

// ----- on foot ---------------------------------------------------------------------------

void addRunning(std::vector<ClipDef>& out) {
  Pose stand = onFootPose();
  // Computes one instant of the run from cosine and sine. At phase 0 the left foot is 0.34 m in
  // front and both feet are down. At 0.25 the right foot is lifted 0.22 m on its way forward while
  // the left passes beneath the body, and at 0.5 the right foot leads. At 0.75 the left one is
  // lifted in turn.
  auto stride = [&](float phase, float lean) {
    // phase 0: left foot forward, 0.5: right foot forward.
    Pose p = stand;
    float s = std::cos(phase * 6.2831853f);
    float lift = std::sin(phase * 6.2831853f);
    // The absolute value gives two rises per cycle, one for each step. The carried board gets the
    // same 4 cm so that it moves with the body.
    p.hipsPos.y = 0.93f + 0.04f * std::fabs(lift);
    p.hipsRot = euler(lean, -90 + 8 * s, 0);
    // The chest twists against the hips and the left hand swings against the left foot, as in a
    // natural run. The right hand is left alone because it holds the board.
    p.chest = {4, -10 * s, 0};
    p.limb[FootL].target = {-0.1f, kAnkle + std::max(0.f, -lift) * 0.22f, 0.34f * s};
    p.limb[FootR].target = {0.1f, kAnkle + std::max(0.f, lift) * 0.22f, -0.34f * s};
    p.limb[HandL].target = {-0.26f, -0.3f, -0.25f * s};
    p.boardPos.y = 0.72f + 0.04f * std::fabs(lift);
    return p;
  };
  auto cycle = [&](const char* name, float length, float lean) {
    std::vector<Key> k;
    // Keys fall at quarters of the length: 0, 0.15, 0.3 and 0.45 s for Running. Phase 1 equals
    // phase 0, so no closing key is needed, and linear easing avoids slowing down at each quarter.
    for (int i = 0; i < 4; ++i) k.push_back(Key{length * i / 4.f, stride(i / 4.f, lean), Key::Ease::Linear});
    out.push_back(loopOf(name, length, k));
  };
  cycle("Running", 0.6f, 14);
  cycle("Running2", 0.56f, 18);

  {  // Stepping off and picking the board up.
    Pose s = idlePose(0.92f, 4, 0);
    Pose off = stand;
    off.hipsPos = {0.05f, 0.78f, 0};
    off.hipsRot = euler(30, -70, 0);
    off.boardPos = {0.2f, 0.3f, 0};
    off.boardRot = euler(0, 0, 60);
    off.limb[FootR] = {Space::Root, {0.12f, kAnkle, -0.22f}, {}, {0, -60, 0}};
    // Ends on the pose Running starts with, phase 0 and lean 14, so the run can follow without a
    // jump. A change to either lean should be made in both places.
    ClipDef d = onceOf("RunStart", 0.45f, {key(0, s), key(0.2f, off), key(0.45f, stride(0, 14))});
    out.push_back(d);
  }
  out.push_back(loopOf("RunWait", 1.2f, {key(0, stand), key(0.6f, breathe(stand, 1))}));

  auto turnOnFoot = [&](const char* name, bool right) {
    // The sign drives the hip yaw and the look together: a right turn yaws the hips to -78 and
    // then -84, a left turn to -102 and then -96. The foot on the turning side is lifted 0.12 m in
    // the first key and set down in the second, while the head stays turned.
    float d = right ? 1.f : -1.f;
    Pose a = stand;
    a.hipsRot = euler(4, -90 + 12 * d, 0);
    a.head = {-4, 15 * d, 0};
    a.limb[FootL].target = {-0.11f, kAnkle + (right ? 0.f : 0.12f), 0.03f};
    a.limb[FootR].target = {0.11f, kAnkle + (right ? 0.12f : 0.f), -0.02f};
    Pose b = stand;
    b.hipsRot = euler(4, -90 + 6 * d, 0);
    b.head = a.head;
    out.push_back(loopOf(name, 0.6f, {key(0, a), key(0.3f, b)}));
  };
  turnOnFoot("RunTurnRight", true);
  turnOnFoot("RunTurnLeft", false);

  {  // Jump on foot: knees up, free arm up.
    Pose j = stand;
    j.hipsPos.y = 1.0f;
    j.hipsRot = euler(10, -90, 0);
    j.limb[FootL].target = {-0.12f, 0.4f, 0.2f};
    j.limb[FootR].target = {0.12f, 0.3f, -0.05f};
    j.limb[HandL] = {Space::Body, {-0.45f, 0.15f, 0.15f}, {}, {}};
    Pose push = stand;
    push.hipsPos.y = 0.85f;
    push.hipsRot = euler(20, -90, 0);
    // The airborne pose is keyed twice, at 0.2 and 0.6 s, so the figure holds it until the end of
    // the clip. Coming down is left to the separate landing clip below.
    out.push_back(onceOf("RunJump", 0.6f, {key(0, push), key(0.2f, j), key(0.6f, j)}));
    Pose land = stand;
    land.hipsPos.y = 0.78f;
    land.hipsRot = euler(22, -90, 0);
    ClipDef r = onceOf("RunRand", 0.4f, {key(0, land), key(0.4f, stand)});
    r.events = {{0.4f, kEventRunRandingEnd}};
    out.push_back(r);
  }
  {  // Putting the board down and stepping back on.
    Pose s = idlePose(0.92f, 4, 0);
    Pose down = stand;
    down.hipsPos.y = 0.8f;
    down.hipsRot = euler(30, -60, 0);
    down.boardPos = {0, kBoardHeight + 0.05f, 0};
    down.boardRot = euler(0, 0, 10);
    // The hand changes from the upper edge used for carrying to the toe edge, because the board
    // now lies almost flat under the rider. The feet are still on the ground here and step on
    // toward the last key.
    down.limb[HandR] = {Space::Board, toeEdge(0), {}, {}};
    ClipDef d = onceOf("RunEnd", 0.5f, {key(0, stand), key(0.22f, down), key(0.5f, s)});
    d.events = {{0.5f, kEventRunEnd}};
    out.push_back(d);
  }
}

// ----- grinds ----------------------------------------------------------------------------

void addGrinds(std::vector<ClipDef>& out) {
  // Turns one pose into a balancing loop: hips shift 2 cm, the left hand rises 6 cm and the right
  // sinks 5 cm. The board and feet are not touched, so contact with the rail is set by the pose
  // alone.
  auto grind = [&](const char* name, const Pose& p) {
    Pose q = p;
    q.hipsPos.y -= 0.02f;
    q.hipsPos.x += 0.02f;
    q.limb[HandL].target += Vec3{0, 0.06f, 0};
    q.limb[HandR].target += Vec3{0, -0.05f, 0};
    out.push_back(loopOf(name, 1.0f, {key(0, p), key(0.5f, q)}));
  };
  Pose base = idlePose(0.82f, 12, 0);
  base.limb[HandL] = {Space::Body, {-0.55f, -0.05f, 0.1f}, {}, {}};
  base.limb[HandR] = {Space::Body, {0.55f, -0.1f, 0.0f}, {}, {}};
  grind("Grind", base);

  Pose nose = base;
  // Positive pitch presses the nose down, and the hips move 0.1 m toward it. GrindTail below
  // mirrors both signs and also moves the back foot onto the tail.
  nose.boardRot = euler(14, 0, 0);
  nose.hipsPos.z = 0.1f;
  nose.hipsRot = euler(16, -20, 8);
  grind("GrindNose", nose);

  Pose tail = base;
  tail.boardRot = euler(-14, 0, 0);
  tail.hipsPos.z = -0.1f;
  tail.hipsRot = euler(8, 0, -8);
  tail.limb[FootR].target = tailFootSpot();
  grind("GrindTail", tail);

  Pose dark = base;
  dark.boardRot = euler(0, 0, 180);
  dark.boardPos.y = kBoardHeight + 0.03f;
  // A half roll turns the board's underside up, so standing on it means a negative y in board
  // space, with the ankle height added outwards. The feet are rolled by 180 too, which cancels the
  // board's roll and keeps the soles down.
  dark.limb[FootL] = {Space::Board, {0.04f, -kDeckTop - kAnkle, 0.3f}, {}, {0, 0, 180}};
  dark.limb[FootR] = {Space::Board, {0.04f, -kDeckTop - kAnkle, -0.3f}, {}, {0, 0, 180}};
  grind("GrindDark", dark);

  Pose casper = base;
  casper.boardRot = euler(-30, 0, 180);
  casper.boardPos = {0, kBoardHeight + 0.2f, 0};
  // The feet trade ends: the right one stands on the upturned underside near the nose, the left
  // one is tucked beneath the deck side toward the tail.
  casper.limb[FootR] = {Space::Board, {0.04f, -kDeckTop - kAnkle, 0.28f}, {}, {0, 0, 180}};
  casper.limb[FootL] = {Space::Board, {0.02f, kDeckTop + 0.05f, -0.3f}, {}, {0, 0, 180}};
  casper.hipsPos.y = 0.9f;
  grind("GrindCasper", casper);

  Pose primo = base;
  primo.boardRot = euler(0, 0, 90);
  // With the board on its edge, half the deck's width is the distance from its centre to the lower
  // edge, which leaves 1 cm of clearance. The feet stand on the opposite edge, so their offset is
  // along x.
  primo.boardPos.y = kDeckHalfWidth + 0.01f;
  primo.limb[FootL] = {Space::Board, {kDeckHalfWidth + kAnkle, 0, 0.18f}, {}, {0, 0, 90}};
  primo.limb[FootR] = {Space::Board, {kDeckHalfWidth + kAnkle, 0, -0.18f}, {}, {0, 0, 90}};
  primo.hipsPos.y = 0.9f;
  grind("GrindPrimo", primo);
}

// ----- air tricks ------------------------------------------------------------------------

struct AirSpec {
  std::string name;
  float length = 0.75f;
  // Flip turns about the forward axis, shove about the up axis and tumble about the right axis. A
  // value other than 0 in any of them also makes the feet let go of the board.
  float flip = 0, shove = 0, tumble = 0;  // board turns, degrees
  float bodyFlip = 0, bodyYaw = 0;        // whole figure, degrees
  bool sequential = false;                // shove first, then flip
  bool hold = false;                      // half turn, a pause, then the rest
  bool darkCatch = false;                 // during the pause the feet ride the board upside down
  // Holds L or R, or -1 for none. Unlike a grab, the finger hand is already on the board in the
  // rise pose.
  int fingerHand = -1;                    // a hand that turns the board
  Vec3 fingerSpot{0};
  bool grab[2] = {false, false};
  Vec3 grabSpot[2];
  // Second spot for a hand that changes its grip. It is used only if the same hand also has a
  // first grab, so then() must go with hand() for that hand.
  bool grab2[2] = {false, false};
  Vec3 grabSpot2[2];
  // The target is in body space, so the foot moves with the figure and not with the board. It has
  // no effect on a trick that turns the board, since buildAir then places both feet itself.
  bool footOff[2] = {false, false};
  Vec3 footTarget[2];
  // Board rotation at the peak, in degrees.
  Vec3 tweak{0};
  float raise = -1;  // board height at the peak above its rest, metres; <0 = by family
  // Changes the finished peak poses directly, for tricks the other fields cannot describe. It runs
  // once on each of the two peaks.
  std::function<void(Pose&)> peakMod;

  AirSpec& turns(float f, float s = 0, float t = 0) {
    flip = f;
    shove = s;
    tumble = t;
    return *this;
  }
  // May be called once for each hand on the same trick; the second call adds to the first, as
  // Cannonball does.
  AirSpec& hand(int h, Vec3 spot) {
    grab[h] = true;
    grabSpot[h] = spot;
    return *this;
  }
  AirSpec& then(int h, Vec3 spot) {
    grab2[h] = true;
    grabSpot2[h] = spot;
    return *this;
  }
  AirSpec& off(int f, Vec3 t) {
    footOff[f] = true;
    footTarget[f] = t;
    return *this;
  }
  AirSpec& board(Vec3 e) {
    tweak = e;
    return *this;
  }
  AirSpec& body(float fl, float yaw) {
    bodyFlip = fl;
    bodyYaw = yaw;
    return *this;
  }
  AirSpec& peak(std::function<void(Pose&)> fn) {
    peakMod = std::move(fn);
    return *this;
  }
};

AirSpec air(const std::string& name, float length) {
  AirSpec s;
  s.name = name;
  s.length = length;
  return s;
}

// Progress of the board's turn through the flip window, with an optional mid pause.
float flipPhase(const AirSpec& s, float u) {
  // The board turns between 20 and 70 percent of the clip; outside that the clamp gives 0 or 1.
  // KickFlip lasts 0.7 s, so it turns from 0.14 to 0.49 s.
  const float a = 0.2f, b = 0.7f;
  float x = std::clamp((u - a) / (b - a), 0.f, 1.f);
  if (!s.hold) return smooth01(x);
  // With a hold the turn stops halfway for the middle 30 percent of the window, which is u 0.375
  // to 0.525. The dark catches last 0.9 s, so their board rests upside down from about 0.34 to
  // 0.47 s, and the first peak key at 0.36 s falls inside that pause.
  if (x < 0.35f) return 0.5f * smooth01(x / 0.35f);
  if (x < 0.65f) return 0.5f;
  return 0.5f + 0.5f * smooth01((x - 0.65f) / 0.35f);
}

// Builds the poses pop, rise, two peaks, catch, extend and ready, then adds the turning on top
// through d.extra. The blocks that edit the peaks run from general to special, and later ones
// overwrite earlier ones, so their order matters.
ClipDef buildAir(const AirSpec& s) {
  bool turnsBoard = s.flip != 0 || s.shove != 0 || s.tumble != 0;
  bool grabs = s.grab[0] || s.grab[1];
  // An explicit raise wins, then a grab, then a turning board. A plain Ollie gets 0.32 m, KickFlip
  // 0.36 and Indy 0.5, where the board has to come up to the hand.
  float raise = s.raise >= 0 ? s.raise : grabs ? 0.5f : turnsBoard ? 0.36f : 0.32f;

  Pose pop0 = crouchPose(false);
  Pose pop = pop0;
  pop.hipsPos = {0, 0.88f, -0.03f};
  pop.hipsRot = euler(10, -8, 0);
  // The nose points up while the back foot is on the tail and the front foot has slid 7 cm
  // forward.
  pop.boardRot = euler(-24, 0, 0);
  pop.boardPos = {0, kBoardHeight + 0.2f, 0};
  pop.limb[FootL].target = frontFootSpot() + Vec3{0, 0, 0.07f};
  pop.limb[FootR].target = tailFootSpot();
  pop.limb[HandL] = {Space::Body, {-0.42f, -0.1f, 0.15f}, {}, {}};
  pop.limb[HandR] = {Space::Body, {0.42f, -0.15f, 0.05f}, {}, {}};

  Pose top = idlePose(0.9f, 8, 0);
  top.spine = {10, -6, 0};
  top.boardPos = {0, kBoardHeight + raise, 0};
  top.limb[HandL] = {Space::Body, {-0.5f, -0.08f, 0.1f}, {}, {}};
  top.limb[HandR] = {Space::Body, {0.5f, -0.12f, 0.02f}, {}, {}};
  // To reach the board the hips drop and the spine and chest fold forward; the head bends back by
  // the same 30 degrees as the chest so that the figure still looks ahead.
  if (grabs) {
    top.hipsPos.y = 0.86f;
    top.hipsRot = euler(22, -8, 0);
    top.spine = {22, -4, 0};
    top.chest = {30, -6, 0};
    top.head = {-30, -50, 0};
  }
  top.boardRot = euler(s.tweak.x, s.tweak.y, s.tweak.z);

  Pose rise = top;  // leaving the board / reaching
  rise.boardPos.y = kBoardHeight + raise * 0.8f;
  // Levels the board again, since rise was copied from top after the tweak was set. The tweak
  // therefore builds up between rise and the peak.
  rise.boardRot = Quat{1, 0, 0, 0};
  // The peaks start out equal and differ only where a hand has a second spot. Otherwise the same
  // pose is keyed twice, which holds the trick in the air.
  Pose peakA = top, peakB = top;
  for (int h = 0; h < 2; ++h) {
    if (s.grab[h]) {
      peakA.limb[HandL + h] = {Space::Board, s.grabSpot[h], {}, {}};
      peakB.limb[HandL + h] = {Space::Board, s.grab2[h] ? s.grabSpot2[h] : s.grabSpot[h], {}, {}};
    }
    if (s.footOff[h]) {
      peakA.limb[FootL + h] = {Space::Body, s.footTarget[h], {}, {-10, 0, 0}};
      peakB.limb[FootL + h] = peakA.limb[FootL + h];
    }
  }
  if (turnsBoard || s.bodyFlip != 0) {
    // The feet hover over the turning board (a flip of the whole figure keeps them on).
    for (Pose* p : {&rise, &peakA, &peakB}) {
      // A flip of the whole figure with a still board, such as ForwardFlip, leaves the loop before
      // any foot is changed, so the feet stay on the deck.
      if (s.bodyFlip != 0 && !turnsBoard) break;
      if (s.darkCatch) continue;
      p->limb[FootL] = {Space::Level, frontFootSpot() + Vec3{0, 0.17f, 0.03f}, {}, {-10, -10, 0}};
      p->limb[FootR] = {Space::Level, backFootSpot() + Vec3{0, 0.15f, -0.03f}, {}, {-10, 10, 0}};
    }
  }
  if (s.darkCatch) {
    // Feet come down on the bottom of the board while it is upside down.
    for (Pose* p : {&peakA, &peakB}) {
      p->limb[FootL] = {Space::Board, {-0.04f, -kDeckTop - kAnkle, 0.2f}, {}, {0, 0, 180}};
      p->limb[FootR] = {Space::Board, {-0.04f, -kDeckTop - kAnkle, -0.2f}, {}, {0, 0, 180}};
    }
    // At this key, 22 percent into the clip, the board has hardly begun to turn. The feet must
    // hover first and land on the underside at the peak.
    for (Pose* p : {&rise}) {
      p->limb[FootL] = {Space::Level, frontFootSpot() + Vec3{0, 0.17f, 0.03f}, {}, {}};
      p->limb[FootR] = {Space::Level, backFootSpot() + Vec3{0, 0.15f, -0.03f}, {}, {}};
    }
  }
  // Being in board space, the hand stays on its spot as the board spins. The board height is a
  // fixed 0.5 m here and ignores raise, but the catch below still uses it: 0.36 * 0.75 brings the
  // board to 0.27 m.
  if (s.fingerHand >= 0) {
    rise.limb[HandL + s.fingerHand] = {Space::Board, s.fingerSpot, {}, {}};
    peakA.limb[HandL + s.fingerHand] = rise.limb[HandL + s.fingerHand];
    peakB.limb[HandL + s.fingerHand] = rise.limb[HandL + s.fingerHand];
    for (Pose* p : {&rise, &peakA, &peakB}) {
      p->hipsRot = euler(24, -8, 0);
      p->chest = {30, -6, 0};
      p->spine = {20, -4, 0};
      p->boardPos.y = kBoardHeight + 0.5f;
      p->hipsPos.y = 0.86f;
    }
  }
  // Runs after the other limb and board edits so that a trick can replace any of them. The rise
  // and catch poses are not passed in, so the figure blends into and out of the special shape.
  if (s.peakMod) {
    s.peakMod(peakA);
    s.peakMod(peakB);
  }
  peakA.pullBoard = peakB.pullBoard = true;

  // The board comes down in steps above its rest height: for an Ollie from 0.32 m at the peak to
  // 0.24, 0.14 and finally 0.02 m.
  Pose catchP = idlePose(0.9f, 8, 0.12f);
  catchP.boardPos.y = kBoardHeight + raise * 0.75f;
  catchP.limb[HandL] = {Space::Body, {-0.48f, -0.12f, 0.12f}, {}, {}};
  catchP.limb[HandR] = {Space::Body, {0.48f, -0.16f, 0.02f}, {}, {}};
  Pose extend = idlePose(0.9f, 6, 0.12f);
  extend.boardPos.y = kBoardHeight + 0.14f;
  Pose ready = idlePose(0.88f, 8, 0.1f);
  ready.boardPos.y = kBoardHeight + 0.02f;

  float L = s.length;
  // Key times are fractions of the length, so a longer trick is stretched as a whole and the poses
  // keep their place relative to the board's turn.
  std::vector<Key> keys = {key(0, pop0), key(0.1f * L, pop), key(0.22f * L, rise)};
  bool two = s.grab2[0] || s.grab2[1];
  // Four keys instead of two give each grip a hold with a short change between them. In
  // StailToIndy, 1 s long, the hand rests on the first spot from 0.36 to 0.46 s, moves over by
  // 0.56 and rests on the second until 0.66.
  if (two) {
    Pose midA = peakA, midB = peakB;
    keys.push_back(key(0.36f * L, peakA));
    keys.push_back(key(0.46f * L, midA));
    keys.push_back(key(0.56f * L, midB));
    keys.push_back(key(0.66f * L, peakB));
  } else {
    keys.push_back(key(0.4f * L, peakA));
    keys.push_back(key(0.64f * L, peakB));
  }
  keys.push_back(key(0.76f * L, catchP));
  keys.push_back(key(0.9f * L, extend));
  keys.push_back(key(L, ready));

  ClipDef d;
  d.name = s.name;
  d.length = L;
  d.loop = false;
  d.keys = keys;
  // KickFlipQuad turns 1440 degrees in half a second, which is 48 degrees per sample on average at
  // this rate. Much wider steps would make the direction between two samples ambiguous.
  d.rate = 60;  // fast board turns need close samples
  // The lambda needs its own copy: s refers to an element of the list in addTricks, which is gone
  // by the time library() bakes the clip.
  AirSpec copy = s;
  d.extra = [copy, L](float t) {
    Extra e;
    float u = t / L;
    float ph = flipPhase(copy, u);
    float shovePh = ph, flipPh = ph;
    // Splits the progress in two: at 0.5 the shove is complete and the flip still at 0, at 0.75
    // the flip is half done.
    if (copy.sequential) {
      shovePh = std::clamp(ph * 2, 0.f, 1.f);
      flipPh = std::clamp(ph * 2 - 1, 0.f, 1.f);
    }
    // The factors act from right to left, so the shove comes last and spins the board about the
    // upright axis however it is flipped. Nothing undoes the turn at the end: after a shove of 180
    // the board finishes end for end.
    e.board = angleAxis(copy.shove * shovePh, kUp) * angleAxis(copy.flip * flipPh, kForward) *
              angleAxis(copy.tumble * ph, kRight);
    if (copy.bodyFlip != 0 || copy.bodyYaw != 0) {
      // The figure's window runs from 18 to 74 percent, slightly wider than the board's, and
      // closes before the catch key at 76 percent.
      float bp = smooth01(std::clamp((u - 0.18f) / 0.56f, 0.f, 1.f));
      e.whole = angleAxis(copy.bodyYaw * bp, kUp) * angleAxis(-copy.bodyFlip * bp, kForward);
      // Turns the figure about a point 0.78 m up, near the hips. With a pivot on the ground a flip
      // would swing the body below it.
      e.wholePivot = {0, 0.78f, 0};
    }
    return e;
  };
  return d;
}

// Lists the specs first and converts them together at the end, so the order of this table is the
// order of the clips.
void addTricks(std::vector<ClipDef>& out) {
  std::vector<AirSpec> t;
  // Plain and flips.
  t.push_back(air("Ollie", 0.6f));
  // Kick flips are positive and heel flips negative; shoves are positive unless they are of the FS
  // kind. Mixed tricks combine these signs: HardFlip is a kick flip with an FS shove, hence 360
  // and -180.
  t.push_back(air("KickFlip", 0.7f).turns(360));
  t.push_back(air("HeelFlip", 0.7f).turns(-360));
  t.push_back(air("KickFlipDouble", 0.8f).turns(720));
  t.push_back(air("HeelFlipDouble", 0.8f).turns(-720));
  t.push_back(air("KickFlipTriple", 0.9f).turns(1080));
  t.push_back(air("HeelFlipTriple", 0.9f).turns(-1080));
  t.push_back(air("KickFlipQuad", 1.0f).turns(1440));
  t.push_back(air("HeelFlipQuad", 1.0f).turns(-1440));
  t.push_back(air("PopShoveit", 0.65f).turns(0, 180));
  t.push_back(air("PopShoveitFS", 0.65f).turns(0, -180));
  t.push_back(air("PopShoveit360", 0.75f).turns(0, 360));
  t.push_back(air("PopShoveitFS360", 0.75f).turns(0, -360));
  t.push_back(air("VarialKickFlip", 0.75f).turns(360, 180));
  t.push_back(air("VarialHeelFlip", 0.75f).turns(-360, -180));
  t.push_back(air("360Flip", 0.8f).turns(360, 360));
  t.push_back(air("LaserFlip", 0.8f).turns(-360, -360));
  t.push_back(air("InwardHeelFlip", 0.75f).turns(-360, 180));
  t.push_back(air("360InwardHeelFlip", 0.85f).turns(-360, 360));
  t.push_back(air("HardFlip", 0.75f).turns(360, -180));
  t.push_back(air("360HardFlip", 0.85f).turns(360, -360));
  t.push_back(air("Impossible", 0.75f).turns(0, 0, 360));
  t.push_back(air("FrontFootImpossible", 0.75f).turns(0, 0, -360));
  // Half turns about three perpendicular axes cancel out, so the board lands upright and nose
  // first although each value is only 180.
  t.push_back(air("UnderFlip", 0.75f).turns(180, 180, 180));
  t.push_back(air("UnderHeelFlip", 0.75f).turns(-180, -180, 180));
  t.push_back(air("MonsterFlip", 0.9f).turns(360, 0, 360));
  t.push_back(air("NightmareFlip", 0.85f).turns(720, 180));
  t.push_back(air("360DoubleFlip", 0.95f).turns(720, 360));
  {
    AirSpec s = air("PopShoveitUnderFlip", 0.85f).turns(-360, 180);
    s.sequential = true;
    t.push_back(s);
  }
  {
    // Pauses upside down like the dark catches, but without darkCatch the feet keep hovering.
    AirSpec s = air("HospitalFlip", 0.85f).turns(360);
    s.hold = true;
    t.push_back(s);
  }
  for (auto [name, f] : {std::pair{"KickFlipDarkCatch", 360.f}, std::pair{"HeelFlipDarkCatch", -360.f}}) {
    AirSpec s = air(name, 0.9f).turns(f);
    s.hold = true;
    s.darkCatch = true;
    t.push_back(s);
  }
  {
    AirSpec s = air("FingerFlip", 0.8f).turns(360);
    s.fingerHand = L;
    s.fingerSpot = noseTip();
    t.push_back(s);
    AirSpec u = air("FingerFlipTail", 0.8f).turns(360);
    u.fingerHand = R;
    u.fingerSpot = tailTip();
    t.push_back(u);
  }
  // Only the figure turns, so the board counts as still, and raise falls back to 0.32 m.
  t.push_back(air("ForwardFlip", 1.0f).body(360, 0));
  t.push_back(air("DragonFlip", 1.15f).turns(0, 0, 360).body(0, 360));

  // Grabs: the hand meets the board at its spot; the board comes up to the hand.
  const Vec3 indy = toeEdge(-0.04f), mute = toeEdge(0.06f), melon = heelEdge(0.06f), stale = heelEdge(-0.1f);
  const Vec3 nose = noseTip(), tail = tailTip(), crail = toeEdge(0.33f);
  t.push_back(air("Indy", 0.85f).hand(R, indy));
  t.push_back(air("Mute", 0.85f).hand(L, mute));
  t.push_back(air("Melon", 0.85f).hand(L, melon).board({0, 0, 8}));
  t.push_back(air("Stalefish", 0.85f).hand(R, stale).board({0, 0, 10}));
  t.push_back(air("NoseGrab", 0.85f).hand(L, nose).board({-18, 0, 0}));
  t.push_back(air("TailGrab", 0.85f).hand(R, tail).board({18, 0, 0}));
  // The chest twists from -6 to -36 to bring the right hand across; Seatbelt twists it the other
  // way, to 24, for the left hand.
  t.push_back(air("Crail", 0.9f).hand(R, crail).board({12, 0, 0}).peak([](Pose& p) { p.chest.y -= 30; }));
  t.push_back(air("Seatbelt", 0.9f).hand(L, toeEdge(-0.32f)).board({10, 0, 0}).peak([](Pose& p) { p.chest.y += 30; }));
  t.push_back(air("CrossBone", 0.9f).hand(L, mute).board({14, 0, -18}));
  t.push_back(air("Method", 0.95f).hand(L, melon).board({0, 0, 40}).peak([](Pose& p) {
    p.hipsRot = euler(30, -20, 0);
    p.head = {-20, -70, 0};
  }));
  t.push_back(air("Tweak", 0.9f).hand(R, indy).board({-18, 25, -14}));
  for (auto [name, spot, h] :
       {std::tuple{"ShiftyIndy", indy, R}, std::tuple{"ShiftyStale", stale, R}, std::tuple{"ShiftyMute", mute, L},
        std::tuple{"ShiftyMelon", melon, L}, std::tuple{"ShiftyNose", nose, L}, std::tuple{"ShiftyTail", tail, R}}) {
    // The board yaws by 55 while the chest turns 20 degrees the other way, which gives the twisted
    // look.
    t.push_back(air(name, 0.9f).hand(h, spot).board({0, 55, 0}).peak([](Pose& p) { p.chest.y -= 20; }));
  }
  t.push_back(air("CrailToTail", 1.0f).hand(R, crail).then(R, tail).board({6, 0, 0}));
  t.push_back(air("StailToIndy", 1.0f).hand(R, stale).then(R, indy));
  t.push_back(
      air("SeatbeltToNose", 1.0f).hand(L, toeEdge(-0.32f)).then(L, nose).peak([](Pose& p) { p.chest.y += 20; }));
  t.push_back(air("MuteToMelon", 1.0f).hand(L, mute).then(L, melon));
  t.push_back(air("Cannonball", 0.9f).hand(L, nose).hand(R, tail).board({0, 0, 0}));
  t.push_back(air("DoubleGrab", 0.9f).hand(L, melon).hand(R, indy));
  // Bone and tuck variants of the four basic grabs.
  for (auto [base, spot, h] : {std::tuple{"Indy", indy, R}, std::tuple{"Stale", stale, R}, std::tuple{"Mute", mute, L},
                               std::tuple{"Melon", melon, L}}) {
    std::string b = base;
    t.push_back(air(b + "NoseBone", 0.9f).hand(h, spot).board({16, 0, 0}));
    t.push_back(air(b + "TailBone", 0.9f).hand(h, spot).board({-16, 0, 0}));
    AirSpec tuck = air(b + "TuckKnee", 0.9f).hand(h, spot);
    // The board comes 10 cm higher than in an ordinary grab and the hips sit 2 cm lower, so the
    // knees fold more.
    tuck.raise = 0.6f;
    tuck.peakMod = [](Pose& p) { p.hipsPos.y = 0.84f; };
    t.push_back(tuck);
  }
  t.push_back(air("NoFoot", 1.0f)
                  .hand(L, mute)
                  .hand(R, indy)
                  .off(L, {-0.22f, -0.78f, -0.05f})
                  .off(R, {0.22f, -0.78f, -0.1f})
                  .peak([](Pose& p) { p.boardPos.y = kBoardHeight + 0.42f; }));
  t.push_back(air("ChristAir", 1.1f)
                  .hand(R, toeEdge(0))
                  .off(L, {-0.09f, -0.86f, 0.02f})
                  .off(R, {0.09f, -0.86f, 0.02f})
                  .peak([](Pose& p) {
                    p.hipsRot = euler(-4, -8, 0);
                    p.spine = {-6, 0, 0};
                    p.chest = {-6, 0, 0};
                    p.head = {-10, -30, 0};
                    // Replaces the height from raise at the peak. In rise and catch raise still
                    // applies, so the board swings out to this place and back.
                    p.boardPos = {0.0f, 1.3f, -0.62f};
                    p.boardRot = euler(0, 0, 90);
                    p.limb[HandL] = {Space::Body, {-0.6f, 0.2f, 0.0f}, {}, {}};
                  }));
  t.push_back(air("RocketAir", 0.95f).hand(L, nose).hand(R, toeEdge(0.3f)).peak([](Pose& p) {
    p.boardRot = euler(-70, 0, 0);
    p.boardPos = {0.22f, 0.62f, 0.0f};
    p.hipsRot = euler(10, -8, 0);
    // Both feet move to the tail through board space, so they stay there while the board stands
    // almost on end. off() would not do, as it ties the feet to the body.
    p.limb[FootL] = {Space::Board, tailFootSpot() + Vec3{0, 0, 0.05f}, {}, {}};
    p.limb[FootR] = {Space::Board, tailFootSpot() + Vec3{0.05f, 0, -0.02f}, {}, {}};
  }));
  t.push_back(air("SuperDude", 1.2f)
                  .hand(L, toeEdge(0.25f))
                  .hand(R, heelEdge(0.25f))
                  .off(L, {-0.12f, -0.86f, -0.1f})
                  .off(R, {0.12f, -0.86f, -0.1f})
                  .peak([](Pose& p) {
                    // Stretched out flat behind the board, arms forward.
                    p.hipsRot = glm::inverse(euler(0, 90, 0)) * euler(80, 0, 0);
                    p.hipsPos = {0, 0.9f, -0.35f};
                    p.spine = {-8, 0, 0};
                    p.chest = {-8, 0, 0};
                    p.head = {-40, 0, 0};
                    p.boardPos = {0, 0.62f, 0.45f};
                    p.boardRot = Quat{1, 0, 0, 0};
                  }));

  // One-foot tricks: a foot leaves the board (hips frame: +x toward the tail, -x toward the nose).
  t.push_back(air("OneFoot", 0.85f).off(R, {0.5f, -0.68f, -0.1f}));
  t.push_back(air("OneFootFS", 0.85f).off(L, {-0.52f, -0.64f, 0.15f}));
  t.push_back(air("BackFoot", 0.85f).off(R, {0.3f, -0.62f, -0.42f}));
  t.push_back(air("FrontFoot", 0.85f).off(L, {-0.3f, -0.58f, 0.45f}));
  // The feet split in opposite directions along the body's z axis, left forward and right back.
  // TailWalk swaps them along with the hand and the pitch.
  t.push_back(air("AirWalk", 0.95f)
                  .hand(L, nose)
                  .off(L, {-0.1f, -0.72f, 0.48f})
                  .off(R, {0.1f, -0.72f, -0.42f})
                  .board({-20, 0, 0}));
  t.push_back(air("TailWalk", 0.95f)
                  .hand(R, tail)
                  .off(L, {-0.1f, -0.72f, -0.42f})
                  .off(R, {0.1f, -0.72f, 0.45f})
                  .board({20, 0, 0}));
  t.push_back(air("Judo", 0.9f).hand(L, melon).off(L, {-0.55f, -0.58f, 0.3f}));
  t.push_back(air("JudoNoseGrab", 0.9f).hand(L, nose).off(L, {-0.55f, -0.58f, 0.3f}).board({-14, 0, 0}));
  AirSpec dog = air("DogPiss", 0.85f).off(R, {0.42f, -0.38f, -0.12f});
  // off() leaves the limb's pole empty, so it is filled in here for the lifted leg.
  dog.peakMod = [](Pose& p) { p.limb[FootR].pole = {1, 0, 0.2f}; };
  t.push_back(dog);
  t.push_back(air("Benihana", 0.9f).hand(L, mute).off(R, {0.55f, -0.55f, -0.35f}));
  t.push_back(air("Madonna", 0.95f).hand(R, nose).off(L, {-0.15f, -0.86f, -0.35f}).board({-25, 0, 0}));
  t.push_back(air("OneFootTailGrab", 0.9f).hand(R, tail).off(R, {0.5f, -0.68f, -0.1f}).board({15, 0, 0}));

  for (const AirSpec& s : t) out.push_back(buildAir(s));
}

// names keeps the order in which clips were defined, which the sorted map would lose. Both are
// filled together, so each listed name has a clip.
struct Library {
  std::vector<std::string> names;
  std::map<std::string, std::shared_ptr<const eng::Clip>> clips;
};

// The first caller pays for building and baking; callers on other threads wait in call_once until
// it is done, and later calls only read. Code run inside the lambda must not call library() again,
// as it would wait for itself.
const Library& library() {
  static Library lib;
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<ClipDef> defs;
    addRiding(defs);
    addRunning(defs);
    addGrinds(defs);
    addTricks(defs);
    for (const ClipDef& d : defs) {
      // The first definition of a name wins and a later one is skipped without notice, so a new
      // clip needs a name not used above.
      if (lib.clips.count(d.name)) continue;
      lib.names.push_back(d.name);
      lib.clips[d.name] = bake(d);
    }
  });
  return lib;
}

}  // namespace

std::vector<std::string> skaterClipNames() { return library().names; }

// Returns null for an unknown name, so the caller has to check. The match is exact, including
// case.
std::shared_ptr<const eng::Clip> skaterClip(const std::string& name) {
  const auto& c = library().clips;
  auto it = c.find(name);
  return it == c.end() ? nullptr : it->second;
}

// Follows the order of names. at() finds an entry for each of them because the two containers are
// filled in step.
std::vector<std::shared_ptr<const eng::Clip>> skaterClips() {
  std::vector<std::shared_ptr<const eng::Clip>> out;
  for (const std::string& n : library().names) out.push_back(library().clips.at(n));
  return out;
}

// Bakes the library if nothing has asked for it yet, so the first call can take a while.
void registerSkaterClips() {
  for (const auto& c : skaterClips()) eng::Resources::registerClip(c);
}

}  // namespace content
