// The game's one text rule: the first text of a pair when the language is "ja",
// otherwise the second.
#pragma once

#include <string>

#include "data/DB.h"

inline std::string Tx(const std::string& ja, const std::string& other) {
  return DB::instance().Lang == "ja" ? ja : other;
}
