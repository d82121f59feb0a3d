// A short line at the bottom of the screen that goes away by itself ("Screenshot saved
// to …"). One at a time: a new note replaces the one showing.
//
// Widgets (under the UI root, while shown): "ScreenNote" panel, "ScreenNoteText".
#pragma once

#include <string>

#include "engine/world.h"

namespace eng { class Widget; }

class ScreenNote : public eng::WorldSystem {
 public:
  float seconds = 4;  // how long a note stays, in frame time
  ~ScreenNote() override;

  void show(const std::string& text);
  void afterUpdate(float dt) override;
  bool showing() const;

 private:
  eng::Widget* widget_ = nullptr;
  float left_ = 0;
};

// The note of the current world, made on first use (desktop runs).
ScreenNote& screenNote();
