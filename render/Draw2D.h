// Batched 2D quads in framebuffer pixels (origin top-left, y down): flat colour,
// textures, rounded rectangles, discs and rings, with a clip-rectangle stack. Used for the
// UI and the on-screen sticks. Rounded shapes are one quad each: the fragment shader
// cuts the corners with a rounded-rectangle distance, so a button costs two triangles.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/graphics.h"

namespace render {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};
Rect intersect(const Rect& a, const Rect& b);
Rect inset(const Rect& r, float d);  // negative d grows it
Rect shifted(const Rect& r, float dx, float dy);

// How a quad is cut and shaded: corner radius in pixels (0: square corners), an outline
// width (0: filled), the width of the soft edge (1: antialiased; more for a shadow), and
// the colours at the top and the bottom edge (a vertical gradient).
struct Shade {
  eng::Color top, bottom;
  float radius = 0;
  float outline = 0;
  float soft = 1;
};

class Draw2D {
 public:
  bool init();
  void shutdown();
  void begin(int fbWidth, int fbHeight);
  // A textured quad; uv v runs up the picture (v1 is the top edge).
  void quad(const Rect& r, GLuint tex, eng::Color c, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  void rect(const Rect& r, eng::Color c) { quad(r, white_, c); }
  void frame(const Rect& r, float thickness, eng::Color c);
  // A rounded, possibly textured, possibly outlined quad with a vertical gradient.
  void shaped(const Rect& r, const Shade& s, GLuint tex = 0);
  void roundRect(const Rect& r, float radius, eng::Color c) { shaped(r, {c, c, radius}); }
  void disc(float cx, float cy, float radius, eng::Color c) {
    shaped({cx - radius, cy - radius, 2 * radius, 2 * radius}, {c, c, radius});
  }
  // A ring whose width is 12 % of its radius.
  void ring(float cx, float cy, float radius, eng::Color c) {
    shaped({cx - radius, cy - radius, 2 * radius, 2 * radius}, {c, c, radius, std::max(1.f, radius * 0.12f)});
  }
  // Uploads an RGBA8 picture (rows top first) with mipmaps; the caller owns the texture.
  static GLuint makeTexture(int width, int height, const unsigned char* rgba);
  void pushClip(const Rect& r);
  void popClip();
  const Rect* clip() const { return clips_.empty() ? nullptr : &clips_.back(); }
  void end();
  // Draws what is batched (before changing GL state outside).
  void flush();

 private:
  void applyClip();
  void vertex(float x, float y, float u, float v, const eng::Color& c, float lx, float ly, const Rect& r,
              const Shade& s);
  GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
  GLuint white_ = 0;
  GLuint batchTex_ = 0;
  std::vector<float> verts_;
  std::vector<Rect> clips_;
  int fbW_ = 1, fbH_ = 1;
};

}  // namespace render
