// One trick of the catalog. Immutable once the catalog is built.
#pragma once

#include <string>

class TrickInfo {
 public:
  enum class TrickType { FLIP = 0, GRAB = 1, ONEFOOT = 2, NOLLIE = 3, GRIND = 4, OTHER = 5 };

  int ID = 0;
  int Star = 1;  // rarity 1..5
  TrickType Type = TrickType::FLIP;
  int Score = 0;  // base points
  std::string Name;
  std::string MotionName;  // animation clip played for it

  TrickInfo() = default;
  TrickInfo(int id, int star, TrickType type, int score, std::string name, std::string motion)
      : ID(id), Star(star), Type(type), Score(score), Name(std::move(name)), MotionName(std::move(motion)) {}

  // Flip, grab, one-foot and nollie tricks are air tricks.
  bool IsAir() const { return static_cast<int>(Type) <= 3; }

  // The badge shown beside the name: "G", "O", "N", "GS" or "F".
  std::string GetTypeText() const {
    switch (Type) {
      case TrickType::GRAB: return "G";
      case TrickType::ONEFOOT: return "O";
      case TrickType::NOLLIE: return "N";
      case TrickType::GRIND: return "GS";
      default: return "F";
    }
  }
};
