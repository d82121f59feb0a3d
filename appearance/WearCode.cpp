#include "appearance/WearCode.h"

#include <cerrno>
#include <cstdlib>

namespace WearCode {

const std::array<const char*, Count>& Keys() {
  static const std::array<const char*, Count> k = {
      "Persons",     "TexHeads",   "TexTops",    "TexTopsInner", "TexPants",   "TexShoes",
      "TexDecks",    "ColorPerson", "ColorBousi", "ColorHair",    "ColorOuter", "ColorInner",
      "ColorPants",  "TypeOuter",  "TypeInner",  "TypeCap",      "TypeKnit"};
  return k;
}

const Record& DefaultRecord() {
  static const Record r = {0, 2, 1, 1, 2, 0, 0, 2, 2, 1, 0, 0, 4, 0, 0, 0, 0};
  return r;
}

std::string ToString(const Record& r) {
  std::string s;
  for (int i = 0; i < Count; ++i) {
    if (i) s += ",";
    s += std::to_string(r[i]);
  }
  return s;
}

std::optional<Record> Parse(const std::string& code) {
  Record r{};
  size_t pos = 0;
  for (int i = 0; i < Count; ++i) {
    if (pos > code.size()) return std::nullopt;
    size_t end = code.find(',', pos);
    std::string part = code.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (part.empty()) return std::nullopt;
    char* stop = nullptr;
    errno = 0;
    long v = std::strtol(part.c_str(), &stop, 10);
    if (*stop != '\0' || errno == ERANGE || v < 0 || v > INT32_MAX || part[0] == ' ' || part[0] == '+') return std::nullopt;
    r[i] = int(v);
    pos = end == std::string::npos ? code.size() + 1 : end + 1;
  }
  return r;
}

Table ToTable(const Record& r) {
  Table t;
  for (int i = 0; i < Count; ++i) t[Keys()[i]] = r[i];
  return t;
}

}  // namespace WearCode
