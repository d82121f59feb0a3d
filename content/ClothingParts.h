// The names the clothing pictures are made under, indexed by item or colour number.
#pragma once

#include <array>
#include <string>

namespace content::parts {

using Names = std::array<std::string, 10>;

inline const Names& headsTextureNamesMan() {
  static const Names n = {"hair_boz", "hair_spo", "hair_mid", "hair_mid", "hair_mid",
                          "hair_mbn", "cap",      "cap",      "knit",     "hat"};
  return n;
}
inline const Names& headsTextureNamesWomen() {
  static const Names n = {"hair_mid", "hair_mid", "hair_mid", "hair_mid", "hair_mid",
                          "hair_mbn", "cap",      "cap",      "knit",     "hat"};
  return n;
}
inline const Names& topsTextureNames() {
  static const Names n = {"t_muji", "t_muji", "t_logo",  "t_ride",  "t_xtrm",
                          "t_raglan", "t_skl", "flannel", "flannel", "hoodie"};
  return n;
}
inline const Names& decksTextureNames() {
  static const Names n = {"muji", "wing", "grg", "zxcv", "gus", "monster", "fta", "samp", "piero", "skl"};
  return n;
}
inline const Names& shoesTextureNames() {
  static const Names n = {"0_white", "0_black", "0_brown", "0_blue", "0_red",
                          "1_gray",  "1_mnkr",  "1_blbr",  "1_grape", "1_green"};
  return n;
}
inline const Names& colorNames() {
  static const Names n = {"_white", "_gray", "_black", "_brown", "_blue", "_green", "_red", "_purple", "_gb", "_yellow"};
  return n;
}

// Model variants that exist: caps (head items 6, 7) 0-4, the knit cap (8) 0-2, tops 0-2.
inline constexpr int kCapTypes = 5, kKnitTypes = 3, kTopTypes = 3;
// Pants items 0-3 exist (0 shorts, 1-3 trousers).
inline constexpr int kPantsItems = 4;

}  // namespace content::parts
