#include "appearance/ClothingTables.h"

#include <cerrno>
#include <cstdlib>

namespace ClothingTables {

const Matrix& Prices() {
  static const Matrix m = [] {
    Matrix p{};
    const int rows[Rows][10] = {
        {0, 0, 500, 500, 500, 0, 0, 0, 0, 0},
        {300, 300, 300, 300, 300, 300, 700, 700, 700, 500},
        {500, 100, 300, 700, 700, 700, 700, 1000, 1200, 1500},
        {1000, 1000, 1000, 1000, 0, 0, 0, 0, 0, 0},
        {300, 300, 300, 300, 300, 500, 500, 500, 500, 500},
        {100, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500},
    };
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < 10; ++c) p[r][c] = rows[r][c];
    return p;
  }();
  return m;
}

const Matrix& InitialUnlocks() {
  static const Matrix m = [] {
    Matrix u{};
    u[0][0] = u[0][1] = 1;  // bodies: man, woman
    u[1][2] = u[1][4] = 1;  // head items
    u[2][1] = 1;            // top
    u[3][1] = u[3][2] = 1;  // pants
    u[4][0] = u[4][1] = 1;  // shoes
    u[5][0] = 1;            // deck
    return u;
  }();
  return m;
}

std::string ToUnlockText(const Matrix& m) {
  std::string s;
  for (int r = 0; r < Rows; ++r) {
    if (r) s += ":";
    for (int c = 0; c < Cols; ++c) {
      if (c) s += ",";
      s += std::to_string(m[r][c]);
    }
  }
  return s;
}

namespace {
bool parseInt(const std::string& part, int& out) {
  if (part.empty() || part[0] == ' ') return false;
  char* stop = nullptr;
  errno = 0;
  long v = std::strtol(part.c_str(), &stop, 10);
  if (*stop != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  out = int(v);
  return true;
}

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
}  // namespace

std::optional<Matrix> ParseUnlockText(const std::string& text) {
  auto rows = split(text, ':');
  if (rows.size() != Rows) return std::nullopt;
  Matrix m{};
  for (int r = 0; r < Rows; ++r) {
    auto vals = split(rows[r], ',');
    if (vals.size() != Cols) return std::nullopt;
    for (int c = 0; c < Cols; ++c)
      if (!parseInt(vals[c], m[r][c])) return std::nullopt;
  }
  return m;
}

}  // namespace ClothingTables
