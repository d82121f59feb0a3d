// Five foot areas around the board, each set while something overlaps it.
#pragma once

#include <map>

#include "engine/object.h"

class SkaterFootColliders : public eng::Behaviour {
 public:
  enum FootArea : int { CENTER = 0, FRONTRIGHT = 1, FRONTLEFT = 2, BACKRIGHT = 3, BACKLEFT = 4 };

  std::map<FootArea, bool> areas{{CENTER, true}, {FRONTRIGHT, true}, {FRONTLEFT, true}, {BACKRIGHT, true}, {BACKLEFT, true}};

  int GetFootNum() const {
    int n = 0;
    for (auto& [a, on] : areas) n += on ? 1 : 0;
    return n;
  }
  bool IsFoot(FootArea a) const {
    auto it = areas.find(a);
    return it != areas.end() && it->second;
  }
};
