// What the renderer reads: textures, meshes, materials and the drawable components.
// The game sets these; render/ draws them and never changes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

// RGBA8 pixels, row 0 at the top.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct Texture {
  std::string path;
  Image image;
  uint64_t version = 1;   // bump when pixels change
  void* gpu = nullptr;    // renderer's handle
};

struct SubMesh {
  std::vector<uint32_t> indices;  // triangles into the mesh's vertices
};

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;      // optional per-vertex colour
  std::vector<SubMesh> subMeshes; // one per material
  // Skinning: bone name per vertex (rigid skinning onto named child transforms).
  std::vector<int> boneIndex;     // per vertex, index into bones; empty = unskinned
  std::vector<std::string> bones;
  uint64_t version = 1;
  void* gpu = nullptr;
  void bounds(Vec3& min, Vec3& max) const;
};

struct Material {
  std::string name;
  std::string texturePath;        // "" = plain colour
  std::shared_ptr<Texture> texture;
  Color color;
  Color emission{0, 0, 0, 0};     // glows on the "Glow" layer
  bool transparent = false;
};

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<Material> materials;  // one per sub-mesh
  bool castShadows = true;
  bool visible = true;
  bool highlighted = false;         // drawn see-through and tinted (editor selection)
};

class Camera : public Component {
 public:
  float fieldOfView = 60;   // degrees, vertical
  float nearClip = 0.1f;
  float farClip = 1000;
  Color background{0.55f, 0.72f, 0.9f, 1};
  static Camera* main();    // first active camera tagged "MainCamera", else first active
  // World point -> screen point in reference pixels (1920 x 1080, y down) and, in z, the
  // depth along the camera's forward in metres (negative behind the camera). The picture
  // fills the window (App::screenWidth x screenHeight); the reference space sits in it
  // as the UI does, uniformly scaled to fit and centred, so on a window of another shape
  // the edges lie outside 0 .. 1920 / 0 .. 1080.
  Vec3 worldToScreen(const Vec3& p) const;
  // Screen point (reference pixels) -> world ray from the near plane, unit direction.
  void screenRay(const Vec2& screen, Vec3& origin, Vec3& dir) const;
  // Left-handed like the world: in view space the camera looks along +z, x right, y up.
  Mat4 view() const;
  // OpenGL clip space (depth -1 near, +1 far), for the view above.
  Mat4 projection(float aspect) const;
};

class Light : public Component {
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  bool shadows = true;      // FpsView switches them off
};

// A 3D text label (name and rank plates, editor read-outs).
class TextMesh : public Component {
 public:
  std::string text;
  float characterSize = 0.1f;  // metres per font pixel of 10
  Color color;
  bool faceCamera = false;
};

class LineRenderer : public Component {
 public:
  std::vector<Vec3> points;  // world space
  float width = 0.1f;
  Color color;
};

// A small particle emitter; the renderer simulates its particles for drawing only.
class ParticleEmitter : public Component {
 public:
  bool emitting = false;
  float rate = 30;        // particles per second
  float size = 0.05f;     // metres
  float speed = 2;        // m/s
  float lifetime = 0.4f;  // seconds
  Color color{1, 0.8f, 0.3f, 1};
  int burst = 0;          // particles to emit at once, consumed by the renderer
  void play() { emitting = true; }
  void stop() { emitting = false; }
};

namespace RenderSettings {
bool glow();
void setGlow(bool on);
Color ambient();
void setAmbient(Color c);
// The share of the window's size the 3D scene is drawn at (then scaled up; the UI stays
// sharp): 1 by default, kept within [0.5, 1].
float renderScale();
void setRenderScale(float s);
// Smoothing of the 3D scene's edges, a pass that also does the scaling below scale 1.
// Auto (the default): on with a graphics card, off on a software rasteriser, where the
// pass costs several milliseconds a frame.
enum class Antialias { Auto, On, Off };
Antialias antialias();
void setAntialias(Antialias a);
}  // namespace RenderSettings

// Screen read-back: a rectangle of the rendered screen (pixels, origin bottom-left as
// the usual engines read it) delivered at the end of the frame as an RGB picture.
namespace Screen {
using CaptureFn = std::function<void(const Image& rgb)>;
void requestCapture(int x, int y, int w, int h, CaptureFn done);
// The renderer takes the requests; headless, the World answers them with a grey picture.
struct CaptureRequest { int x, y, w, h; CaptureFn done; };
std::vector<CaptureRequest> takeRequests();
// Bilinear scale of an RGB or RGBA picture (channels 3 or 4).
Image scale(const Image& src, int w, int h, int channels = 3);
// A mid-grey RGB picture (what a headless capture reads); empty for bad sizes.
Image greyPicture(int w, int h);
// Answers every pending request with greyPicture (the World calls it headless).
void answerHeadless();
// A JPEG decoded to RGBA; nullopt for bytes that are not a JPEG, do not decode or hold a
// picture wider or taller than maxSide.
std::optional<Image> decodeJpeg(const std::vector<uint8_t>& bytes, int maxSide = 4096);
// JPEG encoding of an RGB picture (RGBA accepted, alpha dropped); empty on failure.
std::vector<uint8_t> encodeJpeg(const Image& rgb, int quality = 85);
bool writePng(const std::string& path, const Image& img, int channels = 4);
}  // namespace Screen

}  // namespace eng
