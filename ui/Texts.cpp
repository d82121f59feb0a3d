/*
 * Keeps pairs of Japanese and English texts and answers look-ups by id in the language the DB
 * holds at the moment of the call. A table adds its address to one shared list as it is
 * constructed; its call operators find the entry, pick the text and, when given arguments, pass it
 * through Format.
 */
#include "ui/Texts.h"

#include <cstring>

#include "data/DB.h"
#include "engine/log.h"

namespace {
// A local static is built on first use, so tables constructed during static initialisation in
// other files can register in any order. The list holds bare addresses, so a table must outlive
// its readers.
std::vector<const TextTable*>& registry() {
  static std::vector<const TextTable*> r;
  return r;
}
}  // namespace

TextTable::TextTable(const char* screenName, std::initializer_list<TextEntry> list)
    : screen(screenName), entries(list) {
  registry().push_back(this);
}

const std::vector<const TextTable*>& TextTable::all() { return registry(); }

const TextEntry* TextTable::find(const char* id) const {
  for (const TextEntry& e : entries)
    if (std::strcmp(e.id, id) == 0) return &e;
  return nullptr;
}

std::string TextTable::operator()(const char* id) const {
  const TextEntry* e = find(id);
  if (!e) {
    eng::Log::warning(std::string("texts: ") + screen + " has no text \"" + id + "\"");
    return id;
  }
  return Texts::IsJapanese() ? e->ja : e->en;
}

std::string TextTable::operator()(const char* id, std::initializer_list<std::string> args) const {
  return Texts::Format((*this)(id), args);
}

namespace Texts {

bool IsJapanese() { return DB::instance().Lang == "ja"; }

std::string Format(const std::string& pattern, std::initializer_list<std::string> args) {
  const std::vector<std::string> a(args);
  std::string out;
  out.reserve(pattern.size());
  // "Got {0} EX" with "5" gives "Got 5 EX". Inserted text is not scanned again, so braces inside
  // an argument stay as they are.
  for (size_t i = 0; i < pattern.size(); ++i) {
    // "{n}" with a single digit n names an argument; anything else is copied.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
        pattern[i + 1] <= '9' && size_t(pattern[i + 1] - '0') < a.size()) {
      out += a[size_t(pattern[i + 1] - '0')];
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

bool HasCJK(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    // The lead byte sets the length: E3 81 82 starts with 3, takes six bits from each following
    // byte and ends as 0x3042, a kana. A stray continuation byte counts as one byte with code 0.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    size_t len = 1;
    if (c < 0x80)
      cp = c;
    else if ((c >> 5) == 0x6)
      cp = c & 0x1F, len = 2;
    else if ((c >> 4) == 0xE)
      cp = c & 0x0F, len = 3;
    else if ((c >> 3) == 0x1E)
      cp = c & 0x07, len = 4;
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    if ((cp >= 0x2E80 && cp <= 0x9FFF) ||  // radicals, CJK punctuation, kana, ideographs
        (cp >= 0xAC00 && cp <= 0xD7AF) ||  // Hangul
        (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
        (cp >= 0xFF00 && cp <= 0xFFEF) ||  // full-width forms
        (cp >= 0x20000 && cp <= 0x2FFFF))  // extension ideographs
      return true;
  }
  return false;
}

}  // namespace Texts
