#include "render/Renderer.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtc/matrix_access.hpp>

#include <algorithm>
#include <initializer_list>
#include <array>
#include <chrono>
#include <cstring>
#include <cctype>
#include <cstdlib>
#include <string>
#include <cmath>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "render/GlUtil.h"
#include "render/Scenery.h"

namespace render {

using eng::Mat4;
using eng::Vec3;
using eng::Vec4;

// ===================================================================== shaders

namespace {

// The lit program. Everything that is linear across a triangle is worked out per vertex
// (the sun's angle, the fog, the place in the shadow map): Mesa's software rasteriser pays
// for every instruction of the fragment shader on every pixel, so that side only does what
// must be done per pixel.
// With RIG set, the parts of one figure come in one draw: each vertex names its part,
// whose matrices sit in a uniform array.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#if RIG
layout(location = 4) in float aPart;
uniform mat4 uModels[RIG_PARTS];
uniform mat3 uNormals[RIG_PARTS];
#else
uniform mat4 uModel;
uniform mat3 uNormalMat;
#endif
uniform mat4 uViewProj;
uniform mat4 uLightVP;     // world to shadow-map texture space: x, y, depth in 0..1
uniform vec3 uLightDir;    // the way the light travels
uniform vec4 uColor;
uniform float uAlpha;
uniform vec3 uCamPos;
uniform vec3 uCamFwd;
uniform vec2 uFog;         // start, 1 / (end - start)
uniform float uShadowTexel;  // one texel of the park's map, in its depth units
#if TIGHT
uniform mat4 uTightVP;     // world to the skater's own map, texture space
uniform float uTightBias;
out vec3 vTight;
#endif
out vec2 vUv;
out vec4 vColor;
out float vNdl;            // the sun's cosine on the outward side; negative when it is behind
out float vFog;            // unclamped: only a clamp of a linear value stays exact per pixel
out vec3 vShadow;          // shadow-map place and the depth to compare, bias taken off
invariant gl_Position;
void main() {
#if RIG
  int k = int(aPart + 0.5);
  vec4 w = uModels[k] * vec4(aPos, 1.0);
  vec3 n = normalize(uNormals[k] * aNormal);
#else
  vec4 w = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormalMat * aNormal);
#endif
  vUv = aUv;
  vColor = uColor * aColor * vec4(1.0, 1.0, 1.0, uAlpha);
  vNdl = dot(n, -uLightDir);
  // Fog by the distance along the view, which a triangle interpolates exactly (the ground
  // is one quad of 600 m).
  vFog = (dot(w.xyz - uCamPos, uCamFwd) - uFog.x) * uFog.y;
  vec3 p = (uLightVP * w).xyz;
  p.z -= uShadowTexel * (1.5 + 3.0 * (1.0 - clamp(vNdl, 0.0, 1.0)));
  vShadow = p;
#if TIGHT
  vTight = (uTightVP * w).xyz - vec3(0.0, 0.0, uTightBias);
#endif
  gl_Position = uViewProj * w;
}
)";

const char* kRigDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in float aPart;
uniform mat4 uModels[RIG_PARTS];
uniform mat4 uMVP;
void main() { gl_Position = uMVP * (uModels[int(aPart + 0.5)] * vec4(aPos, 1.0)); }
)";

// Compiled in variants (with or without shadows, with or without a picture) so no pixel
// pays for what its draw does not use: Mesa's software rasteriser runs both sides of a branch.
// Every instruction here costs about a tenth of a millisecond a frame at 1280 x 720 there.
const char* kLitFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vNdl;
in float vFog;
in vec3 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
#if TIGHT
in vec3 vTight;
uniform sampler2DShadow uTight;
#endif
uniform vec3 uEmission;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uTint;        // rgb, a = how much
uniform vec3 uFogColor;
uniform vec2 uShadowRim;   // the fade at the map's rim: lit = k * max(|x - 0.5|, |y - 0.5|) - b
out vec4 outColor;
void main() {
  vec4 base = vColor;
#if TEXTURED
  base *= texture(uTex, vUv);
#endif
  float ndl = max(gl_FrontFacing ? vNdl : -vNdl, 0.0);
#if SHADOWS
  {
    // One bilinear compare (the sampler filters the 2 x 2 compares under the point): a
    // smooth edge instead of stair steps. Near the map's rim the shadow fades out.
    float s = texture(uShadow, vShadow);
    vec2 r = abs(vShadow.xy - 0.5);
    s = max(s, clamp(max(r.x, r.y) * uShadowRim.x - uShadowRim.y, 0.0, 1.0));
#if TIGHT
    // The player's skater in its own map, one bilinear compare (each tap costs about as
    // much as the rest of this shader on a software rasteriser): a soft edge of 2 cm.
    // Outside that map its border reads as lit.
    s = min(s, texture(uTight, vTight));
#endif
    ndl *= s;
  }
#endif
  vec3 c = base.rgb * (uAmbient + uLightColor * ndl) + uEmission;
  c = mix(c, uFogColor, clamp(vFog, 0.0, 0.85));
  c = mix(c, uTint.rgb, uTint.a);
  outColor = vec4(c, base.a);
}
)";

// The sky: a gradient from the haze at the horizon to a deeper blue overhead, drawn only
// where nothing else was (at the far plane, after the opaque pass).
// Drawn as a grid of 16 x 24 cells over the screen whose corners take the colour of their
// direction: a pixel only blends the colours of its cell (cheap on a software rasteriser).
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec3 vColor;
const int kCols = 16, kRows = 24;
void main() {
  int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
  int cx = cell % kCols, cy = cell / kCols;
  // Two triangles a cell: (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(cx + dx) / float(kCols), float(cy + dy) / float(kRows)) * 2.0 - 1.0;
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 d = normalize(w.xyz / w.w - uCamPos);
  // Below the horizon (only seen where no floor is drawn): the haze darkening to land.
  vColor = d.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(clamp(d.y, 0.0, 1.0)))
                      : mix(uHorizon, uHorizon * vec3(0.55, 0.62, 0.5), sqrt(clamp(-d.y * 4.0, 0.0, 1.0)));
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
)";

// The scenery round the park (render/Scenery.h): lit and hazed per vertex, so a pixel only
// blends colours. The hills move with the camera and come hazed already.
const char* kSceneryVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in float aFollow;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uHaze;
out vec3 vColor;
void main() {
  vec3 p = aPos + vec3(uCamPos.x, 0.0, uCamPos.z) * aFollow;
  vec3 lit = aColor * (uAmbient + uLightColor * max(dot(aNormal, -uLightDir), 0.0));
  float haze = clamp(1.0 - exp(-max(distance(p, uCamPos) - 30.0, 0.0) / 800.0), 0.0, 0.6);
  vColor = aFollow > 0.5 ? aColor : mix(lit, uHaze, haze);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";
const char* kSceneryFs = R"(#version 330 core
in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
)";

const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPos, 1.0); }
)";
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

const char* kFxVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
const char* kFxFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (c.a < 0.004) discard;
  outColor = c;
}
)";

const char* kQuadVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kBlurFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uStep;
out vec4 outColor;
void main() {
  const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
  vec3 c = texture(uTex, vUv).rgb * w[0];
  for (int i = 1; i < 5; ++i) {
    c += texture(uTex, vUv + uStep * float(i)).rgb * w[i];
    c += texture(uTex, vUv - uStep * float(i)).rgb * w[i];
  }
  outColor = vec4(c, 1.0);
}
)";
const char* kCompFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uGlow;
uniform vec4 uArea;      // the part of the screen the glow covers, in uv
uniform float uStrength;
out vec4 outColor;
void main() {
  outColor = vec4(texture(uGlow, uArea.xy + vUv * uArea.zw).rgb * uStrength, 1.0);
}
)";
// Edge smoothing (after the well-known fast approximate method) done while the scene is
// copied into the window, so smoothing and scaling up cost one pass together. Four taps
// half a texel out on the diagonals (each a filtered mean of four texels) find the edge and
// its direction; two more along the edge blend across it. Flat areas keep the centre tap.
const char* kFxaaFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;   // one texel of the scene picture, in uv
out vec4 outColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uScene, vUv).rgb;
  float nw = luma(texture(uScene, vUv + vec2(-0.5, 0.5) * uTexel).rgb);
  float ne = luma(texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb);
  float sw = luma(texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb);
  float se = luma(texture(uScene, vUv + vec2(0.5, -0.5) * uTexel).rgb);
  float lm = luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -4.0, 4.0) * uTexel;
  vec3 a = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb + texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
  // Low contrast (flat or already smooth): the picture as it is.
  outColor = vec4(hi - lo < max(0.05, hi * 0.125) ? m : a, 1.0);
}
)";

const char* kGlowSrcFs = R"(#version 330 core
uniform vec3 uGlowColor;   // black for the surfaces that only hide the glow behind them
out vec4 outColor;
void main() { outColor = vec4(uGlowColor, 1.0); }
)";

struct Plane {
  Vec3 n;
  float d;
};
using Frustum = std::array<Plane, 6>;

Frustum frustumOf(const Mat4& m) {
  Frustum f;
  Vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
  Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(p[i]));
    if (len <= 0) len = 1;
    f[size_t(i)] = {Vec3(p[i]) / len, p[i].w / len};
  }
  return f;
}

bool boxVisible(const Frustum& f, const Vec3& mn, const Vec3& mx) {
  for (const auto& p : f) {
    Vec3 v{p.n.x >= 0 ? mx.x : mn.x, p.n.y >= 0 ? mx.y : mn.y, p.n.z >= 0 ? mx.z : mn.z};
    if (glm::dot(p.n, v) + p.d < 0) return false;
  }
  return true;
}

void worldBox(const Mat4& m, const Vec3& lmn, const Vec3& lmx, Vec3& mn, Vec3& mx) {
  // Arvo's method: transform the centre, grow by the absolute matrix times the extent.
  Vec3 c = (lmn + lmx) * 0.5f, e = (lmx - lmn) * 0.5f;
  Vec3 wc = Vec3(m * Vec4(c, 1));
  Vec3 we{0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) we[i] += std::abs(m[j][i]) * e[j];
  mn = wc - we;
  mx = wc + we;
}

// The screen rectangle (NDC, x0 y0 x1 y1) a world box covers; all of it when the box
// reaches behind the camera.
Vec4 screenRect(const Mat4& viewProj, const Vec3& mn, const Vec3& mx) {
  Vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
  for (int i = 0; i < 8; ++i) {
    Vec3 p{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
    Vec4 c = viewProj * Vec4(p, 1);
    if (c.w <= 1e-4f) return Vec4(-1, -1, 1, 1);
    r.x = std::min(r.x, c.x / c.w);
    r.y = std::min(r.y, c.y / c.w);
    r.z = std::max(r.z, c.x / c.w);
    r.w = std::max(r.w, c.y / c.w);
  }
  return Vec4(std::max(r.x, -1.f), std::max(r.y, -1.f), std::min(r.z, 1.f), std::min(r.w, 1.f));
}

// The NDC rectangle of a box given by its corners (bit 0, 1, 2 of the index pick one of its
// three edge directions), cut at the near plane: a box the camera stands in or beside still
// gets the part of the screen it really covers.
Vec4 screenRectOf(const Mat4& viewProj, const std::array<Vec3, 8>& corner) {
  Vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
  const float nearW = 1e-3f;
  std::array<Vec4, 8> c;
  for (int i = 0; i < 8; ++i) c[size_t(i)] = viewProj * Vec4(corner[size_t(i)], 1);
  auto add = [&](const Vec4& q) {
    r = Vec4(std::min(r.x, q.x / q.w), std::min(r.y, q.y / q.w), std::max(r.z, q.x / q.w), std::max(r.w, q.y / q.w));
  };
  for (int i = 0; i < 8; ++i) {
    const Vec4& a = c[size_t(i)];
    if (a.w > nearW) add(a);
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;
      const Vec4& b = c[size_t(i | bit)];
      if ((a.w > nearW) != (b.w > nearW)) add(glm::mix(a, b, (nearW - a.w) / (b.w - a.w)));
    }
  }
  if (r.z < r.x) return Vec4(0);
  return Vec4(std::clamp(r.x, -1.f, 1.f), std::clamp(r.y, -1.f, 1.f), std::clamp(r.z, -1.f, 1.f), std::clamp(r.w, -1.f, 1.f));
}

// The park's shadow map: metres from its centre to its sides, and its depth range.
constexpr float kParkShadowRadius = 16.f, kParkShadowNear = 1.f, kParkShadowFar = 260.f;

bool overlaps(const Vec4& a, const Vec4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

GLuint makeTex(GLenum internal, int w, int h, GLenum format, GLenum type, GLenum filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

GLuint makeDisc(int size) {
  std::vector<uint8_t> px(size_t(size) * size_t(size) * 4, 255);
  float c = (size - 1) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x - c, y - c) / (size * 0.5f);
      float a = std::clamp(1.f - d, 0.f, 1.f);
      px[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = uint8_t(std::sqrt(a) * 255);
    }
  GLuint t = makeTex(GL_RGBA8, size, size, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return t;
}


Vec3 rgb(const eng::Color& c) { return {c.r, c.g, c.b}; }
// The haze at the horizon: the camera's sky colour washed out. Distant fog fades to it.
Vec3 horizonOf(const eng::Color& sky) { return glm::mix(Vec3(sky.r, sky.g, sky.b), Vec3(0.93f, 0.95f, 0.97f), 0.45f); }

}  // namespace

// ===================================================================== mesh upload

struct Renderer::GpuMesh {
  std::weak_ptr<eng::Mesh> owner;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ebo = 0;
  struct Range {
    GLsizei first = 0, count = 0;
  };
  std::vector<Range> ranges;  // one per sub-mesh
  Vec3 bmin{0}, bmax{0};
  float winding = 1;   // +1: the triangles' cross products point along the normals
  bool valid = false;
  void release() {
    if (ebo) glDeleteBuffers(1, &ebo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = vbo = ebo = 0;
    valid = false;
  }
};

struct Renderer::Item {
  GpuMesh* gpu = nullptr;
  const eng::MeshRenderer* mr = nullptr;
  Mat4 model{1};
  glm::mat3 normalMat{1};
  float winding = 1;
  bool glowLayer = false;
  bool fxLayer = false;
  float dist = 0;
  Vec4 screen{-1, -1, 1, 1};  // NDC rectangle on screen
  bool batched = false;
  bool rigged = false;
};

namespace {
const eng::Transform* rootOf(const Renderer::Item& it) {
  return const_cast<eng::GameObject*>(it.mr->gameObject())->transform().root();
}

}  // namespace

// ===================================================================== figures

struct Renderer::Rig {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  size_t signature = 0;
  uint64_t seen = 0;
  std::vector<Item*> parts;  // this frame's, in the order of the part numbers
  const eng::Transform* root = nullptr;
  Vec3 bmin{0}, bmax{0};
  void release() {
    if (ebo) glDeleteBuffers(1, &ebo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = vbo = ebo = 0;
    count = 0;
  }
};

// ===================================================================== static batches

struct Renderer::Batches {
  struct Track {
    const eng::GameObject* go = nullptr;
    const eng::Mesh* mesh = nullptr;
    uint64_t meshVersion = 0, transformVersion = 0;
    size_t look = 0;
    bool eligible = false;
    int stable = 0;
    uint64_t seen = 0;
    bool member = false;
    int64_t cell = 0;
    Item* item = nullptr;
    int changes = 0;  // how often it changed: a blinking or flipping object waits longer
  };
  struct Group {
    GLuint tex = 0, vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
  };
  struct Cell {
    std::vector<Group> groups;
    Group shape;  // positions of every shadow caster in one draw, for the shadow and glow passes
    Vec3 bmin{0}, bmax{0};
    bool dirty = true;
  };
  std::unordered_map<const eng::MeshRenderer*, Track> tracks;
  std::unordered_map<int64_t, Cell> cells;
  static constexpr int kStableFrames = 30;  // frames without change before an object is merged
  static constexpr float kCellSize = 64;    // metres

  static void release(Group& g) {
    if (g.ebo) glDeleteBuffers(1, &g.ebo);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g = Group{};
  }
  static void release(Cell& c) {
    for (auto& g : c.groups) release(g);
    c.groups.clear();
    release(c.shape);
  }
  ~Batches() {
    for (auto& [k, c] : cells) release(c);
  }
};

namespace {
// Uploads interleaved float vertices and triangle indices into a new vertex array whose
// attributes 0, 1, ... take `sizes` floats each, in that order.
void uploadInterleaved(GLuint& vao, GLuint& vbo, GLuint& ebo, const std::vector<float>& v,
                       const std::vector<uint32_t>& idx, std::initializer_list<int> sizes) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ebo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  int total = 0;
  for (int n : sizes) total += n;
  size_t off = 0;
  GLuint a = 0;
  for (int n : sizes) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, n, GL_FLOAT, GL_FALSE, GLsizei(total * sizeof(float)),
                          reinterpret_cast<void*>(off * sizeof(float)));
    off += size_t(n);
    ++a;
  }
  glBindVertexArray(0);
}

size_t lookOf(const eng::MeshRenderer& mr) {
  // Everything of the materials that the merged vertices bake in.
  size_t h = mr.materials.size();
  auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  auto f = [&](float v) { mix(std::hash<float>()(v)); };
  for (const auto& m : mr.materials) {
    f(m.color.r); f(m.color.g); f(m.color.b); f(m.color.a);
    mix(std::hash<const void*>()(m.texture.get()));
    mix(std::hash<std::string>()(m.texturePath));
  }
  return h;
}

// A surface wider than two batch cells (the ground, the land round it): drawn on its own
// after everything in front of it, so its pixels are not shaded twice.
bool isFloor(const Renderer::Item& it) {
  Vec3 mn, mx;
  worldBox(it.model, it.gpu->bmin, it.gpu->bmax, mn, mx);
  return mx.x - mn.x > 128 || mx.z - mn.z > 128;
}

bool batchable(const Renderer::Item& it) {
  const eng::MeshRenderer& mr = *it.mr;
  if (it.glowLayer || it.fxLayer || mr.highlighted || mr.gameObject()->layer != eng::Layer::Default) return false;
  if (mr.mesh->normals.size() != mr.mesh->positions.size()) return false;
  // The floor stays apart: it is one draw anyway and must stay out of the shadow pass.
  if (mr.gameObject()->compareTag("Ground") || isFloor(it)) return false;
  for (const auto& m : mr.materials)
    if (m.transparent || m.color.a < 0.999f || m.emission.r > 0 || m.emission.g > 0 || m.emission.b > 0) return false;
  return true;
}
}  // namespace

struct Renderer::Particles {
  struct P {
    Vec3 pos, vel;
    float age, life, size;
  };
  std::vector<P> ps;
  float pending = 0;
  uint64_t seen = 0;
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Renderer::GpuMesh* Renderer::upload(const std::shared_ptr<eng::Mesh>& mesh) {
  if (!mesh) return nullptr;
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end() && it->second->owner.expired()) {
    it->second->release();
    meshes_.erase(it);
    it = meshes_.end();
  }
  if (it == meshes_.end()) {
    auto g = std::make_unique<GpuMesh>();
    g->owner = mesh;
    it = meshes_.emplace(mesh.get(), std::move(g)).first;
  }
  GpuMesh& g = *it->second;
  mesh->gpu = &g;
  if (g.version == mesh->version) return g.valid ? &g : nullptr;
  g.version = mesh->version;
  g.release();

  const auto& pos = mesh->positions;
  const size_t n = pos.size();
  std::vector<uint32_t> idx;
  g.ranges.clear();
  for (const auto& sm : mesh->subMeshes) {
    GpuMesh::Range r{GLsizei(idx.size()), 0};
    for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
      uint32_t a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
      if (a >= n || b >= n || c >= n) {
        eng::Log::warning("render: mesh " + mesh->name + " has indices past its vertices, not drawn");
        return nullptr;
      }
      idx.insert(idx.end(), {a, b, c});
    }
    r.count = GLsizei(idx.size()) - r.first;
    g.ranges.push_back(r);
  }
  if (n == 0 || idx.empty()) return nullptr;

  // Normals: the mesh's own, else smooth ones from the faces.
  std::vector<Vec3> normals = mesh->normals;
  bool own = normals.size() == n;
  if (!own) {
    normals.assign(n, Vec3(0));
    for (size_t i = 0; i < idx.size(); i += 3) {
      Vec3 f = glm::cross(pos[idx[i + 1]] - pos[idx[i]], pos[idx[i + 2]] - pos[idx[i]]);
      for (int k = 0; k < 3; ++k) normals[idx[i + size_t(k)]] += f;
    }
    for (auto& v : normals) v = glm::length(v) > 0 ? glm::normalize(v) : eng::kUp;
  }
  // Which way do the triangles wind? Content may use either order; the normals tell.
  double agree = 0;
  if (own) {
    for (size_t i = 0; i < idx.size(); i += 3) {
      Vec3 f = glm::cross(pos[idx[i + 1]] - pos[idx[i]], pos[idx[i + 2]] - pos[idx[i]]);
      Vec3 nn = normals[idx[i]] + normals[idx[i + 1]] + normals[idx[i + 2]];
      agree += glm::dot(f, nn) >= 0 ? 1 : -1;
    }
  }
  g.winding = agree >= 0 ? 1.f : -1.f;

  std::vector<float> v;
  v.reserve(n * 12);
  g.bmin = Vec3(1e30f);
  g.bmax = Vec3(-1e30f);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = pos[i];
    g.bmin = glm::min(g.bmin, p);
    g.bmax = glm::max(g.bmax, p);
    eng::Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : eng::Vec2(0);
    eng::Color c = i < mesh->colors.size() ? mesh->colors[i] : eng::Color{};
    v.insert(v.end(), {p.x, p.y, p.z, normals[i].x, normals[i].y, normals[i].z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }
  uploadInterleaved(g.vao, g.vbo, g.ebo, v, idx, {3, 3, 2, 4});
  g.valid = true;
  return &g;
}

void Renderer::sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second->owner.expired()) {
      it->second->release();
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = particles_.begin(); it != particles_.end();) {
    if (frame_ - it->second->seen > 2) it = particles_.erase(it);
    else ++it;
  }
  textures_->sweep();
}

void Renderer::updateBatches(std::vector<Item>& items) {
  if (!batches_) batches_ = std::make_unique<Batches>();
  Batches& B = *batches_;
  auto cellOf = [](const Vec3& c) {
    int64_t ix = int64_t(std::floor(c.x / Batches::kCellSize)), iz = int64_t(std::floor(c.z / Batches::kCellSize));
    return (ix << 32) ^ (iz & 0xffffffff);
  };
  for (auto& it : items) {
    auto& t = B.tracks[it.mr];
    const eng::GameObject* go = it.mr->gameObject();
    uint64_t tv = go->transform().version();
    bool elig = batchable(it);
    size_t look = lookOf(*it.mr);
    const bool fresh = t.seen == 0;
    if (fresh || t.seen + 1 != frame_ || t.go != go || t.mesh != it.mr->mesh.get() ||
        t.meshVersion != it.mr->mesh->version || t.transformVersion != tv || t.look != look || t.eligible != elig) {
      if (t.member) B.cells[t.cell].dirty = true;
      int changes = fresh ? 0 : std::min(t.changes + 1, 6);
      t = Batches::Track{go, it.mr->mesh.get(), it.mr->mesh->version, tv, look, elig, 0, 0, false, 0, nullptr, changes};
    } else {
      t.stable = std::min(t.stable + 1, 1 << 20);
    }
    t.seen = frame_;
    t.item = &it;
    if (t.eligible && !t.member && t.stable >= (Batches::kStableFrames << t.changes)) {
      Vec3 mn, mx;
      worldBox(it.model, it.gpu->bmin, it.gpu->bmax, mn, mx);
      t.member = true;
      t.cell = cellOf((mn + mx) * 0.5f);
      B.cells[t.cell].dirty = true;
    }
  }
  // Hidden or inactive renderers leave their cell at once; their record is kept a while so
  // one that comes back (a blinker) is merged again only after a longer wait.
  for (auto it = B.tracks.begin(); it != B.tracks.end();) {
    Batches::Track& t = it->second;
    if (t.seen != frame_ && t.member) {
      B.cells[t.cell].dirty = true;
      t.member = false;
    }
    if (t.seen != frame_) t.item = nullptr;
    if (frame_ - t.seen > 1200) it = B.tracks.erase(it);
    else ++it;
  }
  bool anyDirty = false;
  for (auto& [k, c] : B.cells) anyDirty |= c.dirty;
  if (anyDirty) {
    std::unordered_map<int64_t, std::vector<Item*>> members;
    for (auto& [mr, t] : B.tracks)
      if (t.member && B.cells[t.cell].dirty) members[t.cell].push_back(t.item);
    for (auto it = B.cells.begin(); it != B.cells.end();) {
      Batches::Cell& cell = it->second;
      if (!cell.dirty) {
        ++it;
        continue;
      }
      Batches::release(cell);
      cell.dirty = false;
      ++stats_.batchRebuilds;
      auto found = members.find(it->first);
      if (found == members.end()) {
        it = B.cells.erase(it);
        continue;
      }
      // Bake world-space vertices with the material colour, grouped by picture.
      struct Build {
        std::vector<float> v;
        std::vector<uint32_t> idx;
      };
      std::unordered_map<GLuint, Build> byTex;
      std::vector<float> shapePos;
      std::vector<uint32_t> shapeIdx;
      cell.bmin = Vec3(1e30f);
      cell.bmax = Vec3(-1e30f);
      static const eng::Material kDefault;
      for (Item* item : found->second) {
        const eng::Mesh& mesh = *item->mr->mesh;
        const auto& mats = item->mr->materials;
        Vec3 mn, mx;
        worldBox(item->model, item->gpu->bmin, item->gpu->bmax, mn, mx);
        cell.bmin = glm::min(cell.bmin, mn);
        cell.bmax = glm::max(cell.bmax, mx);
        const bool flip = item->winding < 0;  // keep every baked triangle wound the outward way
        std::vector<int64_t> remap(mesh.positions.size());
        // The shadow shape holds only what casts shadows (the land round the park does not).
        if (item->mr->castShadows) {
          const uint32_t base = uint32_t(shapePos.size() / 3);
          for (const Vec3& q : mesh.positions) {
            Vec3 wp = Vec3(item->model * Vec4(q, 1));
            shapePos.insert(shapePos.end(), {wp.x, wp.y, wp.z});
          }
          for (const auto& sm : mesh.subMeshes)
            for (size_t i = 0; i + 2 < sm.indices.size(); i += 3)
              if (sm.indices[i] < mesh.positions.size() && sm.indices[i + 1] < mesh.positions.size() &&
                  sm.indices[i + 2] < mesh.positions.size())
                shapeIdx.insert(shapeIdx.end(), {base + sm.indices[i], base + sm.indices[i + 1], base + sm.indices[i + 2]});
        }
        for (size_t sidx = 0; sidx < mesh.subMeshes.size(); ++sidx) {
          const eng::Material& m = mats.empty() ? kDefault : mats[std::min(sidx, mats.size() - 1)];
          GLuint tex = m.texture ? textures_->get(m.texture) : textures_->byPath(m.texturePath);
          Build& b = byTex[tex];
          std::fill(remap.begin(), remap.end(), -1);
          const auto& ind = mesh.subMeshes[sidx].indices;
          for (size_t i = 0; i + 2 < ind.size(); i += 3) {
            uint32_t tri[3] = {ind[i], ind[i + 1], ind[i + 2]};
            if (flip) std::swap(tri[1], tri[2]);
            for (uint32_t vi : tri) {
              if (remap[vi] < 0) {
                remap[vi] = int64_t(b.v.size() / 12);
                Vec3 p = Vec3(item->model * Vec4(mesh.positions[vi], 1));
                Vec3 n = item->normalMat * mesh.normals[vi];
                float len = glm::length(n);
                n = len > 0 ? n / len : eng::kUp;
                eng::Vec2 uv = vi < mesh.uvs.size() ? mesh.uvs[vi] : eng::Vec2(0);
                eng::Color c = vi < mesh.colors.size() ? mesh.colors[vi] : eng::Color{};
                b.v.insert(b.v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r * m.color.r, c.g * m.color.g,
                                       c.b * m.color.b, c.a * m.color.a});
              }
              b.idx.push_back(uint32_t(remap[vi]));
            }
          }
        }
      }
      if (!shapeIdx.empty()) {
        Batches::Group& g = cell.shape;
        g.count = GLsizei(shapeIdx.size());
        uploadInterleaved(g.vao, g.vbo, g.ebo, shapePos, shapeIdx, {3});
      }
      for (auto& [tex, b] : byTex) {
        if (b.idx.empty()) continue;
        Batches::Group g;
        g.tex = tex;
        g.count = GLsizei(b.idx.size());
        uploadInterleaved(g.vao, g.vbo, g.ebo, b.v, b.idx, {3, 3, 2, 4});
        cell.groups.push_back(g);
      }
      ++it;
    }
  }
  for (auto& [mr, t] : B.tracks)
    if (t.member) {
      t.item->batched = true;
      ++stats_.batched;
    }
}

void Renderer::drawBatches(const Mat4& viewProj, int pass, int near) {
  if (!batches_) return;
  // near: -1 every cell, 0 the cells the skater's shadow cannot reach, 1 those it can.
  auto pick = [&](const Batches::Cell& c) {
    if (near < 0) return true;
    const bool touches = glm::all(glm::lessThanEqual(c.bmin, tightMax_)) && glm::all(glm::lessThanEqual(tightMin_, c.bmax));
    return touches == (near == 1);
  };
  const Frustum f = frustumOf(viewProj);
  if (pass != 0) {
    GLuint prog = pass == 1 ? depthProg_ : glowSrcProg_;
    glUseProgram(prog);
    glUniformMatrix4fv(glGetUniformLocation(prog, "uMVP"), 1, GL_FALSE, glm::value_ptr(viewProj));
    if (pass == 2) glUniform3f(glGetUniformLocation(prog, "uGlowColor"), 0, 0, 0);
    for (auto& [k, c] : batches_->cells) {
      if (c.groups.empty() || !c.shape.vao || !boxVisible(f, c.bmin, c.bmax)) continue;
      glBindVertexArray(c.shape.vao);
      glDrawElements(GL_TRIANGLES, c.shape.count, GL_UNSIGNED_INT, nullptr);
      if (pass == 1) ++stats_.shadowDraws;
    }
    glBindVertexArray(0);
    return;
  }
  // Visible groups sorted by picture: one program and texture change per picture.
  std::vector<const Batches::Group*> groups;
  for (auto& [k, c] : batches_->cells) {
    if (c.groups.empty() || !pick(c) || !boxVisible(f, c.bmin, c.bmax)) continue;
    for (const auto& g : c.groups) groups.push_back(&g);
  }
  std::sort(groups.begin(), groups.end(), [](const Batches::Group* a, const Batches::Group* b) { return a->tex < b->tex; });
  const Mat4 id(1);
  const glm::mat3 id3(1);
  glFrontFace(frontCcw_ ? GL_CCW : GL_CW);
  const LitProg* cur = nullptr;
  GLuint curTex = ~0u;
  for (const Batches::Group* g : groups) {
    const LitProg& L = litFor(g->tex != 0);
    if (&L != cur) {
      cur = &L;
      glUseProgram(L.prog);
      glUniformMatrix4fv(L.model, 1, GL_FALSE, glm::value_ptr(id));
      glUniformMatrix3fv(L.normal, 1, GL_FALSE, glm::value_ptr(id3));
      glUniform4f(L.color, 1, 1, 1, 1);
      glUniform3f(L.emission, 0, 0, 0);
      glUniform4f(L.tint, 0, 0, 0, 0);
      glUniform1f(L.alpha, 1);
    }
    if (g->tex && g->tex != curTex) {
      glBindTexture(GL_TEXTURE_2D, g->tex);
      curTex = g->tex;
    }
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.batchDraws;
    stats_.triangles += g->count / 3;
  }
  glBindVertexArray(0);
}

namespace {
// A part that can go into a figure draw: plain opaque colours without a picture, normal
// layer, casts shadows, has its own normals.
bool riggable(const Renderer::Item& it) {
  const eng::MeshRenderer& mr = *it.mr;
  if (it.batched || it.glowLayer || it.fxLayer || mr.highlighted || !mr.castShadows) return false;
  if (mr.gameObject()->layer != eng::Layer::Default || mr.gameObject()->compareTag("Ground")) return false;
  if (mr.mesh->normals.size() != mr.mesh->positions.size()) return false;
  for (const auto& m : mr.materials)
    if (m.transparent || m.color.a < 0.999f || m.texture || !m.texturePath.empty() || m.emission.r > 0 ||
        m.emission.g > 0 || m.emission.b > 0)
      return false;
  return true;
}
}  // namespace

void Renderer::updateRigs(std::vector<Item>& items) {
  if (!rigDepthProg_) return;  // the figure programs did not build here
  std::unordered_map<const eng::Transform*, std::vector<Item*>> byRoot;
  std::vector<const eng::Transform*> order;  // first-seen order keeps the part numbers steady
  for (auto& it : items) {
    if (!riggable(it)) continue;
    const eng::Transform* root = const_cast<eng::GameObject*>(it.mr->gameObject())->transform().root();
    auto& v = byRoot[root];
    if (v.empty()) order.push_back(root);
    v.push_back(&it);
  }
  for (const eng::Transform* root : order) {
    auto& parts = byRoot[root];
    if (parts.size() < 2) continue;
    // Even shares when a figure has more parts than one draw takes.
    const size_t chunks = (parts.size() + kRigParts - 1) / kRigParts;
    const size_t share = (parts.size() + chunks - 1) / chunks;
    for (size_t first = 0, chunk = 0; first < parts.size(); first += share, ++chunk) {
      const size_t n = std::min(parts.size() - first, share);
      if (n < 2) break;
      auto& slot = rigs_[reinterpret_cast<uintptr_t>(root) + chunk];
      if (!slot) slot = std::make_unique<Rig>();
      Rig& r = *slot;
      r.parts.assign(parts.begin() + long(first), parts.begin() + long(first + n));
      r.root = root;
      r.seen = frame_;
      size_t sig = n;
      auto mix = [&](size_t v) { sig ^= v + 0x9e3779b97f4a7c15ull + (sig << 6) + (sig >> 2); };
      for (Item* it : r.parts) {
        mix(std::hash<const void*>()(it->mr));
        mix(std::hash<const void*>()(it->mr->mesh.get()));
        mix(size_t(it->mr->mesh->version));
        mix(lookOf(*it->mr));
        mix(it->winding < 0 ? 1 : 2);
      }
      r.bmin = Vec3(1e30f);
      r.bmax = Vec3(-1e30f);
      for (Item* it : r.parts) {
        it->rigged = true;
        Vec3 mn, mx;
        worldBox(it->model, it->gpu->bmin, it->gpu->bmax, mn, mx);
        r.bmin = glm::min(r.bmin, mn);
        r.bmax = glm::max(r.bmax, mx);
      }
      if (r.vao && r.signature == sig) continue;
      // Local vertices with the part number and the material colour baked in; triangles of
      // mirrored parts turned so every one winds the outward way.
      r.release();
      r.signature = sig;
      ++stats_.rigRebuilds;
      std::vector<float> v;
      std::vector<uint32_t> idx;
      static const eng::Material kDefault;
      for (size_t k = 0; k < r.parts.size(); ++k) {
        const Item* it = r.parts[k];
        const eng::Mesh& mesh = *it->mr->mesh;
        const auto& mats = it->mr->materials;
        const bool flip = it->winding < 0;
        std::vector<int64_t> remap(mesh.positions.size());
        for (size_t sidx = 0; sidx < mesh.subMeshes.size(); ++sidx) {
          const eng::Material& m = mats.empty() ? kDefault : mats[std::min(sidx, mats.size() - 1)];
          std::fill(remap.begin(), remap.end(), -1);
          const auto& ind = mesh.subMeshes[sidx].indices;
          for (size_t i = 0; i + 2 < ind.size(); i += 3) {
            uint32_t tri[3] = {ind[i], ind[i + 1], ind[i + 2]};
            if (flip) std::swap(tri[1], tri[2]);
            for (uint32_t vi : tri) {
              if (remap[vi] < 0) {
                remap[vi] = int64_t(v.size() / 13);
                const Vec3& p = mesh.positions[vi];
                const Vec3& nn = mesh.normals[vi];
                eng::Vec2 uv = vi < mesh.uvs.size() ? mesh.uvs[vi] : eng::Vec2(0);
                eng::Color c = vi < mesh.colors.size() ? mesh.colors[vi] : eng::Color{};
                v.insert(v.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r * m.color.r, c.g * m.color.g,
                                   c.b * m.color.b, c.a * m.color.a, float(k)});
              }
              idx.push_back(uint32_t(remap[vi]));
            }
          }
        }
      }
      if (idx.empty()) continue;
      r.count = GLsizei(idx.size());
      uploadInterleaved(r.vao, r.vbo, r.ebo, v, idx, {3, 3, 2, 4, 1});
    }
  }
  for (auto it = rigs_.begin(); it != rigs_.end();) {
    if (it->second->seen != frame_) {
      it->second->release();
      it = rigs_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::drawRigs(const Mat4& viewProj, int pass) {
  // Pass 1 (the park's map) leaves out the skater with a map of its own; pass 3 draws only it.
  const bool depthOnly = pass != 0;
  if (rigs_.empty()) return;
  const Frustum f = frustumOf(viewProj);
  const int variant = litShadows_ ? 1 : 0;
  const LitProg& L = rigLit_[variant];
  if (pass == 0) {
    glUseProgram(L.prog);
    glUniform4f(L.color, 1, 1, 1, 1);
    glUniform3f(L.emission, 0, 0, 0);
    glUniform4f(L.tint, 0, 0, 0, 0);
    glUniform1f(L.alpha, 1);
    glFrontFace(frontCcw_ ? GL_CCW : GL_CW);
  } else {
    glUseProgram(rigDepthProg_);
    glUniformMatrix4fv(glGetUniformLocation(rigDepthProg_, "uMVP"), 1, GL_FALSE, glm::value_ptr(viewProj));
  }
  const GLint locModels = !depthOnly ? rigModels_[variant] : glGetUniformLocation(rigDepthProg_, "uModels");
  std::vector<Mat4> models;
  std::vector<glm::mat3> normals;
  for (auto& [key, rp] : rigs_) {
    Rig& r = *rp;
    if (pass == 1 && tightRoot_ && r.root == tightRoot_) continue;
    if (pass == 3 && r.root != tightRoot_) continue;
    if (!r.vao || !boxVisible(f, r.bmin, r.bmax)) {
      if (pass == 0) stats_.culled += int(r.parts.size());
      continue;
    }
    models.clear();
    normals.clear();
    for (Item* it : r.parts) {
      models.push_back(it->model);
      normals.push_back(it->normalMat);
    }
    glUniformMatrix4fv(locModels, GLsizei(models.size()), GL_FALSE, glm::value_ptr(models[0]));
    if (pass == 0) {
      glUniformMatrix3fv(rigNormals_[variant], GLsizei(normals.size()), GL_FALSE, glm::value_ptr(normals[0]));
      ++stats_.rigs;
      stats_.drawn += int(r.parts.size());
      stats_.triangles += r.count / 3;
    } else {
      ++stats_.shadowDraws;
    }
    glBindVertexArray(r.vao);
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
}

// ===================================================================== setup

namespace {
// The lit fragment shader in one variant: with or without shadows and a picture.
// With TIGHT, the skater's own shadow map as well (see kLitFs).
std::string litFs(int shadows, bool textured) {
  return std::string("#version 330 core\n#define SHADOWS ") + (shadows > 0 ? "1" : "0") + "\n#define TIGHT " +
         (shadows > 1 ? "1" : "0") + "\n#define TEXTURED " + (textured ? "1" : "0") + "\n" + kLitFs;
}
std::string rigParts() { return "#define RIG_PARTS " + std::to_string(Renderer::kRigParts) + "\n"; }
}  // namespace

// Each lit variant is built the first time a frame needs it: a park with shadows never
// uses the plain ones, and every program costs the driver memory to compile.
bool Renderer::ensureLit(int v) {
  LitProg& L = lit_[v];
  if (L.prog || litTried_[v]) return L.prog != 0;
  litTried_[v] = true;
  const std::string fs = litFs(v / 2, v & 1);
  const std::string vs = std::string("#version 330 core\n#define RIG 0\n#define TIGHT ") + (v >= 4 ? "1" : "0") + "\n" + kLitVs;
  L.prog = buildProgram("lit", vs.c_str(), fs.c_str());
  if (!L.prog) return false;
  L.model = glGetUniformLocation(L.prog, "uModel");
  L.normal = glGetUniformLocation(L.prog, "uNormalMat");
  L.color = glGetUniformLocation(L.prog, "uColor");
  L.emission = glGetUniformLocation(L.prog, "uEmission");
  L.tint = glGetUniformLocation(L.prog, "uTint");
  L.alpha = glGetUniformLocation(L.prog, "uAlpha");
  return true;
}

void Renderer::ensureRigLit(int v) {
  LitProg& L = rigLit_[v];
  if (!rigDepthProg_ || L.prog) return;
  const std::string vs = "#version 330 core\n#define RIG 1\n#define TIGHT 0\n" + rigParts() + kLitVs;
  const std::string fs = litFs(v, false);
  L.prog = buildProgram("lit figure", vs.c_str(), fs.c_str());
  if (!L.prog) {
    // Figures go back to being drawn part by part.
    eng::Log::warning("render: figures are drawn part by part on this driver");
    for (auto& [k, r] : rigs_) r->release();
    rigs_.clear();
    for (auto& R : rigLit_) {
      if (R.prog) glDeleteProgram(R.prog);
      R = LitProg{};
    }
    glDeleteProgram(rigDepthProg_);
    rigDepthProg_ = 0;
    return;
  }
  L.color = glGetUniformLocation(L.prog, "uColor");
  L.emission = glGetUniformLocation(L.prog, "uEmission");
  L.tint = glGetUniformLocation(L.prog, "uTint");
  L.alpha = glGetUniformLocation(L.prog, "uAlpha");
  rigModels_[v] = glGetUniformLocation(L.prog, "uModels");
  rigNormals_[v] = glGetUniformLocation(L.prog, "uNormals");
}

bool Renderer::init(Textures* textures, TextCache* text) {
  textures_ = textures;
  text_ = text;
  for (bool& t : litTried_) t = false;
  // One variant now, so a driver that cannot build the lit program fails here; the others
  // come on first use.
  const bool litOk = ensureLit(2);
  // Figure programs: optional. Where they do not build, figures are drawn part by part.
  GLint vertexUniforms = 0;
  glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &vertexUniforms);
  if (litOk && vertexUniforms >= kRigParts * (16 + 12) + 64) {
    std::string dvs = "#version 330 core\n" + rigParts() + kRigDepthVs;
    rigDepthProg_ = buildProgram("depth figure", dvs.c_str(), kDepthFs);
  }
  if (litOk && !rigDepthProg_) eng::Log::warning("render: figures are drawn part by part on this driver");
  depthProg_ = buildProgram("depth", kDepthVs, kDepthFs);
  fxProg_ = buildProgram("fx", kFxVs, kFxFs);
  // The glow and smoothing programs are built on first use (see ensureGlow and drawScene):
  // many runs never need them, and each costs the driver memory to compile.
  glowTried_ = fxaaTried_ = false;
  // A software rasteriser pays several milliseconds for the smoothing pass at 1280 x 720
  // (about four times a plain copy): left off there unless asked for.
  {
    const GLubyte* name = glGetString(GL_RENDERER);
    std::string r = name ? reinterpret_cast<const char*>(name) : "";
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    softwareGl_ = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                  r.find("swiftshader") != std::string::npos || r.find("swrast") != std::string::npos;
  }
  skyProg_ = buildProgram("sky", kSkyVs, kSkyFs);
  sceneryProg_ = buildProgram("scenery", kSceneryVs, kSceneryFs);
  if (!litOk || !depthProg_ || !fxProg_) return false;

  glGenVertexArrays(1, &quadVao_);
  glGenVertexArrays(1, &fxVao_);
  glGenBuffers(1, &fxVbo_);
  glBindVertexArray(fxVao_);
  glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
  const GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);

  discTex_ = makeDisc(64);
  whiteTex_ = makeTex(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

  // A depth map the lit shaders compare against, with a framebuffer to draw it; with
  // borderLit, what lies beyond its sides reads as lit.
  bool ok = true;
  auto depthMap = [&](GLuint& tex, GLuint& fbo, int size, GLenum filter, bool borderLit) {
    tex = makeTex(GL_DEPTH_COMPONENT24, size, size, GL_DEPTH_COMPONENT, GL_FLOAT, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (borderLit) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
      const float far[4] = {1, 1, 1, 1};
      glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };
  // The map the lit shaders read compares with bilinear filtering (one tap for a soft
  // 2 x 2 edge); the cache beside it holds the park alone.
  depthMap(shadowTex_, shadowFbo_, shadowSize_, GL_LINEAR, false);
  depthMap(shadowCacheTex_, shadowCacheFbo_, shadowSize_, GL_NEAREST, false);
  shadowCached_ = false;
  // The skater's map: bilinear compares.
  depthMap(tightTex_, tightFbo_, kTightSize, GL_LINEAR, true);
  tightRoot_ = nullptr;
  // Pictures on the lit surfaces are read from one mipmap level (bilinear): about a tenth
  // of the frame cheaper than blending two levels on Mesa's software rasteriser.
  glGenSamplers(1, &litSampler_);
  glSamplerParameteri(litSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(litSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(litSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(litSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    eng::Log::error("render: shadow framebuffer incomplete");
    return false;
  }
  checkGl("renderer init");
  return true;
}

void Renderer::shutdown() {
  for (auto& [m, g] : meshes_) {
    if (auto mesh = g->owner.lock()) mesh->gpu = nullptr;
    g->release();
  }
  meshes_.clear();
  particles_.clear();
  batches_.reset();
  for (auto& [k, r] : rigs_) r->release();
  rigs_.clear();
  for (auto& L : lit_) {
    if (L.prog) glDeleteProgram(L.prog);
    L = LitProg{};
  }
  for (auto& L : rigLit_) {
    if (L.prog) glDeleteProgram(L.prog);
    L = LitProg{};
  }
  if (rigDepthProg_) glDeleteProgram(rigDepthProg_);
  rigDepthProg_ = 0;
  GLuint progs[2] = {depthProg_, fxProg_};
  for (GLuint p : progs)
    if (p) glDeleteProgram(p);
  depthProg_ = fxProg_ = 0;
  releaseGlow();
  GLuint fbos[3] = {shadowFbo_, shadowCacheFbo_, tightFbo_};
  glDeleteFramebuffers(3, fbos);
  GLuint texs[5] = {shadowTex_, shadowCacheTex_, tightTex_, discTex_, whiteTex_};
  glDeleteTextures(5, texs);
  tightFbo_ = tightTex_ = 0;
  tightRoot_ = nullptr;
  if (litSampler_) glDeleteSamplers(1, &litSampler_);
  litSampler_ = 0;
  shadowCached_ = false;
  shadowFbo_ = shadowCacheFbo_ = 0;
  shadowTex_ = shadowCacheTex_ = discTex_ = whiteTex_ = 0;
  if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
  if (sceneryVao_) glDeleteVertexArrays(1, &sceneryVao_);
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  sceneW_ = sceneH_ = 0;
  fxaaTried_ = false;
  if (sceneryVbo_) glDeleteBuffers(1, &sceneryVbo_);
  for (GLuint* prog : {&skyProg_, &sceneryProg_, &fxaaProg_})
    if (*prog) glDeleteProgram(*prog);
  sceneryVao_ = sceneryVbo_ = skyProg_ = sceneryProg_ = fxaaProg_ = 0;
  sceneryChunks_.clear();
  sceneryBuilt_ = false;
  if (fxVao_) glDeleteVertexArrays(1, &fxVao_);
  if (fxVbo_) glDeleteBuffers(1, &fxVbo_);
  quadVao_ = fxVao_ = fxVbo_ = 0;
}

void Renderer::releaseGlow() {
  for (GLuint* prog : {&blurProg_, &compProg_, &glowSrcProg_})
    if (*prog) glDeleteProgram(*prog);
  blurProg_ = compProg_ = glowSrcProg_ = 0;
  glowTried_ = false;
  releaseGlowTargets();
}

void Renderer::releaseGlowTargets() {
  if (glowFbo_[0]) glDeleteFramebuffers(2, glowFbo_);
  if (glowTex_[0]) glDeleteTextures(2, glowTex_);
  if (glowDepth_) glDeleteRenderbuffers(1, &glowDepth_);
  glowFbo_[0] = glowFbo_[1] = glowTex_[0] = glowTex_[1] = glowDepth_ = 0;
  fbW_ = fbH_ = 0;
}

bool Renderer::ensureGlow(int w, int h) {
  if (!glowTried_) {
    glowTried_ = true;
    blurProg_ = buildProgram("blur", kQuadVs, kBlurFs);
    compProg_ = buildProgram("composite", kQuadVs, kCompFs);
    glowSrcProg_ = buildProgram("glow", kDepthVs, kGlowSrcFs);
    if (!blurProg_ || !compProg_ || !glowSrcProg_) {
      eng::Log::warning("render: the glow programs did not build here; drawing without glow");
      for (GLuint* prog : {&blurProg_, &compProg_, &glowSrcProg_})
        if (*prog) glDeleteProgram(*prog);
      blurProg_ = compProg_ = glowSrcProg_ = 0;
    }
  }
  if (!glowSrcProg_) return false;
  ensureTargets(w, h);
  return glowFbo_[0] != 0;
}

void Renderer::ensureTargets(int w, int h) {
  if (w == fbW_ && h == fbH_ && glowFbo_[0]) return;
  releaseGlowTargets();
  glActiveTexture(GL_TEXTURE0);  // made mid-frame: leave the shadow maps' units alone
  fbW_ = w;
  fbH_ = h;
  // The glow is drawn, blurred and added back at a quarter of the size; its own small
  // depth buffer lets nearer objects hide it.
  glowW_ = std::max(1, w / 4);
  glowH_ = std::max(1, h / 4);
  glGenRenderbuffers(1, &glowDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, glowDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, glowW_, glowH_);
  for (int i = 0; i < 2; ++i) {
    glowTex_[i] = makeTex(GL_RGBA8, glowW_, glowH_, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
    glGenFramebuffers(1, &glowFbo_[i]);
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo_[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glowTex_[i], 0);
    if (i == 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, glowDepth_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    eng::Log::error("render: glow framebuffer incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ===================================================================== frame

void Renderer::ensureSceneTarget(int w, int h) {
  if (sceneFbo_ && w == sceneW_ && h == sceneH_) return;
  if (sceneFbo_) {
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteTextures(1, &sceneColor_);
    glDeleteRenderbuffers(1, &sceneDepth_);
  }
  sceneW_ = w;
  sceneH_ = h;
  sceneColor_ = makeTex(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    eng::Log::error("render: scene framebuffer incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::drawScene(int w, int h, float dt) {
  const float scale = eng::RenderSettings::renderScale();
  const auto aa = eng::RenderSettings::antialias();
  bool smooth = aa == eng::RenderSettings::Antialias::On || (aa == eng::RenderSettings::Antialias::Auto && !softwareGl_);
  if (smooth && !fxaaTried_) {
    // Built the first time it is wanted; without it the scene goes in unsmoothed.
    fxaaTried_ = true;
    fxaaProg_ = buildProgram("smoothing", kQuadVs, kFxaaFs);
  }
  smooth = smooth && fxaaProg_;
  if ((scale >= 0.999f && !smooth) || w <= 0 || h <= 0) {
    target_ = 0;
    drawSceneAt(w, h, dt);
    return;
  }
  // Drawn into a picture of its own (fewer pixels below scale 1), then smoothed and
  // stretched into the window in one pass.
  int sw = w, sh = h;
  if (scale < 0.999f) sw = std::max(1, int(std::lround(w * scale))), sh = std::max(1, int(std::lround(h * scale)));
  ensureSceneTarget(sw, sh);
  target_ = sceneFbo_;
  drawSceneAt(sw, sh, dt);
  auto t0 = std::chrono::steady_clock::now();
  resolveScene(sw, sh, w, h, smooth);
  if (profiling_) {
    glFinish();
    stats_.passMs[FrameStats::Post] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  target_ = 0;
  checkGl("scaled scene");
}

void Renderer::resolveScene(int sw, int sh, int w, int h, bool smooth) {
  if (!smooth) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(fxaaProg_);
  setUniform(fxaaProg_, "uScene", 0);
  setUniform(fxaaProg_, "uTexel", eng::Vec2(1.f / float(sw), 1.f / float(sh)));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glBindVertexArray(quadVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void Renderer::drawSceneAt(int w, int h, float dt) {
  ++frame_;
  stats_ = {};
  auto mark = std::chrono::steady_clock::now();
  auto lap = [&](FrameStats::Pass p) {
    if (!profiling_) return;
    glFinish();
    auto now = std::chrono::steady_clock::now();
    stats_.passMs[p] += std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };
  if (!lit_[2].prog || w <= 0 || h <= 0) return;
  if (frame_ % 120 == 0) sweep();

  const bool glow = eng::RenderSettings::glow();
  // With the glow off its targets go (small, and made again on its next use).
  if (!glow && glowFbo_[0]) releaseGlowTargets();
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  if (!target_) glDrawBuffer(GL_BACK);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  eng::Camera* cam = eng::World::exists() ? eng::Camera::main() : nullptr;
  eng::Color bg = cam ? cam->background : eng::Color{0.2f, 0.2f, 0.22f, 1};
  const Vec3 haze = cam ? horizonOf(bg) : Vec3(bg.r, bg.g, bg.b);
  glClearColor(haze.r, haze.g, haze.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (cam) {
    const float aspect = float(w) / float(h);
    const Mat4 view = cam->view();
    const Mat4 proj = cam->projection(aspect);
    const Mat4 viewProj = proj * view;
    const Vec3 camPos = cam->transform().position();
    const Vec3 camFwd = cam->transform().forward();

    // Which screen winding an outward face has: project a small triangle facing the camera.
    {
      Vec3 u = std::abs(camFwd.y) < 0.9f ? glm::normalize(glm::cross(camFwd, eng::kUp)) : eng::kRight;
      Vec3 v = glm::cross(-camFwd, u);  // u x v = -forward: the face looks at the camera
      Vec3 a = camPos + camFwd * (cam->nearClip + 1.f);
      Vec4 pa = viewProj * Vec4(a, 1), pb = viewProj * Vec4(a + u * 0.1f, 1), pc = viewProj * Vec4(a + v * 0.1f, 1);
      if (pa.w > 0 && pb.w > 0 && pc.w > 0) {
        eng::Vec2 A(pa / pa.w), B(pb / pb.w), C(pc / pc.w);
        float area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
        frontCcw_ = area > 0;
      }
    }

    // Collect what is drawn.
    const Frustum frustum = frustumOf(viewProj);
    std::vector<Item> items;
    items.reserve(512);
    eng::Light* sun = nullptr;
    eng::World::current().forEachObject([&](eng::GameObject* go) {
      if (go->isDestroyed() || !go->activeInHierarchy()) return;
      for (const auto& c : go->components()) {
        eng::Component* comp = c.get();
        if (!comp->enabled()) continue;
        if (auto* mr = dynamic_cast<eng::MeshRenderer*>(comp)) {
          if (!mr->visible || !mr->mesh) continue;
          ++stats_.objects;
          GpuMesh* g = upload(mr->mesh);
          if (!g) continue;
          Item it;
          it.gpu = g;
          it.mr = mr;
          it.model = go->transform().localToWorld();
          glm::mat3 m3(it.model);
          float det = glm::determinant(m3);
          if (std::abs(det) < 1e-12f) continue;  // squashed flat: nothing to see
          it.normalMat = glm::inverseTranspose(m3);
          it.winding = g->winding * (det < 0 ? -1.f : 1.f);
          it.glowLayer = go->layer == eng::Layer::Glow;
          it.fxLayer = go->layer == eng::Layer::TransparentFX;
          items.push_back(it);
        } else if (!sun) {
          if (auto* l = dynamic_cast<eng::Light*>(comp)) sun = l;
        }
      }
    });

    updateBatches(items);
    ensureRigLit(sun && sun->shadows ? 1 : 0);
    updateRigs(items);
    lap(FrameStats::Collect);

    // Sun and its shadow map.
    Vec3 lightDir = glm::normalize(Vec3(0.35f, -1.f, 0.45f));
    Vec3 lightColor{0.75f, 0.73f, 0.7f};
    bool shadows = false;
    Mat4 lightVP(1);
    // The depth bias is a few texels of the map in metres (it used to be a texel's share of
    // the map's width taken as depth: some 40 cm over its 259 m, so anything lower than that
    // over the ground, like a skater lying on the board, cast almost nothing).
    float shadowTexel = (2 * kParkShadowRadius / float(shadowSize_)) / (kParkShadowFar - kParkShadowNear);
    if (sun) {
      Vec3 f = sun->transform().forward();
      if (glm::length(f) > 0) lightDir = glm::normalize(f);
      lightColor = rgb(sun->color) * sun->intensity;
      shadows = sun->shadows;
    }
    if (shadows) {
      // Metres around the view covered by the shadow map: tight enough that a skater's
      // shadow has some shape (about 3 cm a texel), the fade at its rim hides where it ends.
      // The map stays where it is until the view has moved on by kShadowSlack metres.
      const float radius = kParkShadowRadius;
      const Vec3 want = camPos + camFwd * (radius * 0.6f);
      const bool parkChanged = !shadowCached_ || stats_.batchRebuilds > 0 || lightDir != shadowLightDir_ ||
                               glm::length(want - shadowCenter_) > kShadowSlack;
      if (parkChanged) {
        Vec3 up = std::abs(lightDir.y) > 0.99f ? eng::kForward : eng::kUp;
        Mat4 lv = glm::lookAt(want - lightDir * 120.f, want, up);
        // Snap the centre to whole texels so the shadow edges do not crawl between moves.
        float texel = 2 * radius / float(shadowSize_);
        Vec4 lc = lv * Vec4(want, 1);
        Vec3 shift{std::round(lc.x / texel) * texel - lc.x, std::round(lc.y / texel) * texel - lc.y, 0};
        lv = glm::translate(Mat4(1), shift) * lv;
        Mat4 lp = glm::ortho(-radius, radius, -radius, radius, kParkShadowNear, kParkShadowFar);
        shadowVP_ = lp * lv;
        shadowCenter_ = want;
        shadowLightDir_ = lightDir;
        shadowCached_ = true;
      }
      const bool tight = findTightSkater(items, camPos, lightDir);
      drawShadows(items, shadowVP_, parkChanged);
      if (tight) drawTightShadow(items);
      // The lit shaders read the map in texture space.
      lightVP = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f)) * shadowVP_;
      glBindFramebuffer(GL_FRAMEBUFFER, target_);
      glViewport(0, 0, w, h);
    } else {
      shadowCached_ = false;
      tightRoot_ = nullptr;
    }
    // The skater's shadow is read only inside the rectangle its receivers cover on screen.
    const bool tightOn = shadows && tightRoot_ && ensureLit(4) && ensureLit(5);
    if (!ensureLit(shadows ? 2 : 0) || !ensureLit(shadows ? 3 : 1)) {
      if (!litFailLogged_) eng::Log::error("render: a lit program did not build; the scene is not drawn");
      litFailLogged_ = true;
      return;
    }
    if (tightOn) {
      const Vec4 r = screenRectOf(viewProj, tightColumn_);
      tightRect_ = glm::ivec4(int(std::floor((r.x * 0.5f + 0.5f) * float(w))), int(std::floor((r.y * 0.5f + 0.5f) * float(h))),
                              int(std::ceil((r.z * 0.5f + 0.5f) * float(w))), int(std::ceil((r.w * 0.5f + 0.5f) * float(h))));
    }
    lap(FrameStats::Shadow);

    // Cull, then split into opaque, transparent and highlighted lists.
    std::vector<Item*> opaque, floors, transparent, highlighted, glowItems;
    std::vector<Item*> occluders;  // what hides the glow: the opaque list and the figures' parts
    for (auto& it : items) {
      if (it.batched) continue;
      Vec3 mn, mx;
      worldBox(it.model, it.gpu->bmin, it.gpu->bmax, mn, mx);
      if (it.rigged) {
        if (glow && boxVisible(frustum, mn, mx)) {
          it.screen = screenRect(viewProj, mn, mx);
          occluders.push_back(&it);
        }
        continue;  // counted when its figure is drawn
      }
      if (!boxVisible(frustum, mn, mx)) {
        ++stats_.culled;
        continue;
      }
      ++stats_.drawn;
      it.dist = glm::length((mn + mx) * 0.5f - camPos);
      if (glow && it.glowLayer && !it.mr->highlighted) glowItems.push_back(&it);
      if (glow) it.screen = screenRect(viewProj, mn, mx);
      bool anyTransparent = false;
      for (const auto& m : it.mr->materials)
        if (m.transparent || m.color.a < 0.999f) anyTransparent = true;
      if (it.mr->highlighted) highlighted.push_back(&it);
      else if (it.fxLayer || anyTransparent) transparent.push_back(&it);
      else if (isFloor(it)) floors.push_back(&it);
      else opaque.push_back(&it);
    }
    // Front to back for the opaque pass (cheaper on a software rasteriser), back to front after.
    std::sort(opaque.begin(), opaque.end(), [](const Item* a, const Item* b) { return a->dist < b->dist; });
    std::sort(transparent.begin(), transparent.end(), [](const Item* a, const Item* b) { return a->dist > b->dist; });

    litShadows_ = shadows;
    const float fogStart = std::min(90.f, cam->farClip * 0.5f), fogEnd = std::min(320.f, cam->farClip);
    const GLuint framePrograms[5] = {lit_[shadows ? 2 : 0].prog, lit_[shadows ? 3 : 1].prog, rigLit_[shadows ? 1 : 0].prog,
                                     tightOn ? lit_[4].prog : 0, tightOn ? lit_[5].prog : 0};
    const Mat4 toTex = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    for (GLuint p : framePrograms) {
      if (!p) continue;
      glUseProgram(p);
      setUniform(p, "uTightVP", toTex * tightVP_);
      setUniform(p, "uTightBias", 0.03f / 60.f);  // 3 cm of the map's 60 m depth
      setUniform(p, "uTight", 2);
      setUniform(p, "uViewProj", viewProj);
      setUniform(p, "uLightVP", lightVP);
      setUniform(p, "uLightDir", lightDir);
      setUniform(p, "uLightColor", lightColor);
      setUniform(p, "uAmbient", rgb(eng::RenderSettings::ambient()));
      setUniform(p, "uShadowTexel", shadowTexel);
      setUniform(p, "uCamPos", camPos);
      setUniform(p, "uCamFwd", camFwd);
      setUniform(p, "uShadowRim", eng::Vec2(10.f, 4.f));
      setUniform(p, "uFogColor", horizonOf(bg));
      setUniform(p, "uFog", eng::Vec2(fogStart, 1.f / std::max(fogEnd - fogStart, 1.f)));
      setUniform(p, "uTex", 0);
      setUniform(p, "uShadow", 1);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, tightTex_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glBindSampler(0, litSampler_);
    // Nearest first: a pixel hidden by what is already drawn is never shaded.
    drawRigs(viewProj, 0);
    if (tightOn) {
      // What the skater's shadow can fall on: first inside its rectangle with the program
      // that reads its map, then the rest of those draws with the plain one, where a pixel
      // already drawn at the same depth is left as it is.
      std::vector<Item*> opaqueNear, floorsNear, opaqueFar, floorsFar;
      auto split = [&](const std::vector<Item*>& from, std::vector<Item*>& nearList, std::vector<Item*>& farList) {
        for (Item* it : from) {
          Vec3 mn, mx;
          worldBox(it->model, it->gpu->bmin, it->gpu->bmax, mn, mx);
          const bool touches = glm::all(glm::lessThanEqual(mn, tightMax_)) && glm::all(glm::lessThanEqual(tightMin_, mx));
          (touches ? nearList : farList).push_back(it);
        }
      };
      split(opaque, opaqueNear, opaqueFar);
      split(floors, floorsNear, floorsFar);
      glEnable(GL_SCISSOR_TEST);
      glScissor(tightRect_.x, tightRect_.y, std::max(0, tightRect_.z - tightRect_.x), std::max(0, tightRect_.w - tightRect_.y));
      litTight_ = true;
      drawItems(opaqueNear, false);
      drawBatches(viewProj, 0, 1);
      drawItems(floorsNear, false);
      litTight_ = false;
      glDisable(GL_SCISSOR_TEST);
      glDepthFunc(GL_LESS);
      drawItems(opaqueNear, false);
      drawBatches(viewProj, 0, 1);
      drawItems(floorsNear, false);
      glDepthFunc(GL_LEQUAL);
      drawItems(opaqueFar, false);
      drawBatches(viewProj, 0, 0);
      drawItems(floorsFar, false);
    } else {
      drawItems(opaque, false);
      drawBatches(viewProj, 0);
      drawItems(floors, false);
    }
    glBindSampler(0, 0);
    lap(FrameStats::Opaque);
    drawBackdrop(viewProj, camPos, bg, items, lightDir, lightColor);
    lap(FrameStats::Backdrop);

    glBindSampler(0, litSampler_);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawItems(transparent, true);
    drawHighlighted(highlighted);
    glDepthMask(GL_TRUE);
    glBindSampler(0, 0);
    lap(FrameStats::Transparent);

    drawFx(dt, view, viewProj, camPos);
    lap(FrameStats::Fx);
    if (glow && !glowItems.empty() && ensureGlow(w, h)) {
      occluders.insert(occluders.end(), opaque.begin(), opaque.end());
      occluders.insert(occluders.end(), floors.begin(), floors.end());
      drawGlow(w, h, viewProj, glowItems, occluders);
    }
    lap(FrameStats::Glow);
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glViewport(0, 0, w, h);
  checkGl("drawScene");
}

// ===================================================================== backdrop

// The scenery is made again only when the floor it stands round changes (a new scene).
void Renderer::updateScenery(const std::vector<Item>& items) {
  // The floor: the widest flat "Ground" drawn; none on the title screen.
  std::optional<SceneryGround> ground;
  float best = 0;
  for (const auto& it : items) {
    if (!it.mr->gameObject()->compareTag("Ground")) continue;
    Vec3 mn, mx;
    worldBox(it.model, it.gpu->bmin, it.gpu->bmax, mn, mx);
    const float area = (mx.x - mn.x) * (mx.z - mn.z);
    if (mx.y - mn.y > 0.05f || area <= best) continue;
    best = area;
    ground = SceneryGround{eng::Vec2((mn.x + mx.x) * 0.5f, (mn.z + mx.z) * 0.5f), eng::Vec2((mx.x - mn.x) * 0.5f, (mx.z - mn.z) * 0.5f)};
  }
  if (sceneryBuilt_ && ground == sceneryFor_) return;
  sceneryBuilt_ = true;
  sceneryFor_ = ground;
  const Scenery sc = buildScenery(ground);
  sceneryChunks_ = sc.chunks;
  if (!sceneryVao_) {
    glGenVertexArrays(1, &sceneryVao_);
    glGenBuffers(1, &sceneryVbo_);
    glBindVertexArray(sceneryVao_);
    glBindBuffer(GL_ARRAY_BUFFER, sceneryVbo_);
    const GLsizei stride = Scenery::kFloats * sizeof(float);
    const int sizes[4] = {3, 3, 3, 1};
    for (GLuint a = 0, off = 0; a < 4; off += GLuint(sizes[a]), ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(size_t(off) * sizeof(float)));
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, sceneryVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sc.verts.size() * sizeof(float)), sc.verts.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
}

// After the opaque pass: the scenery (fence, trees, town, hills) in one draw of the chunks in
// view, then the sky only where nothing was drawn. No shadows: it stands outside the map.
void Renderer::drawBackdrop(const Mat4& viewProj, const Vec3& camPos, const eng::Color& sky,
                            const std::vector<Item>& items, const Vec3& lightDir, const Vec3& lightColor) {
  const Vec3 horizon = horizonOf(sky);
  if (sceneryProg_) {
    updateScenery(items);
    const Frustum f = frustumOf(viewProj);
    std::vector<GLint> first;
    std::vector<GLsizei> count;
    for (const auto& ch : sceneryChunks_) {
      if (!ch.follows && !boxVisible(f, ch.bmin, ch.bmax)) continue;
      first.push_back(ch.first);
      count.push_back(ch.count);
    }
    if (!first.empty()) {
      glUseProgram(sceneryProg_);
      setUniform(sceneryProg_, "uViewProj", viewProj);
      setUniform(sceneryProg_, "uCamPos", camPos);
      setUniform(sceneryProg_, "uLightDir", lightDir);
      setUniform(sceneryProg_, "uLightColor", lightColor);
      setUniform(sceneryProg_, "uAmbient", rgb(eng::RenderSettings::ambient()));
      setUniform(sceneryProg_, "uHaze", horizon);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(frontCcw_ ? GL_CCW : GL_CW);
      glBindVertexArray(sceneryVao_);
      glMultiDrawArrays(GL_TRIANGLES, first.data(), count.data(), GLsizei(first.size()));
      for (GLsizei c : count) stats_.triangles += c / 3;
    }
  }
  glDisable(GL_CULL_FACE);
  if (skyProg_) {
    glUseProgram(skyProg_);
    setUniform(skyProg_, "uInvViewProj", glm::inverse(viewProj));
    setUniform(skyProg_, "uCamPos", camPos);
    setUniform(skyProg_, "uHorizon", horizon);
    setUniform(skyProg_, "uZenith", Vec3(sky.r, sky.g, sky.b) * Vec3(0.55f, 0.7f, 0.92f));
    glDepthMask(GL_FALSE);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLES, 0, 16 * 24 * 6);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
  glEnable(GL_CULL_FACE);
}

// ===================================================================== shadow pass

// The park's casters (the static batches) are drawn into a cached map only when the park or
// the sun changes or the view has moved far enough; each frame the moving casters (skaters,
// anything not merged into a batch) are drawn onto a copy of it. Only the rectangle they
// covered the frame before is restored from the cache first.
// One item into a depth map with the depth program bound (its uMVP at loc).
void Renderer::drawDepth(const Item& it, const Mat4& viewProj, GLint loc) {
  const Mat4 mvp = viewProj * it.model;
  glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(mvp));
  glBindVertexArray(it.gpu->vao);
  // The sub-meshes lie back to back in the index buffer: one draw for all of them.
  const auto& last = it.gpu->ranges.back();
  glDrawElements(GL_TRIANGLES, last.first + last.count, GL_UNSIGNED_INT, nullptr);
  ++stats_.shadowDraws;
}

void Renderer::drawShadows(const std::vector<Item>& items, const Mat4& lightVP, bool parkChanged) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // thin parts (boards, rails) must cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.f);
  if (parkChanged) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowCacheFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawBatches(lightVP, 1);
    glCopyImageSubData(shadowCacheTex_, GL_TEXTURE_2D, 0, 0, 0, 0, shadowTex_, GL_TEXTURE_2D, 0, 0, 0, 0, shadowSize_,
                       shadowSize_, 1);
    ++stats_.shadowRebuilds;
  } else if (shadowDirty_.z > shadowDirty_.x && shadowDirty_.w > shadowDirty_.y) {
    glCopyImageSubData(shadowCacheTex_, GL_TEXTURE_2D, 0, shadowDirty_.x, shadowDirty_.y, 0, shadowTex_, GL_TEXTURE_2D, 0,
                       shadowDirty_.x, shadowDirty_.y, 0, shadowDirty_.z - shadowDirty_.x, shadowDirty_.w - shadowDirty_.y, 1);
  }
  // The moving casters, and the texels they cover (restored from the cache next frame).
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  Vec4 dirty(1e9f, 1e9f, -1e9f, -1e9f);
  auto cover = [&](const Vec3& mn, const Vec3& mx) {
    for (int i = 0; i < 8; ++i) {
      Vec3 q{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
      Vec4 c = lightVP * Vec4(q, 1);
      dirty = Vec4(std::min(dirty.x, c.x), std::min(dirty.y, c.y), std::max(dirty.z, c.x), std::max(dirty.w, c.y));
    }
  };
  glUseProgram(depthProg_);
  const Frustum lf = frustumOf(lightVP);
  GLint loc = glGetUniformLocation(depthProg_, "uMVP");
  for (const auto& it : items) {
    if (it.batched || it.rigged || !it.mr->castShadows || it.mr->highlighted || it.fxLayer) continue;
    if (tightRoot_ && rootOf(it) == tightRoot_) continue;  // in the skater's own map
    Vec3 mn, mx;
    worldBox(it.model, it.gpu->bmin, it.gpu->bmax, mn, mx);
    if (!boxVisible(lf, mn, mx)) continue;
    // A flat floor shadows nothing above it and would fill the whole map: skip it.
    if (mx.y - mn.y < 0.05f && it.mr->gameObject()->compareTag("Ground")) continue;
    cover(mn, mx);
    drawDepth(it, lightVP, loc);
  }
  glBindVertexArray(0);
  for (auto& [key, r] : rigs_)
    if (r->vao && !(tightRoot_ && r->root == tightRoot_) && boxVisible(lf, r->bmin, r->bmax)) cover(r->bmin, r->bmax);
  drawRigs(lightVP, 1);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Whole texels, one more on each side for the filter.
  const float n = float(shadowSize_);
  auto texel = [&](float ndc, float grow) { return int(std::clamp(std::floor((ndc * 0.5f + 0.5f) * n + grow), 0.f, n)); };
  shadowDirty_ = dirty.z < dirty.x ? glm::ivec4(0)
                                   : glm::ivec4(texel(dirty.x, -2), texel(dirty.y, -2), texel(dirty.z, 3), texel(dirty.w, 3));
}

// The player's skater: the figure nearest the camera (the riding camera follows it). Sets
// up its map around it and the box its shadow can fall in; false when there is none.
bool Renderer::findTightSkater(const std::vector<Item>& items, const Vec3& camPos, const Vec3& lightDir) {
  tightRoot_ = nullptr;
  float best = 30.f;  // metres: a figure farther than this is not the one being followed
  for (auto& [key, r] : rigs_) {
    if (!r->vao || !r->root || r->root->gameObject()->tag != "Skater") continue;
    const float d = glm::length((r->bmin + r->bmax) * 0.5f - camPos);
    if (d < best) best = d, tightRoot_ = r->root;
  }
  if (!tightRoot_) return false;
  Vec3 mn(1e30f), mx(-1e30f);
  for (auto& [key, r] : rigs_)
    if (r->root == tightRoot_) mn = glm::min(mn, r->bmin), mx = glm::max(mx, r->bmax);
  const Vec3 centre = (mn + mx) * 0.5f;
  const Vec3 up = std::abs(lightDir.y) > 0.99f ? eng::kForward : eng::kUp;
  const float back = 20.f, depth = 60.f;
  Mat4 lv = glm::lookAt(centre - lightDir * back, centre, up);
  // Whole texels, so the shadow's edge does not shimmer as the skater moves.
  const float texel = 2 * kTightRadius / float(kTightSize);
  const Vec4 lc = lv * Vec4(centre, 1);
  lv = glm::translate(Mat4(1), Vec3(std::round(lc.x / texel) * texel - lc.x, std::round(lc.y / texel) * texel - lc.y, 0)) * lv;
  tightVP_ = glm::ortho(-kTightRadius, kTightRadius, -kTightRadius, kTightRadius, 0.1f, depth) * lv;
  // Receivers: the map's column from just above the skater down to 3 m below its feet, but
  // not under the floor (the widest flat "Ground").
  const Vec3 side = glm::normalize(glm::cross(lightDir, up)), side2 = glm::cross(side, lightDir);
  float yLow = mn.y - 3.f, floorArea = 0;
  for (const auto& it : items) {
    if (!it.mr->gameObject()->compareTag("Ground")) continue;
    Vec3 a, b;
    worldBox(it.model, it.gpu->bmin, it.gpu->bmax, a, b);
    const float area = (b.x - a.x) * (b.z - a.z);
    if (b.y - a.y > 0.05f || area <= floorArea || b.y > mn.y) continue;
    floorArea = area;
    yLow = std::max(mn.y - 3.f, b.y - 0.05f);
  }
  // The column stands on the skater's outline as the sun sees it (its boxes, a little
  // wider for the filter), not on the whole map.
  Vec3 lo(1e30f), hi(-1e30f);  // along side, side2, the light
  auto outline = [&](const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 8; ++i) {
      const Vec3 q = Vec3((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z) - centre;
      const Vec3 l(glm::dot(q, side), glm::dot(q, side2), glm::dot(q, lightDir));
      lo = glm::min(lo, l);
      hi = glm::max(hi, l);
    }
  };
  for (auto& [key, r] : rigs_)
    if (r->root == tightRoot_) outline(r->bmin, r->bmax);
  for (const auto& it : items)
    if (!it.rigged && !it.batched && it.mr->castShadows && rootOf(it) == tightRoot_) {
      Vec3 a, b;
      worldBox(it.model, it.gpu->bmin, it.gpu->bmax, a, b);
      outline(a, b);
    }
  const float grow = 4 * texel;
  lo = glm::max(lo - grow, Vec3(-kTightRadius));
  hi = glm::min(hi + grow, Vec3(kTightRadius));
  tightMin_ = Vec3(1e30f);
  tightMax_ = Vec3(-1e30f);
  for (int i = 0; i < 4; ++i) {
    const Vec3 c = centre + side * ((i & 1) ? hi.x : lo.x) + side2 * ((i & 2) ? hi.y : lo.y);
    const float down = -lightDir.y > 0.05f ? std::clamp((c.y - yLow) / -lightDir.y, 0.f, depth - back) : depth - back;
    tightColumn_[size_t(i)] = c + lightDir * lo.z;
    tightColumn_[size_t(i + 4)] = c + lightDir * down;
    for (const Vec3& q : {tightColumn_[size_t(i)], tightColumn_[size_t(i + 4)]}) {
      tightMin_ = glm::min(tightMin_, q);
      tightMax_ = glm::max(tightMax_, q);
    }
  }
  return true;
}

void Renderer::drawTightShadow(const std::vector<Item>& items) {
  glBindFramebuffer(GL_FRAMEBUFFER, tightFbo_);
  glViewport(0, 0, kTightSize, kTightSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.f);
  glUseProgram(depthProg_);
  const GLint loc = glGetUniformLocation(depthProg_, "uMVP");
  for (const auto& it : items) {
    if (it.batched || it.rigged || !it.mr->castShadows || it.mr->highlighted || it.fxLayer) continue;
    if (rootOf(it) != tightRoot_) continue;
    drawDepth(it, tightVP_, loc);
  }
  glBindVertexArray(0);
  drawRigs(tightVP_, 3);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// ===================================================================== main pass

void Renderer::drawItems(const std::vector<Item*>& items, bool transparentPass, const eng::Vec4* tint, float alpha) {
  const Vec4 baseTint = tint ? *tint : Vec4(0);
  static const eng::Material kDefault;
  // Per-object uniforms go to whichever variant is in use; switching variant sends them again.
  const LitProg* cur = nullptr;
  const Item* curItem = nullptr;
  if (transparentPass) glDisable(GL_CULL_FACE);  // transparent surfaces are seen from both sides
  for (Item* it : items) {
    const bool outwardCcw = (it->winding > 0) == frontCcw_;
    glFrontFace(outwardCcw ? GL_CCW : GL_CW);
    const bool fx = it->fxLayer && !tint;
    glBindVertexArray(it->gpu->vao);
    const auto& mats = it->mr->materials;
    for (size_t s = 0; s < it->gpu->ranges.size(); ++s) {
      const auto& r = it->gpu->ranges[s];
      if (r.count <= 0) continue;
      const eng::Material& m = mats.empty() ? kDefault : mats[std::min(s, mats.size() - 1)];
      GLuint tex = m.texture ? textures_->get(m.texture) : textures_->byPath(m.texturePath);
      const LitProg& L = litFor(tex != 0);
      if (&L != cur) {
        glUseProgram(L.prog);
        cur = &L;
        curItem = nullptr;
      }
      if (curItem != it) {
        curItem = it;
        glUniformMatrix4fv(L.model, 1, GL_FALSE, glm::value_ptr(it->model));
        glUniformMatrix3fv(L.normal, 1, GL_FALSE, glm::value_ptr(it->normalMat));
        if (fx) {
          glUniform4f(L.tint, 0.35f, 0.85f, 1.f, 0.35f);
          glUniform1f(L.alpha, 0.5f);
        } else {
          glUniform4f(L.tint, baseTint.x, baseTint.y, baseTint.z, baseTint.w);
          glUniform1f(L.alpha, alpha);
        }
      }
      if (tex) glBindTexture(GL_TEXTURE_2D, tex);
      glUniform4f(L.color, m.color.r, m.color.g, m.color.b, m.color.a);
      glUniform3f(L.emission, m.emission.r, m.emission.g, m.emission.b);
      glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(r.first) * 4));
      stats_.triangles += r.count / 3;
    }
  }
  if (transparentPass) glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void Renderer::drawHighlighted(const std::vector<Item*>& items) {
  if (items.empty()) return;
  // The hidden part first, faint, so a selection behind a wall still shows through it.
  const Vec4 tint(0.3f, 0.9f, 1.f, 0.75f), tintFront(0.3f, 0.9f, 1.f, 0.45f);
  glDepthFunc(GL_GREATER);
  drawItems(items, true, &tint, 0.22f);
  glDepthFunc(GL_LEQUAL);
  drawItems(items, true, &tintFront, 0.6f);
}

// ===================================================================== labels, lines, particles

void Renderer::drawFx(float dt, const Mat4& view, const Mat4& viewProj, const Vec3& camPos) {
  struct Batch {
    GLint first;
    GLsizei count;
    GLuint tex;
    bool additive;
  };
  std::vector<Batch> batches;
  fxVerts_.clear();
  auto vert = [&](const Vec3& p, float u, float v, const eng::Color& c) {
    fxVerts_.insert(fxVerts_.end(), {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
  };
  // A quad from its centre and half axes; uv v = 0 on the top edge.
  auto quad = [&](const Vec3& c, const Vec3& hr, const Vec3& hu, const eng::Color& col) {
    Vec3 tl = c - hr + hu, tr = c + hr + hu, br = c + hr - hu, bl = c - hr - hu;
    vert(tl, 0, 0, col); vert(tr, 1, 0, col); vert(br, 1, 1, col);
    vert(tl, 0, 0, col); vert(br, 1, 1, col); vert(bl, 0, 1, col);
  };
  auto batch = [&](GLuint tex, bool additive, size_t startFloats) {
    GLint first = GLint(startFloats / 9);
    GLsizei count = GLsizei(fxVerts_.size() / 9) - first;
    if (count <= 0) return;
    if (!batches.empty() && batches.back().tex == tex && batches.back().additive == additive &&
        batches.back().first + batches.back().count == first)
      batches.back().count += count;
    else
      batches.push_back({first, count, tex, additive});
  };
  const Vec3 camRight = glm::normalize(Vec3(glm::row(view, 0)));
  const Vec3 camUp = glm::normalize(Vec3(glm::row(view, 1)));
  std::uniform_real_distribution<float> uni(-1.f, 1.f), unit(0.f, 1.f);

  eng::World::current().forEachObject([&](eng::GameObject* go) {
    if (go->isDestroyed() || !go->activeInHierarchy()) return;
    for (const auto& c : go->components()) {
      if (!c->enabled()) continue;
      if (auto* lr = dynamic_cast<eng::LineRenderer*>(c.get())) {
        if (lr->points.size() < 2 || lr->width <= 0) continue;
        size_t start = fxVerts_.size();
        for (size_t i = 0; i + 1 < lr->points.size(); ++i) {
          Vec3 a = lr->points[i], b = lr->points[i + 1];
          Vec3 side = glm::cross(b - a, camPos - (a + b) * 0.5f);
          if (glm::length(side) < 1e-6f) continue;
          side = glm::normalize(side) * (lr->width * 0.5f);
          Vec3 mid = (a + b) * 0.5f, half = (b - a) * 0.5f;
          quad(mid, half, side, lr->color);
        }
        batch(whiteTex_, false, start);
        ++stats_.lines;
      } else if (auto* tm = dynamic_cast<eng::TextMesh*>(c.get())) {
        if (tm->text.empty() || tm->characterSize <= 0) continue;
        const int px = 64;
        const TextCache::Entry* e = text_->get(tm->text, px, 0, eng::TextAlign::Center);
        if (!e) continue;
        // characterSize counts metres per ten font pixels; labels use a 40-pixel font, so the
        // em is 4 x characterSize (a 0.05 name plate is 0.2 m tall).
        Vec3 s = go->transform().lossyScale();
        float em = tm->characterSize * 4.f * std::abs(s.y);
        float hw = em * float(e->width) / px * 0.5f, hh = em * float(e->height) / px * 0.5f;
        Vec3 r = tm->faceCamera ? camRight : go->transform().right();
        Vec3 u = tm->faceCamera ? camUp : go->transform().up();
        size_t start = fxVerts_.size();
        quad(go->transform().position(), r * hw, u * hh, tm->color);
        batch(e->tex, false, start);
        ++stats_.labels;
      } else if (auto* pe = dynamic_cast<eng::ParticleEmitter*>(c.get())) {
        auto& slot = particles_[pe];
        if (!slot) slot = std::make_unique<Particles>();
        Particles& st = *slot;
        st.seen = frame_;
        int spawn = std::clamp(pe->burst, 0, 500);
        pe->burst = 0;  // bursts are consumed here, by design of the component
        const bool sane = std::isfinite(pe->rate) && std::isfinite(pe->lifetime) && std::isfinite(pe->size) &&
                          std::isfinite(pe->speed) && std::isfinite(dt);
        if (!sane) continue;
        if (pe->emitting && pe->rate > 0) {
          st.pending = std::min(st.pending + pe->rate * dt, 1000.f);
          spawn += int(st.pending);
          st.pending -= float(int(st.pending));
        }
        spawn = std::min(spawn, 500);
        const Vec3 origin = go->transform().position(), up = go->transform().up();
        for (int i = 0; i < spawn && st.ps.size() < 2000; ++i) {
          Vec3 d = up + Vec3(uni(rng_), uni(rng_), uni(rng_)) * 0.9f;
          if (glm::length(d) < 1e-4f) d = up;
          d = glm::normalize(d) * pe->speed * (0.55f + 0.45f * unit(rng_));
          st.ps.push_back({origin, d, 0.f, pe->lifetime * (0.7f + 0.6f * unit(rng_)), pe->size * (0.7f + 0.6f * unit(rng_))});
        }
        size_t start = fxVerts_.size();
        for (auto& p : st.ps) {
          p.age += dt;
          p.vel.y -= 9.81f * 0.6f * dt;
          p.pos += p.vel * dt;
        }
        st.ps.erase(std::remove_if(st.ps.begin(), st.ps.end(), [](const Particles::P& p) { return p.age >= p.life; }),
                    st.ps.end());
        for (const auto& p : st.ps) {
          float k = p.life > 0 ? p.age / p.life : 1.f;
          eng::Color col = pe->color;
          col.a *= 1.f - k;
          float sz = p.size * (1.f - 0.5f * k);
          quad(p.pos, camRight * sz, camUp * sz, col);
        }
        stats_.particles += int(st.ps.size());
        batch(discTex_, true, start);
      }
    }
  });
  if (batches.empty()) return;

  glUseProgram(fxProg_);
  setUniform(fxProg_, "uViewProj", viewProj);
  setUniform(fxProg_, "uTex", 0);
  glBindVertexArray(fxVao_);
  glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fxVerts_.size() * sizeof(float)), fxVerts_.data(), GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  for (const auto& b : batches) {
    if (b.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, b.tex);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ===================================================================== glow

void Renderer::drawGlow(int w, int h, const Mat4& viewProj, const std::vector<Item*>& glowing,
                        const std::vector<Item*>& opaque) {
  // Only the part of the screen around the glowing objects is worked on: the blur
  // spreads a few pixels, so the area grows by a margin.
  Vec4 area(1e9f, 1e9f, -1e9f, -1e9f);
  for (Item* it : glowing) {
    area.x = std::min(area.x, it->screen.x);
    area.y = std::min(area.y, it->screen.y);
    area.z = std::max(area.z, it->screen.z);
    area.w = std::max(area.w, it->screen.w);
  }
  const float mx = 24.f / float(glowW_), my = 24.f / float(glowH_);
  area = Vec4(std::max(-1.f, area.x - mx), std::max(-1.f, area.y - my), std::min(1.f, area.z + mx), std::min(1.f, area.w + my));
  if (area.z <= area.x || area.w <= area.y) return;
  // Whole glow pixels of that area.
  int gx0 = std::max(0, int(std::floor((area.x * 0.5f + 0.5f) * float(glowW_))));
  int gy0 = std::max(0, int(std::floor((area.y * 0.5f + 0.5f) * float(glowH_))));
  int gx1 = std::min(glowW_, int(std::ceil((area.z * 0.5f + 0.5f) * float(glowW_))));
  int gy1 = std::min(glowH_, int(std::ceil((area.w * 0.5f + 0.5f) * float(glowH_))));
  if (gx1 <= gx0 || gy1 <= gy0) return;

  // 1. The glowing surfaces in their glow colour; other opaque objects in front draw black.
  glBindFramebuffer(GL_FRAMEBUFFER, glowFbo_[0]);
  glViewport(0, 0, glowW_, glowH_);
  // Whole clears (small targets): the blur reads a little past the area.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(gx0, gy0, gx1 - gx0, gy1 - gy0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(glowSrcProg_);
  GLint locMvp = glGetUniformLocation(glowSrcProg_, "uMVP");
  GLint locCol = glGetUniformLocation(glowSrcProg_, "uGlowColor");
  auto drawItem = [&](Item* it, bool glows) {
    Mat4 mvp = viewProj * it->model;
    glUniformMatrix4fv(locMvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glBindVertexArray(it->gpu->vao);
    const auto& mats = it->mr->materials;
    for (size_t s = 0; s < it->gpu->ranges.size(); ++s) {
      const auto& r = it->gpu->ranges[s];
      if (r.count <= 0) continue;
      Vec3 g(0);
      if (glows && !mats.empty()) {
        const eng::Material& m = mats[std::min(s, mats.size() - 1)];
        g = rgb(m.emission);
        if (g == Vec3(0)) g = rgb(m.color) * 0.8f;  // a glow object without emission glows in its colour
      } else if (glows) {
        g = Vec3(0.8f);
      }
      glUniform3f(locCol, g.x, g.y, g.z);
      glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(r.first) * 4));
    }
  };
  for (Item* it : opaque)
    if (!it->glowLayer && overlaps(it->screen, area)) drawItem(it, false);
  drawBatches(viewProj, 2);
  glUseProgram(glowSrcProg_);
  for (Item* it : glowing) drawItem(it, true);
  glDisable(GL_DEPTH_TEST);

  // 2. Blur across, then down.
  glUseProgram(blurProg_);
  setUniform(blurProg_, "uTex", 0);
  glBindVertexArray(quadVao_);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, glowFbo_[1]);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glBindTexture(GL_TEXTURE_2D, glowTex_[0]);
  setUniform(blurProg_, "uStep", eng::Vec2(1.5f / float(glowW_), 0));
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindFramebuffer(GL_FRAMEBUFFER, glowFbo_[0]);
  glBindTexture(GL_TEXTURE_2D, glowTex_[1]);
  setUniform(blurProg_, "uStep", eng::Vec2(0, 1.5f / float(glowH_)));
  glDrawArrays(GL_TRIANGLES, 0, 3);

  // 3. Added onto the picture over the same area.
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glViewport(0, 0, w, h);
  int x0 = gx0 * w / glowW_, y0 = gy0 * h / glowH_;
  int x1 = std::min(w, (gx1 * w + glowW_ - 1) / glowW_), y1 = std::min(h, (gy1 * h + glowH_ - 1) / glowH_);
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glUseProgram(compProg_);
  setUniform(compProg_, "uGlow", 0);
  setUniform(compProg_, "uArea", Vec4(0, 0, 1, 1));
  setUniform(compProg_, "uStrength", 1.6f);
  glBindTexture(GL_TEXTURE_2D, glowTex_[0]);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace render
