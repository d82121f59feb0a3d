// The wear code: a skater's appearance as 17 integers joined by ",".
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

namespace WearCode {

constexpr int Count = 17;
using Record = std::array<int, Count>;
// Key name -> value, one entry per position.
using Table = std::map<std::string, int>;

inline constexpr const char* Default = "0,2,1,1,2,0,0,2,2,1,0,0,4,0,0,0,0";
// A bot wearing this code is shown with the low-detail woman body.
inline constexpr const char* DefaultWoman = "1,4,1,1,1,0,0,2,2,1,0,0,4,0,0,0,0";

// Key of each position: "Persons", "TexHeads", ... "TypeKnit".
const std::array<const char*, Count>& Keys();
const Record& DefaultRecord();

std::string ToString(const Record& r);
// The first 17 parts as integers. nullopt when there are fewer than 17 parts or one of
// them is not a plain non-negative whole number (every value is an index).
std::optional<Record> Parse(const std::string& code);
Table ToTable(const Record& r);

}  // namespace WearCode
