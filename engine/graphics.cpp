// Mesh bounds, the camera's matrices and projections, render settings and the screen
// read-back helpers (stb does the scaling and the JPEG / PNG encoding).
#include "engine/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/log.h"
#include "engine/scenes.h"
#include "engine/world.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
// The decoder is static so a program with a copy of its own links too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

void Mesh::bounds(Vec3& min, Vec3& max) const {
  if (positions.empty()) {
    min = max = Vec3{0};
    return;
  }
  min = max = positions.front();
  for (const Vec3& p : positions) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
}

Camera* Camera::main() {
  if (!World::exists()) return nullptr;
  Camera* tagged = nullptr;
  Camera* first = nullptr;
  World::current().forEachObject([&](GameObject* go) {
    if (tagged) return;
    for (Camera* c : go->getComponents<Camera>()) {
      if (!c->isActiveAndEnabled()) continue;
      if (go->compareTag("MainCamera")) {
        tagged = c;
        return;
      }
      if (!first) first = c;
    }
  });
  return tagged ? tagged : first;
}

namespace {
// The UI's reference space.
constexpr float kRefW = 1920, kRefH = 1080;
float screenAspect() {
  return float(App::screenWidth()) / float(std::max(1, App::screenHeight()));
}

// How the reference space sits in the window: one uniform scale fitting the whole
// reference rectangle, centred (as the renderer draws the UI).
struct Fit {
  float scale, offX, offY, w, h;
};
Fit screenFit() {
  float w = float(std::max(1, App::screenWidth())), h = float(std::max(1, App::screenHeight()));
  float s = std::min(w / kRefW, h / kRefH);
  return Fit{s, (w - kRefW * s) * 0.5f, (h - kRefH * s) * 0.5f, w, h};
}
}  // namespace

Mat4 Camera::view() const {
  // Left-handed: the camera looks along its +z, x right, y up. Scale is ignored.
  const Transform& t = transform();
  Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

Mat4 Camera::projection(float aspect) const {
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 16.f / 9.f;
  float fov = std::clamp(fieldOfView, 1.f, 179.f);
  float n = std::max(nearClip, 1e-4f);
  float f = std::max(farClip, n * 1.001f);
  // OpenGL clip space: depth -1 at the near plane, +1 at the far plane.
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, n, f);
}

Vec3 Camera::worldToScreen(const Vec3& p) const {
  Mat4 v = view();
  Vec4 eye = v * Vec4(p, 1);
  Vec4 clip = projection(screenAspect()) * eye;
  float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  float nx = clip.x / w, ny = clip.y / w;
  Fit f = screenFit();
  float px = (nx + 1) * 0.5f * f.w, py = (1 - ny) * 0.5f * f.h;  // window pixels, y down
  return Vec3{(px - f.offX) / f.scale, (py - f.offY) / f.scale, eye.z};
}

void Camera::screenRay(const Vec2& screen, Vec3& origin, Vec3& dir) const {
  Fit f = screenFit();
  float px = f.offX + screen.x * f.scale, py = f.offY + screen.y * f.scale;
  float nx = px / f.w * 2 - 1;
  float ny = 1 - py / f.h * 2;
  Mat4 inv = glm::inverse(projection(screenAspect()) * view());
  Vec4 a = inv * Vec4(nx, ny, -1, 1);
  Vec4 b = inv * Vec4(nx, ny, 1, 1);
  Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
  origin = pa;
  Vec3 d = pb - pa;
  float len = glm::length(d);
  dir = len > 0 ? d / len : transform().forward();
}

namespace RenderSettings {
namespace {
bool gGlow = true;
Color gAmbient{0.45f, 0.45f, 0.5f, 1};
}  // namespace
bool glow() { return gGlow; }
void setGlow(bool on) { gGlow = on; }
Color ambient() { return gAmbient; }
void setAmbient(Color c) { gAmbient = c; }
float gScale = 1;
float renderScale() { return gScale; }
void setRenderScale(float s) { gScale = std::isfinite(s) ? std::clamp(s, 0.5f, 1.f) : 1.f; }
Antialias gAntialias = Antialias::Auto;
Antialias antialias() { return gAntialias; }
void setAntialias(Antialias a) { gAntialias = a; }
}  // namespace RenderSettings

namespace Screen {
namespace {
std::vector<CaptureRequest>& requests() {
  static std::vector<CaptureRequest> r;
  return r;
}

bool validImage(const Image& img, int channels) {
  return img.width > 0 && img.height > 0 &&
         img.rgba.size() >= size_t(img.width) * size_t(img.height) * size_t(channels);
}

void appendBytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  auto* p = static_cast<uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
}  // namespace

void requestCapture(int x, int y, int w, int h, CaptureFn done) {
  if (!done) return;
  requests().push_back(CaptureRequest{x, y, w, h, std::move(done)});
}

std::vector<CaptureRequest> takeRequests() {
  std::vector<CaptureRequest> out;
  out.swap(requests());
  return out;
}

Image greyPicture(int w, int h) {
  Image img;
  // Sizes past 16384 are refused: no screen is that large.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return img;
  img.width = w;
  img.height = h;
  img.rgba.assign(size_t(w) * size_t(h) * 3, 128);
  return img;
}

void answerHeadless() {
  // Callbacks may request again; those wait for the next frame.
  for (auto& r : takeRequests()) r.done(greyPicture(r.w, r.h));
}

Image scale(const Image& src, int w, int h, int channels) {
  Image out;
  if (channels != 3 && channels != 4) {
    Log::error("Screen::scale: channels must be 3 or 4");
    return out;
  }
  if (!validImage(src, channels) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    Log::error("Screen::scale: bad picture or size");
    return out;
  }
  out.width = w;
  out.height = h;
  out.rgba.resize(size_t(w) * size_t(h) * size_t(channels));
  // The triangle filter is bilinear interpolation between pixel centres when enlarging,
  // and averages the covered pixels when shrinking.
  int ok = stbir_resize_uint8_generic(src.rgba.data(), src.width, src.height, 0, out.rgba.data(), w, h, 0,
                                      channels, channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0,
                                      STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
  if (!ok) {
    Log::error("Screen::scale: resize failed");
    return Image{};
  }
  return out;
}

std::optional<Image> decodeJpeg(const std::vector<uint8_t>& b, int maxSide) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF) return std::nullopt;
  if (b.size() > size_t(64) << 20) return std::nullopt;
  int w = 0, h = 0, n = 0;
  // The header first: absurd sizes are refused before anything is decoded.
  if (!stbi_info_from_memory(b.data(), int(b.size()), &w, &h, &n)) return std::nullopt;
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) return std::nullopt;
  unsigned char* px = stbi_load_from_memory(b.data(), int(b.size()), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return img;
}

std::vector<uint8_t> encodeJpeg(const Image& rgb, int quality) {
  std::vector<uint8_t> out;
  int channels = 0;
  size_t px = size_t(std::max(0, rgb.width)) * size_t(std::max(0, rgb.height));
  if (px > 0 && rgb.rgba.size() == px * 3) channels = 3;
  else if (px > 0 && rgb.rgba.size() == px * 4) channels = 4;
  if (!channels) {
    Log::error("Screen::encodeJpeg: bad picture");
    return out;
  }
  quality = std::clamp(quality, 1, 100);
  if (!stbi_write_jpg_to_func(appendBytes, &out, rgb.width, rgb.height, channels, rgb.rgba.data(), quality)) {
    Log::error("Screen::encodeJpeg: encoding failed");
    out.clear();
  }
  return out;
}

bool writePng(const std::string& path, const Image& img, int channels) {
  if ((channels != 3 && channels != 4) || !validImage(img, channels)) {
    Log::error("Screen::writePng: bad picture for " + path);
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!stbi_write_png_to_func(appendBytes, &bytes, img.width, img.height, channels, img.rgba.data(),
                              img.width * channels)) {
    Log::error("Screen::writePng: encoding failed for " + path);
    return false;
  }
  // Written beside the target and renamed over it, so a reader never sees half a file.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    Log::error("Screen::writePng: cannot write " + path);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    Log::error("Screen::writePng: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace Screen

}  // namespace eng
