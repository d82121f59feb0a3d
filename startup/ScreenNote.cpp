/*
 * Shows a line of text in a panel near the bottom edge and counts it down in afterUpdate. The
 * world owns the note as one of its systems; screenNote adds it on first use and keeps a bare
 * pointer to it.
 */
#include "startup/ScreenNote.h"

#include "engine/ui.h"
#include "ui/WidgetKit.h"

namespace {
ScreenNote* current = nullptr;
eng::World* currentWorld = nullptr;
}  // namespace

ScreenNote::~ScreenNote() {
  // An older world's note may die after a newer one was registered, and must then leave the
  // pointer alone.
  if (current == this) current = nullptr;
}

bool ScreenNote::showing() const { return widget_ && eng::UI::root().find("ScreenNote") == widget_; }

void ScreenNote::show(const std::string& text) {
  if (!showing()) {
    widget_ = eng::UI::root().add(eng::WidgetKind::Panel, "ScreenNote");
    widget_->anchor = eng::Anchor::Bottom;
    widget_->position = {0, -250};
    widget_->size = {1700, 80};
    widget_->color = {0, 0, 0, 0.65f};
    widget_->blocksPointer = false;
    WidgetKit::addLabel(widget_, "ScreenNoteText", eng::Anchor::Center, {0, 0}, {1680, 70}, 34);
  }
  if (eng::Widget* t = widget_->find("ScreenNoteText")) t->text = text;
  // Restarts the countdown: a text set 3 s into a 4 s note stays another 4 s.
  left_ = seconds;
}

void ScreenNote::afterUpdate(float dt) {
  if (!widget_) return;
  if (!showing()) {  // dropped with the UI by a scene load
    widget_ = nullptr;
    return;
  }
  left_ -= dt;
  if (left_ <= 0) {
    eng::UI::root().remove(widget_);
    widget_ = nullptr;
  }
}

ScreenNote& screenNote() {
  eng::World* w = &eng::World::current();
  if (!current || currentWorld != w) {  // a world's systems go with it (see the destructor)
    auto note = std::make_unique<ScreenNote>();
    current = note.get();
    currentWorld = w;
    w->addSystem(std::move(note));
  }
  return *current;
}
