/*
 * Keeps the price and starting-unlock tables as matrices that are built on first use and then
 * shared by reference, and converts an unlock matrix to text and back, so the writer and the
 * parser must keep to one format.
 */
#include "appearance/ClothingTables.h"

#include "data/TextUtil.h"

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
    // The source rows hold 10 values, so columns 10 to 19 stay 0 from the empty braces above.
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < 10; ++c) p[r][c] = rows[r][c];
    return p;
  }();
  return m;
}

const Matrix& InitialUnlocks() {
  static const Matrix m = [] {
    Matrix u{};
    // The same matrix is written out by hand as InitialUnlockText in the header; change both
    // together.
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
    s += TextUtil::joinInts(m[r]);
  }
  return s;
}

std::optional<Matrix> ParseUnlockText(const std::string& text) {
  auto rows = TextUtil::split(text, ':');
  if (rows.size() != Rows) return std::nullopt;
  Matrix m{};
  for (int r = 0; r < Rows; ++r) {
    auto vals = TextUtil::split(rows[r], ',');
    // One wrong count or number rejects the whole text, so a half-filled matrix is never returned.
    if (vals.size() != Cols) return std::nullopt;
    for (int c = 0; c < Cols; ++c)
      if (!TextUtil::parseInt(vals[c], m[r][c])) return std::nullopt;
  }
  return m;
}

}  // namespace ClothingTables
