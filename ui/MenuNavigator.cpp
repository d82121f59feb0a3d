#include "ui/MenuNavigator.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/input.h"
#include "engine/ui.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"

using eng::Widget;

namespace {
MenuNavigator* g_instance = nullptr;

constexpr float kAxisEdge = 0.5f;

// The host's break offer and delete-data question are panels right on the root
// (startup/DesktopHost): looking only there keeps a walk of the whole widget tree out of
// every frame.
bool hostPanelUp() {
  for (const auto& c : eng::UI::root().children())
    if (c->name == "HostOffer" || c->name == "HostConfirm") return true;
  return false;
}

eng::Vec2 centre(const Widget* w) { return w->worldTopLeft() + w->worldSize() * 0.5f; }

// Only the focused button is drawn highlighted (the tree is small; this runs at most
// once a frame while the highlight is up).
void markHighlight(Widget& w, const Widget* focus) {
  w.highlighted = &w == focus;
  for (const auto& c : w.children()) markHighlight(*c, focus);
}

void collect(Widget& w, std::vector<Widget*>& out) {
  if (!w.visible) return;
  if (w.kind == eng::WidgetKind::Button && w.interactable && (w.onClick || w.onPress || w.onRelease)) out.push_back(&w);
  for (const auto& c : w.children()) collect(*c, out);
}
}  // namespace

MenuNavigator* MenuNavigator::instance() { return g_instance; }

void MenuNavigator::awake() { g_instance = this; }

void MenuNavigator::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  markHighlight(eng::UI::root(), nullptr);
}

std::vector<Widget*> MenuNavigator::Reachable() {
  std::vector<Widget*> all, out;
  collect(eng::UI::root(), all);
  for (Widget* w : all)
    if (eng::UI::hitTest(centre(w)) == w) out.push_back(w);
  return out;
}

Widget* MenuNavigator::Next(Widget* from, eng::Vec2 dir) {
  const std::vector<Widget*> cand = Reachable();
  if (cand.empty()) return nullptr;
  if (!from || std::find(cand.begin(), cand.end(), from) == cand.end()) {
    // Reading order: the topmost row first, then from the left.
    return *std::min_element(cand.begin(), cand.end(), [](Widget* a, Widget* b) {
      const eng::Vec2 pa = centre(a), pb = centre(b);
      if (std::abs(pa.y - pb.y) > 20) return pa.y < pb.y;
      return pa.x < pb.x;
    });
  }
  const eng::Vec2 o = centre(from);
  // Within 45 degrees of the direction first, straight ahead before off to the side;
  // only when nothing lies in that cone, anything on that side.
  for (const bool cone : {true, false}) {
    Widget* best = nullptr;
    float bestCost = 0;
    for (Widget* w : cand) {
      if (w == from) continue;
      const eng::Vec2 d = centre(w) - o;
      const float along = d.x * dir.x + d.y * dir.y;
      const float across = std::abs(d.x * dir.y - d.y * dir.x);
      if (along <= 1 || (cone && across > along)) continue;
      const float cost = along + 2.5f * across;
      if (!best || cost < bestCost) best = w, bestCost = cost;
    }
    if (best) return best;
  }
  return from;
}

void MenuNavigator::Activate(Widget* w) {
  if (!w) return;
  w->pressPosition = centre(w);
  w->dragDelta = {0, 0};
  // Handlers may rebuild the screen; each runs only while the button is still reachable.
  if (w->onPress) w->onPress();
  if (w->onRelease) w->onRelease(0);
  if (w->onClick) w->onClick();
}

bool MenuNavigator::Active() const {
  if (eng::UI::focusedInput()) return false;  // the keys are typing
  if (UIDialog* d = UIDialog::instance(); d && (d->IsDialogActive() || (d->goX && d->goX->visible))) return true;
  if (hostPanelUp()) return true;
  UIController* u = UIController::instance();
  return u && !u->IsSkateShowing();
}

void MenuNavigator::Move(eng::Vec2 dir) {
  focus = Next(focus, dir);
  place();
}

void MenuNavigator::Press() {
  const std::vector<Widget*> cand = Reachable();
  if (!focus || std::find(cand.begin(), cand.end(), focus) == cand.end()) {
    // The first press only shows where the highlight is.
    focus = Next(nullptr, {0, 0});
    place();
    return;
  }
  Widget* w = focus;
  Activate(w);
  // The screen may have changed under it.
  const std::vector<Widget*> after = Reachable();
  if (std::find(after.begin(), after.end(), focus) == after.end()) focus = Next(nullptr, {0, 0});
  place();
}

void MenuNavigator::place() { markHighlight(eng::UI::root(), focus); }

void MenuNavigator::update() {
  if (eng::Input::pointerDown() && focus) {
    // The mouse or a finger took over.
    focus = nullptr;
    place();
  }
  if (!Active()) {
    lastAxis_ = {eng::Input::axis("Horizontal"), eng::Input::axis("Vertical")};
    if (focus) {
      focus = nullptr;
      place();
    }
    return;
  }
  // One step per push of the stick or key (an edge past half way), y up on the stick.
  const eng::Vec2 a{eng::Input::axis("Horizontal"), eng::Input::axis("Vertical")};
  auto edge = [](float now, float before, float sign) { return now * sign > kAxisEdge && before * sign <= kAxisEdge; };
  if (edge(a.x, lastAxis_.x, 1))
    Move({1, 0});
  else if (edge(a.x, lastAxis_.x, -1))
    Move({-1, 0});
  else if (edge(a.y, lastAxis_.y, 1))
    Move({0, -1});
  else if (edge(a.y, lastAxis_.y, -1))
    Move({0, 1});
  lastAxis_ = a;
  if (eng::Input::buttonDown("Jump") || eng::Input::keyDown("Return") || eng::Input::keyDown("KeypadEnter"))
    Press();
  else if (focus)
    place();  // follows a panel that moved
}
