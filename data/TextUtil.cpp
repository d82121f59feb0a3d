/*
 * Splits and joins delimited text, and reads whole numbers so strictly that a half-read one counts
 * as a failure.
 */
#include "data/TextUtil.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace TextUtil {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (true) {
    size_t end = s.find(sep, pos);
    out.push_back(s.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, const char* sep) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) s += sep;
    s += parts[i];
  }
  return s;
}

bool parseInt(const std::string& text, int& out) {
  if (text.empty() || text[0] == ' ') return false;
  char* stop = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &stop, 10);
  // Where long has 32 bits, strtol clamps an oversized number into range and just errno tells;
  // where it has 64, the two comparisons catch 3000000000.
  if (*stop != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  out = int(v);
  return true;
}

}  // namespace TextUtil
