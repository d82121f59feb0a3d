// Text through SDL2_ttf: finding the font, measuring, wrapping and rasterising lines.
// TextSystem needs no GL (tests use it alone); TextCache keeps GL textures of whole
// text blocks and rebuilds one only when its text, size or wrap width changes.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/graphics.h"
#include "engine/ui.h"

typedef struct _TTF_Font TTF_Font;

namespace render {

// A rasterised block of text: coverage per pixel (0..255), row 0 at the top.
struct TextBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
};

class TextSystem {
 public:
  // Opens SDL2_ttf and finds the font (fontconfig, then known paths, then the Latin
  // fallback with a log line). False when no font at all could be opened.
  bool init();
  void shutdown();
  bool ready() const { return !path_.empty(); }
  const std::string& fontPath() const { return path_; }
  bool usingFallback() const { return fallback_; }

  // Width in pixels of the widest line of text at a pixel size.
  float measure(const std::string& text, float px);
  float lineHeight(float px);
  // Splits at newlines and wraps lines wider than maxWidth (<= 0: no wrapping), breaking
  // at a space when the line has one, else between characters (CJK has no spaces).
  std::vector<std::string> wrap(const std::string& text, float px, float maxWidth);
  // Rasterises the lines, each aligned inside the widest one.
  TextBitmap rasterise(const std::vector<std::string>& lines, int px, eng::TextAlign align);

  // Installs eng::UI::setMeasurer with this font's metrics (reference pixels = font pixels).
  void installMeasurer();

 private:
  TTF_Font* font(int px);
  std::string path_;
  int faceIndex_ = 0;
  bool fallback_ = false;
  bool ttfOpen_ = false;
  TTF_Font* face_ = nullptr;  // set to facePx_ pixels
  int facePx_ = 0;
  std::map<int, int> lineSkips_;  // pixel size -> line skip
  std::unordered_map<std::string, float> measureCache_;
};

TextSystem& textSystem();

class TextCache {
 public:
  struct Entry {
    GLuint tex = 0;
    int width = 0, height = 0;   // pixels
    int lines = 0;
    uint64_t lastUse = 0;
  };
  // The texture of a text block (white, alpha = coverage). nullptr for empty text.
  const Entry* get(const std::string& text, int px, int wrapWidth, eng::TextAlign align);
  // Drops textures not used for a while; call once per frame.
  void endFrame();
  void clear();
  size_t size() const { return entries_.size(); }
  int rebuilds() const { return rebuilds_; }

 private:
  std::unordered_map<std::string, Entry> entries_;
  uint64_t frame_ = 0;
  int rebuilds_ = 0;
};

}  // namespace render
