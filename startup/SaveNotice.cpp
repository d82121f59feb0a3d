/*
 * Watches the failure counts of the preference store and the file layer at each frame end and, at
 * the first failure, logs an error and puts up a panel. shown_ stays set from then on, while
 * panel_ is non-null just until the player presses OK; check uses the pair to rebuild a lost panel
 * but not a closed one.
 */
#include "startup/SaveNotice.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "ui/WidgetKit.h"

void SaveNotice::endOfFrame() { check(); }

void SaveNotice::check() {
  if (shown_) {
    // Dropped with the UI by a scene load before the player closed it: shown again.
    if (panel_ && eng::UI::root().find("SaveNotice") != panel_) build();
    return;
  }
  if (eng::Prefs::failedFlushes() == 0 && eng::Files::failedWrites() == 0) return;
  shown_ = true;
  eng::Log::error("the game cannot save to the data folder " + eng::Files::dataDir() + "; progress is not kept");
  build();
}

void SaveNotice::build() {
  panel_ = eng::UI::root().add(eng::WidgetKind::Panel, "SaveNotice");
  panel_->anchor = eng::Anchor::Stretch;
  panel_->size = {0, 0};
  panel_->color = {0, 0, 0, 0.6f};
  eng::Widget* text = WidgetKit::addLabel(panel_, "SaveNoticeText", eng::Anchor::Center, {0, -90}, {1500, 260}, 44);
  text->text = "The game cannot save.\nThe data folder " + eng::Files::dataDir() +
               " cannot be written, so this session's progress will not be kept.";
  eng::Widget* ok = WidgetKit::addButton(panel_, "btnSaveNoticeOk", "OK", eng::Anchor::Center, {0, 150}, {260, 110}, 40);
  eng::Widget* self = panel_;
  ok->onClick = [this, self] {
    SaveNotice* notice = this;  // the removal below destroys this handler with its button
    // Must be null before the next check, which would otherwise take the missing panel for a
    // dropped one and build it again.
    notice->panel_ = nullptr;
    if (eng::UI::root().find("SaveNotice") == self) eng::UI::root().remove(self);
  };
}

void installSaveNotice() {
  if (eng::World::exists()) eng::World::current().addSystem(std::make_unique<SaveNotice>());
}
