/*
 * Turns rectangles into triangles in verts_ and draws them in one call for each run that shares a
 * texture and a clip. After init, a frame goes begin, drawing calls, end; quad and shaped write
 * through vertex, and flush uploads the batch and empties it. A change of texture or clip flushes
 * first, because batchTex_ and the scissor apply to the whole batch. Later quads cover earlier
 * ones, as the depth test is off. If the program failed to build, prog_ stays 0 and drawing calls
 * add nothing.
 */
#include "render/Draw2D.h"

#include <algorithm>
#include <cmath>

#include "render/GlUtil.h"

namespace render {

namespace {

const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec3 vLocal;
out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// vLocal: pixel offset from the shape's centre and the soft edge's width; vShape: half
// size, corner radius, outline width. Plain quads (all zero, soft 1) skip the distance.
const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vLocal;
in vec4 vShape;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (vShape.z > 0.0 || vShape.w > 0.0 || vLocal.z > 1.0) {
    vec2 q = abs(vLocal.xy) - vShape.xy + vShape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    float a = clamp(0.5 - d / vLocal.z, 0.0, 1.0);
    if (vShape.w > 0.0) a *= clamp(0.5 + d + vShape.w, 0.0, 1.0);
    c.a *= a;
  }
  outColor = c;
}
)";

// Has to match the values written by vertex() and the attribute offsets in init: 2 + 2 + 4 + 3 + 4
// = 15.
constexpr int kFloats = 15;  // per vertex: position, uv, colour, local + soft, shape

}  // namespace

GLuint Draw2D::makeTexture(int w, int h, const unsigned char* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  uploadMipmapped(rgba, w, h, false);
  // This filter needs a complete mipmap chain, which uploadMipmapped builds down to 1x1; without
  // it the texture would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

Rect inset(const Rect& r, float d) { return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

Rect shifted(const Rect& r, float dx, float dy) { return {r.x + dx, r.y + dy, r.w, r.h}; }

// Rectangles that don't meet give a size of 0, not a negative one: spans 0..10 and 20..30 give x
// 20, width 0.
Rect intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool Draw2D::init() {
  prog_ = buildProgram("ui", kVs, kFs);
  if (!prog_) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound here into the vertex array, so both have to be
  // bound before the attributes are described.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(11 * sizeof(float)));
  glBindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  // One white texel lets plain colours share the textured shader, since multiplying by 1 leaves
  // the vertex colour as it is.
  white_ = makeTexture(1, 1, white);
  return true;
}

void Draw2D::shutdown() {
  if (prog_) glDeleteProgram(prog_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (white_) glDeleteTextures(1, &white_);
  prog_ = vbo_ = vao_ = white_ = 0;
}

void Draw2D::begin(int w, int h) {
  // At least 1, because the vertex shader divides by this size.
  fbW_ = std::max(1, w);
  fbH_ = std::max(1, h);
  verts_.clear();
  clips_.clear();
  batchTex_ = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha takes GL_ONE for the source so that coverage adds up: 0.5 over an opaque target gives
  // 0.5 + 0.5 = 1, while GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbW_, fbH_);
}

void Draw2D::vertex(float x, float y, float u, float v, const eng::Color& c, float lx, float ly, const Rect& r,
                    const Shade& s) {
  verts_.insert(verts_.end(), {x, y, u, v, c.r, c.g, c.b, c.a, lx, ly, std::max(1.f, s.soft), r.w * 0.5f, r.h * 0.5f,
                               s.radius, s.outline});
}

void Draw2D::quad(const Rect& r, GLuint tex, eng::Color c, float u0, float v0, float u1, float v1) {
  if (!prog_ || r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  if (!tex) tex = white_;
  if (tex != batchTex_) {
    flush();
    batchTex_ = tex;
  }
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  const Rect none{0, 0, 0, 0};
  const Shade flat{c, c};
  // Screen y grows down: the top edge gets v1.
  vertex(x0, y0, u0, v1, c, 0, 0, none, flat);
  vertex(x1, y0, u1, v1, c, 0, 0, none, flat);
  vertex(x1, y1, u1, v0, c, 0, 0, none, flat);
  vertex(x0, y0, u0, v1, c, 0, 0, none, flat);
  vertex(x1, y1, u1, v0, c, 0, 0, none, flat);
  vertex(x0, y1, u0, v0, c, 0, 0, none, flat);
}

void Draw2D::shaped(const Rect& r, const Shade& in, GLuint tex) {
  if (!prog_ || r.w <= 0 || r.h <= 0 || (in.top.a <= 0 && in.bottom.a <= 0)) return;
  if (!tex) tex = white_;
  if (tex != batchTex_) {
    flush();
    batchTex_ = tex;
  }
  Shade s = in;
  // Corners can't be rounder than half the shorter side: a radius of 30 on a 100x40 shape becomes
  // 20.
  s.radius = std::clamp(s.radius, 0.f, std::min(r.w, r.h) * 0.5f);
  s.soft = std::max(1.f, s.soft);
  // The quad reaches past the shape by the soft edge (a shadow's blur); the distance
  // stays measured from the shape's own rectangle.
  const float grow = s.soft > 1 ? s.soft * 0.5f : 0.5f;
  // Coverage falls to 0 at half the soft width outside the edge, which is where this quad ends:
  // soft 8 grows it by 4, and 0.5 - 4 / 8 = 0.
  const Rect q = inset(r, -grow);
  const float hx = q.w * 0.5f, hy = q.h * 0.5f;
  const float x0 = q.x, y0 = q.y, x1 = q.x + q.w, y1 = q.y + q.h;
  // A picture still spans the shape's own rectangle.
  const float u0 = -grow / r.w, u1 = 1 - u0, v0 = -grow / r.h, v1 = 1 - v0;
  vertex(x0, y0, u0, v1, s.top, -hx, -hy, r, s);
  vertex(x1, y0, u1, v1, s.top, hx, -hy, r, s);
  vertex(x1, y1, u1, v0, s.bottom, hx, hy, r, s);
  vertex(x0, y0, u0, v1, s.top, -hx, -hy, r, s);
  vertex(x1, y1, u1, v0, s.bottom, hx, hy, r, s);
  vertex(x0, y1, u0, v0, s.bottom, -hx, hy, r, s);
}

void Draw2D::frame(const Rect& r, float t, eng::Color c) {
  rect({r.x, r.y, r.w, t}, c);
  rect({r.x, r.y + r.h - t, r.w, t}, c);
  // The sides leave out the corners, so a translucent colour isn't blended twice there. With h 50
  // and t 2 they are 46 high; once 2 * t reaches h, quad drops them.
  rect({r.x, r.y + t, t, r.h - 2 * t}, c);
  rect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

void Draw2D::flush() {
  if (verts_.empty() || !prog_) return;
  glUseProgram(prog_);
  setUniform(prog_, "uScreen", eng::Vec2(float(fbW_), float(fbH_)));
  setUniform(prog_, "uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, batchTex_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(float)), verts_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts_.size() / kFloats));
  glBindVertexArray(0);
  verts_.clear();
}

void Draw2D::applyClip() {
  if (clips_.empty()) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  const Rect& c = clips_.back();
  glEnable(GL_SCISSOR_TEST);
  // GL scissor is bottom-left based.
  int x = int(std::floor(c.x)), y = int(std::floor(c.y));
  // Rounded outwards so that partly covered pixels stay visible: x 10.3 and width 5.2 give 10 to
  // 16.
  int w = int(std::ceil(c.x + c.w)) - x, h = int(std::ceil(c.y + c.h)) - y;
  // In a framebuffer 600 high, y 10 and h 50 start at 540 from the bottom. A negative size would
  // be a GL error, hence the max.
  glScissor(x, fbH_ - (y + h), std::max(0, w), std::max(0, h));
}

void Draw2D::pushClip(const Rect& r) {
  // Quads batched so far belong to the old clip and have to be drawn before the scissor changes.
  flush();
  clips_.push_back(clips_.empty() ? r : intersect(clips_.back(), r));
  applyClip();
}

void Draw2D::popClip() {
  flush();
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

void Draw2D::end() {
  flush();
  clips_.clear();
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace render
