// The one-time notice a desktop run shows when the game could not save: the player
// learns at once that progress is not kept, instead of finding out at the next start.
//
// Widgets (under the UI root, while shown): "SaveNotice" panel, "SaveNoticeText",
// "btnSaveNoticeOk".
#pragma once

#include <memory>

#include "engine/world.h"

namespace eng { class Widget; }

class SaveNotice : public eng::WorldSystem {
 public:
  void endOfFrame() override;
  // Shows the notice when a save has failed and it was not shown yet in this run.
  void check();
  bool shown() const { return shown_; }

 private:
  void build();
  bool shown_ = false;
  eng::Widget* panel_ = nullptr;
};

// Installs the notice into the current world (desktop runs).
void installSaveNotice();
