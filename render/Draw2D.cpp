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
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = texture(uTex, vUv) * vColor; }
)";

GLuint makeTexture(int size, const std::vector<uint8_t>& rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  uploadMipmapped(rgba.data(), size, size, false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// White with a soft alpha edge: a filled disc, or a ring of the given relative width.
GLuint makeRound(int size, float ringWidth) {
  std::vector<uint8_t> px(size_t(size) * size_t(size) * 4, 255);
  const float c = (size - 1) * 0.5f, r = size * 0.5f - 1.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x - c, y - c);
      float a = std::clamp(r - d + 0.5f, 0.f, 1.f);
      if (ringWidth > 0) a *= std::clamp(d - (r - ringWidth * r) + 0.5f, 0.f, 1.f);
      px[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = uint8_t(a * 255);
    }
  return makeTexture(size, px);
}

}  // namespace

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
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  white_ = makeTexture(1, {255, 255, 255, 255});
  disc_ = makeRound(128, 0);
  ring_ = makeRound(128, 0.12f);
  return true;
}

void Draw2D::shutdown() {
  if (prog_) glDeleteProgram(prog_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  GLuint t[3] = {white_, disc_, ring_};
  glDeleteTextures(3, t);
  prog_ = vbo_ = vao_ = white_ = disc_ = ring_ = 0;
}

void Draw2D::begin(int w, int h) {
  fbW_ = std::max(1, w);
  fbH_ = std::max(1, h);
  verts_.clear();
  clips_.clear();
  batchTex_ = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbW_, fbH_);
}

void Draw2D::quad(const Rect& r, GLuint tex, eng::Color c, float u0, float v0, float u1, float v1) {
  if (!prog_ || r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  if (!tex) tex = white_;
  if (tex != batchTex_) {
    flush();
    batchTex_ = tex;
  }
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  // Screen y grows down: the top edge gets v1.
  const float q[6][4] = {{x0, y0, u0, v1}, {x1, y0, u1, v1}, {x1, y1, u1, v0},
                         {x0, y0, u0, v1}, {x1, y1, u1, v0}, {x0, y1, u0, v0}};
  for (auto& v : q) verts_.insert(verts_.end(), {v[0], v[1], v[2], v[3], c.r, c.g, c.b, c.a});
}

void Draw2D::frame(const Rect& r, float t, eng::Color c) {
  rect({r.x, r.y, r.w, t}, c);
  rect({r.x, r.y + r.h - t, r.w, t}, c);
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
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts_.size() / 8));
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
  int w = int(std::ceil(c.x + c.w)) - x, h = int(std::ceil(c.y + c.h)) - y;
  glScissor(x, fbH_ - (y + h), std::max(0, w), std::max(0, h));
}

void Draw2D::pushClip(const Rect& r) {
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
