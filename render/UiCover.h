// Which panels a shown dialog leaves out of the picture: the large solid rounded panels
// (cards: screen boards, other dialogs) drawn before the last shown widget marked `modal`.
// Only the picture changes; the widgets keep their state.
#pragma once

#include <vector>

#include "engine/ui.h"

namespace render {

// A large solid rounded panel.
bool isCard(const eng::Widget& w);

// The cards left out this frame, outermost only (their children go with them), in
// drawing order; empty when no dialog is shown.
std::vector<const eng::Widget*> cardsUnderDialog(const eng::Widget& root);

}  // namespace render
