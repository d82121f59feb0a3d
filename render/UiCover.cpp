#include "render/UiCover.h"

namespace render {

namespace {

// The last shown modal widget in drawing order.
const eng::Widget* lastModal(const eng::Widget& w) {
  if (!w.visible) return nullptr;
  const eng::Widget* found = w.modal ? &w : nullptr;
  for (const auto& c : w.children())
    if (const eng::Widget* m = lastModal(*c)) found = m;
  return found;
}

bool holds(const eng::Widget& w, const eng::Widget* inner) {
  for (const eng::Widget* p = inner; p; p = p->parent())
    if (p == &w) return true;
  return false;
}

// Walks in drawing order up to the modal widget; true once it is reached. A card that
// holds the dialog stays: the dialog is part of it.
bool collect(const eng::Widget& w, const eng::Widget* modal, std::vector<const eng::Widget*>& out) {
  if (!w.visible) return false;
  if (&w == modal) return true;
  if (isCard(w) && !holds(w, modal)) {
    out.push_back(&w);
    return false;
  }
  for (const auto& c : w.children())
    if (collect(*c, modal, out)) return true;
  return false;
}

}  // namespace

bool isCard(const eng::Widget& w) {
  if (w.kind != eng::WidgetKind::Panel && w.kind != eng::WidgetKind::Scroll) return false;
  if (w.shape != eng::WidgetShape::Rounded || w.color.a < 0.9f) return false;
  const eng::Vec2 sz = w.worldSize();
  return sz.x >= 400 && sz.y >= 200;
}

std::vector<const eng::Widget*> cardsUnderDialog(const eng::Widget& root) {
  std::vector<const eng::Widget*> out;
  if (const eng::Widget* modal = lastModal(root)) collect(root, modal, out);
  return out;
}

}  // namespace render
