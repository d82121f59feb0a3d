// Builders for the widgets every screen makes: a button in the screens' style and a
// white label that lets the pointer through. Callers set anything else on the result.
#pragma once

#include <string>

#include "engine/ui.h"

namespace WidgetKit {

// A raised rounded button with a white label (Style::kButton, Style::kLabel).
eng::Widget* addButton(eng::Widget* parent, const std::string& name, const std::string& label, eng::Anchor anchor,
                       eng::Vec2 pos, eng::Vec2 size, float fontSize);

// A white text that does not take pointer presses.
eng::Widget* addLabel(eng::Widget* parent, const std::string& name, eng::Anchor anchor, eng::Vec2 pos, eng::Vec2 size,
                      float fontSize);

// A clear panel over the whole parent that lets the pointer through: a screen's layer.
eng::Widget* addLayer(eng::Widget* parent, const std::string& name);

// A label whose left edge sits at pos, middle of the parent's left side, its text left-aligned.
eng::Widget* addLeftLabel(eng::Widget* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size, float fontSize);

// A solid rounded screen panel (Style::kPanel) with an accent bar along its top, hidden at first.
eng::Widget* addPanel(eng::Widget* parent, const std::string& name, eng::Anchor anchor, eng::Vec2 pos, eng::Vec2 size);

// A clear full-screen layer for one screen's widgets; presses pass through it.
eng::Widget* addLayer(const std::string& name);

// Removes a widget from the tree if the tree still holds it (a scene load empties the tree).
void removeFromRoot(eng::Widget*& w);

}  // namespace WidgetKit
