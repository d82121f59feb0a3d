// Batched 2D quads in framebuffer pixels (origin top-left, y down): flat colour,
// textures, soft discs and rings, with a clip-rectangle stack. Used for the UI and the
// on-screen sticks.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "engine/graphics.h"

namespace render {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};
Rect intersect(const Rect& a, const Rect& b);

class Draw2D {
 public:
  bool init();
  void shutdown();
  void begin(int fbWidth, int fbHeight);
  // A textured quad; uv v runs up the picture (v1 is the top edge).
  void quad(const Rect& r, GLuint tex, eng::Color c, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  void rect(const Rect& r, eng::Color c) { quad(r, white_, c); }
  void frame(const Rect& r, float thickness, eng::Color c);
  void disc(float cx, float cy, float radius, eng::Color c) { quad({cx - radius, cy - radius, 2 * radius, 2 * radius}, disc_, c); }
  void ring(float cx, float cy, float radius, eng::Color c) { quad({cx - radius, cy - radius, 2 * radius, 2 * radius}, ring_, c); }
  void pushClip(const Rect& r);
  void popClip();
  const Rect* clip() const { return clips_.empty() ? nullptr : &clips_.back(); }
  void end();
  // Draws what is batched (before changing GL state outside).
  void flush();

 private:
  void applyClip();
  GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
  GLuint white_ = 0, disc_ = 0, ring_ = 0;
  GLuint batchTex_ = 0;
  std::vector<float> verts_;
  std::vector<Rect> clips_;
  int fbW_ = 1, fbH_ = 1;
};

}  // namespace render
