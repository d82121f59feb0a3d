// Small helpers for the stored list texts ("1,0,3", "a;b;c/d;e", rows joined by ":"):
// splitting, joining and reading a whole number written plainly.
#pragma once

#include <string>
#include <vector>

namespace TextUtil {

// Every piece between separators, empty ones included: "" gives {""}, "a," gives {"a", ""}.
std::vector<std::string> split(const std::string& s, char sep);

std::string join(const std::vector<std::string>& parts, const char* sep);

// Whole numbers joined by sep, as the lists are stored: "1,0,3".
template <class Ints>
std::string joinInts(const Ints& values, const char* sep = ",") {
  std::string s;
  bool first = true;
  for (int v : values) {
    if (!first) s += sep;
    first = false;
    s += std::to_string(v);
  }
  return s;
}

// A whole number within int and nothing after it. Empty text and a leading space are
// refused; a sign is allowed. False leaves out untouched.
bool parseInt(const std::string& text, int& out);

}  // namespace TextUtil
