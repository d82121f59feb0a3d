// The surroundings of the park, drawn by the renderer only (no colliders, nothing the game
// reads): a fence round the ground's edge, a belt of trees and a town beyond it, and two
// rings of hills that stay centred on the camera. Built once per ground as plain vertices,
// in chunks the renderer can cull, so the whole of it is one draw.
#pragma once

#include <optional>
#include <vector>

#include "engine/math.h"

namespace render {

// The riding floor: a rectangle on y 0 (centre and half sizes on x and z).
struct SceneryGround {
  eng::Vec2 center{0};
  eng::Vec2 half{300};
  bool operator==(const SceneryGround& o) const { return center == o.center && half == o.half; }
};

struct Scenery {
  // Per vertex: position (3), normal (3), colour (3), and 1 where the vertex moves with the
  // camera (the hills, already hazed) or 0 where it stands in the world (lit and hazed).
  static constexpr int kFloats = 10;
  std::vector<float> verts;
  struct Chunk {
    int first = 0, count = 0;  // vertices
    eng::Vec3 bmin{0}, bmax{0};
    bool follows = false;  // moves with the camera: never culled
  };
  std::vector<Chunk> chunks;
  int vertexCount() const { return int(verts.size()) / kFloats; }
};

// How far out the fence stands from the ground's edge: just past the ground's guard walls'
// inner face, so the fence is where a rider is stopped.
constexpr float kFenceOffset = 0.3f;

// Without a ground (the title screen) there is no fence and the trees and town stand round
// a 600 m square about the origin. The same ground always gives the same scenery.
Scenery buildScenery(const std::optional<SceneryGround>& ground);

}  // namespace render
