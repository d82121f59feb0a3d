// The 3D renderer: reads the current World (meshes, camera, sun light, text labels,
// lines, particles) and draws it into the window's framebuffer. It never changes game
// state; its only writes are its own GPU handles (Mesh::gpu, Texture::gpu) and the
// particle bursts it consumes.
//
// Sections of Renderer.cpp: shaders | mesh upload | frame setup and culling | shadow
// pass | main pass (opaque, transparent, highlighted) | labels, lines, particles | glow.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/graphics.h"
#include "render/Scenery.h"
#include "render/Text.h"
#include "render/Textures.h"

namespace render {

struct FrameStats {
  int objects = 0;      // mesh renderers looked at
  int drawn = 0;        // drawn in the main pass after culling
  int culled = 0;
  int shadowDraws = 0;
  int shadowRebuilds = 0;  // times the park's cached shadow map was drawn again this frame
  int batched = 0;      // renderers merged into static batches
  int batchDraws = 0;   // draws of those batches in the main pass
  int batchRebuilds = 0;  // cells merged again this frame
  int rigs = 0;           // figures drawn as one draw of all their parts
  int rigRebuilds = 0;
  long triangles = 0;     // triangles of the main pass
  int labels = 0, lines = 0, particles = 0;
  // Milliseconds of each pass, filled only while profiling (each pass then ends in glFinish).
  // Backdrop: the scenery, hills and sky; Post: the smoothing (and scaling) of the scene
  // into the window.
  enum Pass { Collect, Shadow, Opaque, Transparent, Fx, Glow, Backdrop, Post, kPasses };
  double passMs[kPasses] = {};
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  bool init(Textures* textures, TextCache* text);
  void shutdown();
  // Draws the scene at the framebuffer size; dt advances the particles (seconds).
  // Leaves the picture in the default framebuffer.
  void drawScene(int fbWidth, int fbHeight, float dt);
  const FrameStats& stats() const { return stats_; }
  int shadowMapSize() const { return shadowSize_; }
  // Times every pass with a glFinish after it (slower; for finding where a frame goes).
  void setProfiling(bool on) { profiling_ = on; }

  struct GpuMesh;
  struct Item;
  struct Particles;
  struct Batches;
  struct Rig;
  static constexpr int kRigParts = 32;  // parts one figure draw takes at most

 private:
  GpuMesh* upload(const std::shared_ptr<eng::Mesh>& mesh);
  void ensureTargets(int w, int h);
  // The glow's programs and targets, made when a frame first has something glowing.
  bool ensureGlow(int w, int h);
  void releaseGlow();
  void releaseGlowTargets();
  bool glowTried_ = false, fxaaTried_ = false;  // their programs were built (or failed) once
  void ensureSceneTarget(int w, int h);
  void drawSceneAt(int w, int h, float dt);
  void drawShadows(const std::vector<Item>& items, const eng::Mat4& lightVP, bool parkChanged);
  void drawDepth(const Item& it, const eng::Mat4& viewProj, GLint loc);
  void drawItems(const std::vector<Item*>& items, bool transparentPass, const eng::Vec4* tint = nullptr, float alpha = 1);
  void drawHighlighted(const std::vector<Item*>& items);
  void drawFx(float dt, const eng::Mat4& view, const eng::Mat4& viewProj, const eng::Vec3& camPos);
  void drawGlow(int w, int h, const eng::Mat4& viewProj, const std::vector<Item*>& glowing,
                const std::vector<Item*>& opaque);
  void sweep();
  // Figures (a root with several plain opaque parts, like a skater) merged into one draw
  // whose parts still move on their own: rebuilt only when a part, mesh or colour changes.
  void updateRigs(std::vector<Item>& items);
  void drawRigs(const eng::Mat4& viewProj, int pass);  // 0 main, 1 the park's shadow map, 3 the skater's
  // Static batching: opaque objects that have not moved for a while are merged per area
  // and picture, so a park of hundreds of objects costs a few dozen draws.
  void updateBatches(std::vector<Item>& items);
  void drawBatches(const eng::Mat4& viewProj, int pass, int near = -1);  // 0 main, 1 shadow (uMVP), 2 glow occluders

  Textures* textures_ = nullptr;
  TextCache* text_ = nullptr;
  // The lit program in four variants: index = (shadows ? 2 : 0) + (textured ? 1 : 0).
  struct LitProg {
    GLuint prog = 0;
    GLint model = -1, normal = -1, color = -1, emission = -1, tint = -1, alpha = -1;
  };
  LitProg lit_[6];  // untextured / textured: no shadows, the park's map, the park's and the skater's
  bool litTried_[6] = {};
  bool litFailLogged_ = false;
  bool ensureLit(int v);     // builds lit_[v] on first use; false when it does not build
  void ensureRigLit(int v);  // on failure the figures go back to part by part
  LitProg rigLit_[2];  // untextured, without / with shadows
  GLint rigModels_[2] = {-1, -1}, rigNormals_[2] = {-1, -1};
  GLuint rigDepthProg_ = 0;
  bool litShadows_ = false;  // which half of lit_ this frame uses
  bool litTight_ = false;    // this draw also reads the skater's own map
  const LitProg& litFor(bool textured) const {
    return lit_[(litShadows_ ? (litTight_ ? 4 : 2) : 0) + (textured ? 1 : 0)];
  }
  GLuint depthProg_ = 0, fxProg_ = 0, blurProg_ = 0, compProg_ = 0, glowSrcProg_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  // The park's shadow map, drawn again only when the park, the sun or the view moves on.
  GLuint shadowCacheFbo_ = 0, shadowCacheTex_ = 0;
  static constexpr float kShadowSlack = 3;  // metres the view moves before the map follows
  bool shadowCached_ = false;
  eng::Mat4 shadowVP_{1};
  eng::Vec3 shadowCenter_{0}, shadowLightDir_{0};
  glm::ivec4 shadowDirty_{0};  // texels x0 y0 x1 y1 the moving casters covered last frame
  GLuint litSampler_ = 0;
  // The player's skater casts into a small map of its own that follows it (a soft shadow
  // with shape); everything else casts into the park's map.
  GLuint tightFbo_ = 0, tightTex_ = 0;
  static constexpr int kTightSize = 128;
  static constexpr float kTightRadius = 1.25f;  // metres from the skater to the map's side
  const eng::Transform* tightRoot_ = nullptr;  // the skater in it this frame, or none
  eng::Mat4 tightVP_{1};
  // What the skater's shadow can fall on: a world box, and its rectangle on screen (pixels).
  eng::Vec3 tightMin_{0}, tightMax_{0};
  std::array<eng::Vec3, 8> tightColumn_{};  // the corners of the column the box holds
  glm::ivec4 tightRect_{0};
  bool findTightSkater(const std::vector<Item>& items, const eng::Vec3& camPos, const eng::Vec3& lightDir);
  void drawTightShadow(const std::vector<Item>& items);
  GLuint glowFbo_[2] = {0, 0}, glowTex_[2] = {0, 0}, glowDepth_ = 0;
  GLuint quadVao_ = 0;
  // Below render scale 1 the scene is drawn here and scaled up into the window.
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;
  GLuint target_ = 0;  // where this frame's scene goes: 0 (the window) or sceneFbo_
  // Edge smoothing of the scene picture on its way into the window (and its scaling up).
  GLuint fxaaProg_ = 0;
  bool softwareGl_ = false;  // a software rasteriser draws the picture
  void resolveScene(int sw, int sh, int w, int h, bool smooth);
  // The sky gradient and the scenery round the park (see drawBackdrop and render/Scenery.h).
  GLuint skyProg_ = 0, sceneryProg_ = 0, sceneryVao_ = 0, sceneryVbo_ = 0;
  std::vector<Scenery::Chunk> sceneryChunks_;
  std::optional<SceneryGround> sceneryFor_;
  bool sceneryBuilt_ = false;
  void updateScenery(const std::vector<Item>& items);
  void drawBackdrop(const eng::Mat4& viewProj, const eng::Vec3& camPos, const eng::Color& sky,
                    const std::vector<Item>& items, const eng::Vec3& lightDir, const eng::Vec3& lightColor);
  GLuint fxVao_ = 0, fxVbo_ = 0;
  GLuint discTex_ = 0, whiteTex_ = 0;
  int fbW_ = 0, fbH_ = 0, glowW_ = 0, glowH_ = 0;
  int shadowSize_ = 1024;
  bool frontCcw_ = true;
  bool profiling_ = false;  // winding of outward faces on screen for this camera
  uint64_t frame_ = 0;
  FrameStats stats_;
  std::unordered_map<const eng::Mesh*, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<const eng::ParticleEmitter*, std::unique_ptr<Particles>> particles_;
  std::unique_ptr<Batches> batches_;
  std::unordered_map<uintptr_t, std::unique_ptr<Rig>> rigs_;
  std::minstd_rand rng_{12345};  // the renderer's own: the game's generator stays untouched
  std::vector<float> fxVerts_;
};

}  // namespace render
