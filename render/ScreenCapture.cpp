/*
 * Copies the finished frame from the default framebuffer's back buffer into CPU pictures. Capture
 * requests and screenshots both go through readPixels, which clips, reads and flips the rows. They
 * need the GL context current and have to run after drawing and before the buffer swap, which
 * leaves the back buffer undefined.
 */
#include "render/ScreenCapture.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/log.h"

namespace render {

eng::Image readPixels(int x, int y, int w, int h, int fbW, int fbH, int channels) {
  eng::Image img;
  // Both corners are clamped separately, so x -10 with w 50 reads columns 0 to 40 and the picture
  // is 40 wide. A negative w or h counts as 0.
  int x0 = std::clamp(x, 0, fbW), y0 = std::clamp(y, 0, fbH);
  int x1 = std::clamp(x + std::max(0, w), 0, fbW), y1 = std::clamp(y + std::max(0, h), 0, fbH);
  if (x1 <= x0 || y1 <= y0) return img;
  const int cw = x1 - x0, ch = y1 - y0;
  const size_t row = size_t(cw) * size_t(channels);
  std::vector<uint8_t> raw(row * size_t(ch));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows in raw have no padding. At GL's default alignment of 4, an RGB row of 3 pixels would take
  // 12 bytes instead of 9 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, y0, cw, ch, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, raw.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  img.width = cw;
  img.height = ch;
  // GL reads bottom row first; pictures keep row 0 at the top. The field is named rgba but
  // holds `channels` bytes per pixel here (eng::Screen's RGB pictures use it so).
  img.rgba.resize(raw.size());
  for (int r = 0; r < ch; ++r)
    std::copy_n(raw.data() + size_t(ch - 1 - r) * row, row, img.rgba.data() + size_t(r) * row);
  return img;
}

void serveCaptureRequests(int fbW, int fbH) {
  auto reqs = eng::Screen::takeRequests();
  for (auto& r : reqs) {
    eng::Image img = readPixels(r.x, r.y, r.w, r.h, fbW, fbH, 3);
    if (img.width != r.w || img.height != r.h)
      eng::Log::warning("render: capture " + std::to_string(r.w) + "x" + std::to_string(r.h) + " at " +
                        std::to_string(r.x) + "," + std::to_string(r.y) + " clipped to the screen (" +
                        std::to_string(img.width) + "x" + std::to_string(img.height) + ")");
    // The callback also runs for a clipped or empty picture, so the requester has to check its
    // size.
    if (r.done) r.done(img);
  }
}

bool saveScreenshot(const std::string& path, int fbW, int fbH) {
  eng::Image img = readPixels(0, 0, fbW, fbH, fbW, fbH, 3);
  if (img.width == 0) return false;
  bool ok = eng::Screen::writePng(path, img, 3);
  if (ok) eng::Log::info("screenshot " + path);
  else eng::Log::error("screenshot could not be written to " + path);
  return ok;
}

}  // namespace render
