#include "content/fonts.h"

namespace Fonts {

const FontChoice& mainFont() {
  // Face 0 of the Noto Sans CJK collection is the Japanese cut; it carries the simplified
  // Chinese and Latin glyphs the texts need as well.
  static const FontChoice f{
      "Noto Sans CJK JP",
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
       "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
       "/usr/share/fonts/opentype/noto/NotoSansCJKjp-Regular.otf",
       "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc"},
      0};
  return f;
}

const FontChoice& fallbackFont() {
  static const FontChoice f{
      "DejaVu Sans",
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
       "/usr/share/fonts/TTF/DejaVuSans.ttf"},
      0};
  return f;
}

}  // namespace Fonts
