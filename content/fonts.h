// The fonts the game draws its text with: a Noto CJK face (Japanese, Chinese and Latin in
// one file) and a Latin fallback. Only names and paths live here; render/ opens them.
#pragma once

#include <string>
#include <vector>

namespace Fonts {

struct FontChoice {
  std::string family;                    // fontconfig family to ask for first
  std::vector<std::string> knownPaths;   // tried in order when fontconfig has nothing
  int faceIndex = 0;                     // face inside a .ttc collection
};

// The main UI font (CJK capable), then the Latin fallback.
const FontChoice& mainFont();
const FontChoice& fallbackFont();

}  // namespace Fonts
