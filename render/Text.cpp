/*
 * Measures, wraps and rasterises UTF-8 text with SDL_ttf and keeps the results as GL textures.
 * TextSystem locates a font file and holds a single face that is resized on demand, so its methods
 * ask font() for their size before using it. TextCache has a new text wrapped and rasterised once,
 * uploads the bitmap and hands out the same entry until the text has gone unused for a while. Ages
 * are counted in calls of endFrame, which therefore belongs once in each frame. Without a usable
 * font, widths and line heights are estimates and no text is drawn.
 */
#include "render/Text.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "content/fonts.h"
#include "engine/log.h"

#ifdef JIB_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace render {

namespace {

bool fileExists(const std::string& p) { return std::ifstream(p).good(); }

// Asks fontconfig for a family; only an exact family match counts (fontconfig always
// answers with something, usually the wrong script).
std::string findWithFontconfig(const std::string& family, int& index) {
#ifdef JIB_HAVE_FONTCONFIG
  if (!FcInit()) return "";
  std::string out;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pat) return "";
  // Both substitutions have to come before FcFontMatch, which expects a pattern already filled in
  // with the configured rules and defaults.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int idx = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &idx);
      if (family == reinterpret_cast<const char*>(fam)) {
        // file and fam point into match, so the path is copied before the pattern is destroyed.
        out = reinterpret_cast<const char*>(file);
        index = idx;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return out;
#else
  (void)family;
  (void)index;
  return "";
#endif
}

// Fontconfig's answer wins if its file can be opened; otherwise the first known path that exists
// is taken. index receives the face number that belongs to the chosen file, since one font
// collection can hold several faces.
std::string locate(const Fonts::FontChoice& c, int& index) {
  std::string p = findWithFontconfig(c.family, index);
  if (!p.empty() && fileExists(p)) return p;
  for (const auto& k : c.knownPaths)
    if (fileExists(k)) {
      index = c.faceIndex;
      return k;
    }
  return "";
}

// Bytes of the UTF-8 sequence starting with lead byte c (1 for stray bytes).
int utf8Len(unsigned char c) {
  // The top bits of the lead byte give the length: 0xE3, which starts a Japanese kana, shifted
  // right by 4 is 0xE, so 3 bytes. Returning 1 for stray bytes keeps a caller's walk moving
  // forward.
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;
}

// The result has at least one line: an empty string gives one empty line, and "a\n" gives "a" and
// an empty line. A trailing carriage return is dropped so that Windows line ends don't reach the
// font.
std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    if (nl == std::string::npos) {
      out.push_back(s.substr(start));
      break;
    }
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  for (auto& l : out)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return out;
}

}  // namespace

TextSystem& textSystem() {
  static TextSystem t;
  return t;
}

bool TextSystem::init() {
  if (ready()) return true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    eng::Log::error(std::string("render: SDL2_ttf failed to start: ") + TTF_GetError());
    return false;
  }
  ttfOpen_ = true;
  int idx = 0;
  path_ = locate(Fonts::mainFont(), idx);
  fallback_ = false;
  if (path_.empty()) {
    path_ = locate(Fonts::fallbackFont(), idx);
    fallback_ = true;
    eng::Log::warning("render: Noto CJK font not found, using the Latin fallback " +
                      (path_.empty() ? std::string("(none found)") : path_) +
                      "; Japanese and Chinese text will show as boxes");
  }
  faceIndex_ = idx;
  if (path_.empty()) {
    eng::Log::error("render: no font found, text will not be drawn");
    return false;
  }
  // Opening the face once here finds an unreadable file at start-up. Clearing the path on failure
  // makes font() return null from then on.
  if (!font(32)) {
    eng::Log::error("render: font " + path_ + " could not be opened: " + TTF_GetError());
    path_.clear();
    return false;
  }
  eng::Log::debug("render: font " + path_ + (fallback_ ? " (fallback)" : ""));
  return true;
}

void TextSystem::shutdown() {
  // The face has to be closed before TTF_Quit, and the cached widths and line skips go with it
  // because they belong to this font.
  if (face_) TTF_CloseFont(face_);
  face_ = nullptr;
  facePx_ = 0;
  lineSkips_.clear();
  measureCache_.clear();
  path_.clear();
  if (ttfOpen_) TTF_Quit();
  ttfOpen_ = false;
}

// Returns the shared face set to px, or null. The pointer keeps that size only until the next call
// with another one, so don't hold it across calls that may measure or draw other text.
TTF_Font* TextSystem::font(int px) {
  if (path_.empty()) return nullptr;
  px = std::clamp(px, 4, 400);
  // One face serves every size: each open face of the CJK font holds about 3 MB of
  // tables, and the layouts use a dozen sizes. Text blocks and widths are cached, so
  // the size changes only for text not seen before.
  if (!face_) {
    face_ = TTF_OpenFontIndex(path_.c_str(), px, faceIndex_);
    if (!face_) return nullptr;
    TTF_SetFontHinting(face_, TTF_HINTING_LIGHT);
    facePx_ = px;
  } else if (px != facePx_) {
    if (TTF_SetFontSize(face_, px) != 0) return nullptr;
    facePx_ = px;
  }
  return face_;
}

// Gives the width of the widest line. The font is measured at a whole pixel size and the result
// scaled back: px 12.5 is measured at 13, and a width of 104 there returns 104 * 12.5 / 13 = 100.
// Without a font it estimates 0.55 px per byte.
float TextSystem::measure(const std::string& text, float px) {
  if (text.empty() || px <= 0) return 0;
  int ipx = std::max(1, int(std::lround(px)));
  if (!ready()) return 0.55f * px * float(text.size());
  // The separator ends the size, so size 1 with text "23" and size 12 with text "3" get different
  // keys.
  std::string key = std::to_string(ipx) + '\x1f' + text;
  auto it = measureCache_.find(key);
  float w;
  if (it != measureCache_.end()) {
    w = it->second;
  } else {
    TTF_Font* f = font(ipx);
    if (!f) return 0.55f * px * float(text.size());
    int widest = 0;
    for (const auto& line : splitLines(text)) {
      int lw = 0, lh = 0;
      if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &lw, &lh) == 0) widest = std::max(widest, lw);
    }
    w = float(widest);
    // Text that changes all the time would grow the cache without end, so it is emptied once it
    // passes 8192 entries.
    if (measureCache_.size() > 8192) measureCache_.clear();
    measureCache_[key] = w;
  }
  return w * px / float(ipx);
}

float TextSystem::lineHeight(float px) {
  int ipx = std::max(1, int(std::lround(px)));
  auto it = lineSkips_.find(ipx);
  if (it == lineSkips_.end()) {
    TTF_Font* f = font(ipx);
    // The estimate is not cached, so a face that opens later still supplies the real value.
    if (!f) return px * 1.2f;
    it = lineSkips_.emplace(ipx, TTF_FontLineSkip(f)).first;
  }
  return float(it->second) * px / float(ipx);
}

// Breaks each line greedily into pieces that fit maxWidth. With no font or a maxWidth of 0 or
// less, only the text's own line breaks count.
std::vector<std::string> TextSystem::wrap(const std::string& text, float px, float maxWidth) {
  std::vector<std::string> out;
  int ipx = std::max(1, int(std::lround(px)));
  TTF_Font* f = font(ipx);
  for (const auto& line : splitLines(text)) {
    if (!f || maxWidth <= 0 || line.empty()) {
      out.push_back(line);
      continue;
    }
    // The limit is converted to the rounded font size: maxWidth 100 at px 12.5 becomes 100 * 13 /
    // 12.5 = 104 pixels at size 13.
    int limit = std::max(1, int(maxWidth * float(ipx) / px));
    size_t pos = 0;
    while (pos < line.size()) {
      std::string rest = line.substr(pos);
      int extent = 0, count = 0;  // count is in characters, not bytes
      // At least one character is taken even when none fits; otherwise pos would stand still and
      // the loop would never end.
      if (TTF_MeasureUTF8(f, rest.c_str(), limit, &extent, &count) != 0 || count <= 0) count = 1;
      size_t bytes = 0;
      for (int c = 0; c < count && bytes < rest.size(); ++c) bytes += size_t(utf8Len((unsigned char)rest[bytes]));
      bytes = std::min(bytes, rest.size());
      if (bytes < rest.size() && rest[bytes] != ' ') {
        // Prefer breaking at the last space of the piece; otherwise between characters.
        size_t sp = rest.rfind(' ', bytes - 1);
        // If 8 characters of "hello world" fit, the cut falls before the "r", the last space is at
        // 5, and the piece becomes "hello". A space at 0 is refused because it would give an empty
        // piece.
        if (sp != std::string::npos && sp > 0) bytes = sp;
      }
      std::string piece = rest.substr(0, bytes);
      out.push_back(piece);
      pos += bytes;
      while (pos < line.size() && line[pos] == ' ') ++pos;  // the break eats the spaces
    }
  }
  if (out.empty()) out.push_back("");
  return out;
}

TextBitmap TextSystem::rasterise(const std::vector<std::string>& lines, int px, eng::TextAlign align) {
  TextBitmap bm;
  TTF_Font* f = font(px);
  if (!f) return bm;
  const int skip = TTF_FontLineSkip(f);
  std::vector<SDL_Surface*> surfs;
  int width = 0;
  for (const auto& l : lines) {
    SDL_Surface* s = nullptr;
    if (!l.empty()) s = TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
    // Empty lines and failed renders are stored as null, so the index in surfs still gives the
    // line's row in the bitmap.
    surfs.push_back(s);
    if (s) width = std::max(width, s->w);
  }
  if (width == 0) {
    for (auto* s : surfs)
      if (s) SDL_FreeSurface(s);
    return bm;
  }
  bm.width = width;
  bm.height = skip * int(lines.size());
  bm.alpha.assign(size_t(bm.width) * size_t(bm.height), 0);
  for (size_t i = 0; i < surfs.size(); ++i) {
    SDL_Surface* s = surfs[i];
    if (!s) continue;
    // Lines are aligned within the widest line, not the wrap width: with width 100, a line of 60
    // starts at 20 when centred and at 40 when right-aligned.
    int x0 = align == eng::TextAlign::Left ? 0 : align == eng::TextAlign::Right ? width - s->w : (width - s->w) / 2;
    int y0 = int(i) * skip;
    SDL_LockSurface(s);
    const SDL_PixelFormat* fmt = s->format;
    // A glyph surface can be taller than the line skip, so rows below the bitmap's end are cut
    // off.
    for (int y = 0; y < s->h && y0 + y < bm.height; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
      for (int x = 0; x < s->w; ++x) {
        uint32_t p;
        std::memcpy(&p, row + size_t(x) * 4, 4);
        // The text is rendered in white, so only the alpha channel carries its shape; colour is
        // left to the drawing code.
        uint8_t a = uint8_t((p & fmt->Amask) >> fmt->Ashift);
        bm.alpha[size_t(y0 + y) * size_t(width) + size_t(x0 + x)] = a;
      }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
  }
  return bm;
}

void TextSystem::installMeasurer() {
  if (!ready()) return;
  // The measurer captures this object by pointer, so the object has to outlive the UI's use of it.
  eng::UI::setMeasurer([this](const std::string& text, float fontSize) { return measure(text, fontSize); });
}

// ---------------------------------------------------------------------------------------

const TextCache::Entry* TextCache::get(const std::string& text, int px, int wrapWidth, eng::TextAlign align) {
  if (text.empty() || px <= 0) return nullptr;
  std::string key = std::to_string(px) + '/' + std::to_string(wrapWidth) + '/' + std::to_string(int(align)) +
                    '\x1f' + text;
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUse = frame_;
    // An entry without a texture is a remembered failure, so such a text is not rasterised again,
    // or its warning logged again, every frame. The returned pointer is good only until endFrame
    // or clear drops the entry.
    return it->second.tex ? &it->second : nullptr;
  }
  Entry e;
  e.lastUse = frame_;
  auto& ts = textSystem();
  if (ts.ready()) {
    auto lines = ts.wrap(text, float(px), float(wrapWidth));
    TextBitmap bm = ts.rasterise(lines, px, align);
    e.lines = int(lines.size());
    GLint maxSize = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (bm.width > maxSize || bm.height > maxSize) {
      // A runaway text (a whole file pasted in) is not drawn rather than breaking the frame.
      eng::Log::warning("render: text of " + std::to_string(text.size()) + " bytes is too large to draw");
      bm = {};
    }
    if (bm.width > 0 && bm.height > 0) {
      ++rebuilds_;
      glGenTextures(1, &e.tex);
      glBindTexture(GL_TEXTURE_2D, e.tex);
      // The bitmap has one byte per pixel and no row padding; at the default alignment of 4, a
      // width of 101 would be read with a stride of 104 and come out slanted.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, bm.width, bm.height, 0, GL_RED, GL_UNSIGNED_BYTE, bm.alpha.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // The swizzle makes the one-channel texture read as white with the coverage in alpha, so a
      // shader can treat it like an RGBA picture.
      GLint swz[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swz);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      e.width = bm.width;
      e.height = bm.height;
    }
  }
  auto& slot = entries_[key];
  slot = e;
  return slot.tex ? &slot : nullptr;
}

void TextCache::endFrame() {
  ++frame_;
  // The sweep runs every 60th frame, so an entry can outlive its 180 frames a little: one last
  // used at frame 100 survives the sweep at 240 and goes at 300.
  if (frame_ % 60 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUse > 180) {
      if (it->second.tex) glDeleteTextures(1, &it->second.tex);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// Needs the GL context still current, because it deletes the textures; pointers from get are
// invalid afterwards.
void TextCache::clear() {
  for (auto& [k, e] : entries_)
    if (e.tex) glDeleteTextures(1, &e.tex);
  entries_.clear();
}

}  // namespace render
