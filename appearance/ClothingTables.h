// Clothing prices and the player's owned clothing: 6 categories (bodies, head items,
// tops, pants, shoes, decks) by 20 items.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ClothingTables {

constexpr int Rows = 6;
constexpr int Cols = 20;
using Matrix = std::array<std::array<int, Cols>, Rows>;

const Matrix& Prices();
const Matrix& InitialUnlocks();
inline constexpr const char* InitialUnlockText =
    "1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0:0,0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0:"
    "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0:0,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0:"
    "1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0:1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";

// Rows joined by ":", values by ",".
std::string ToUnlockText(const Matrix& m);
// Exactly 6 rows of 20 whole numbers, else nullopt.
std::optional<Matrix> ParseUnlockText(const std::string& text);

}  // namespace ClothingTables
