/*
 * Turns an appearance code into a fixed array of numbers and back, and can expand that array into
 * a table by name. Keys() fixes which name belongs to which array position, so reordering it
 * changes the meaning of stored codes.
 */
#include "appearance/WearCode.h"

#include "data/TextUtil.h"

namespace WearCode {

const std::array<const char*, Count>& Keys() {
  static const std::array<const char*, Count> k = {
      "Persons",     "TexHeads",   "TexTops",    "TexTopsInner", "TexPants",   "TexShoes",
      "TexDecks",    "ColorPerson", "ColorBousi", "ColorHair",    "ColorOuter", "ColorInner",
      "ColorPants",  "TypeOuter",  "TypeInner",  "TypeCap",      "TypeKnit"};
  return k;
}

const Record& DefaultRecord() {
  // Holds the same numbers as the string Default in the header; change both together.
  static const Record r = {0, 2, 1, 1, 2, 0, 0, 2, 2, 1, 0, 0, 4, 0, 0, 0, 0};
  return r;
}

std::string ToString(const Record& r) { return TextUtil::joinInts(r); }

std::optional<Record> Parse(const std::string& code) {
  // Parts past the Count-th are ignored, as the code has always been read.
  auto parts = TextUtil::split(code, ',');
  // Must come before the loop, which indexes parts up to Count - 1.
  if (parts.size() < size_t(Count)) return std::nullopt;
  Record r{};
  for (int i = 0; i < Count; ++i) {
    const std::string& part = parts[i];
    if (!TextUtil::parseInt(part, r[i]) || r[i] < 0 || part[0] == '+') return std::nullopt;
  }
  return r;
}

Table ToTable(const Record& r) {
  Table t;
  for (int i = 0; i < Count; ++i) t[Keys()[i]] = r[i];
  return t;
}

}  // namespace WearCode
