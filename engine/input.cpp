// Input state: held values set by the feeder, edges recorded when a held value changes
// and cleared by beginFrame(), so a press and release inside one frame still shows both.
#include "engine/input.h"

#include <cmath>
#include <map>

namespace eng::Input {
namespace {

struct Edge {
  bool held = false;
  bool down = false;
  bool up = false;
};

struct State {
  std::map<std::string, float> axes;
  std::map<std::string, Edge> buttons;
  std::map<std::string, Edge> keys;
  Edge pointer;
  Vec2 pointerPos{0};
  bool overUI = false;
  float scroll = 0;
  std::vector<Touch> touches;
};

State& st() {
  static State s;
  return s;
}

// Compares against the stored held value, so feeding the same state twice records no second edge.
// The flags are set here but not cleared: false, true, false within one frame ends with held false
// and both down and up true.
void setEdge(Edge& e, bool held) {
  if (held && !e.held) e.down = true;
  if (!held && e.held) e.up = true;
  e.held = held;
}

// Looks up without inserting, so asking for a name that was not fed yields null, which the callers
// turn into false, and the map does not grow.
const Edge* findEdge(const std::map<std::string, Edge>& m, const std::string& name) {
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

float axis(const std::string& name) {
  auto it = st().axes.find(name);
  return it == st().axes.end() ? 0.f : it->second;
}

void setAxis(const std::string& name, float v) {
  // Must come before the clamp: fmin and fmax return the other operand for a NaN, so a NaN would
  // pass through as a full 1.
  if (!std::isfinite(v)) v = 0;
  st().axes[name] = std::fmax(-1.f, std::fmin(1.f, v));
}

bool button(const std::string& name) { auto* e = findEdge(st().buttons, name); return e && e->held; }
bool buttonDown(const std::string& name) { auto* e = findEdge(st().buttons, name); return e && e->down; }
bool buttonUp(const std::string& name) { auto* e = findEdge(st().buttons, name); return e && e->up; }
void setButton(const std::string& name, bool held) { setEdge(st().buttons[name], held); }

bool key(const std::string& name) { auto* e = findEdge(st().keys, name); return e && e->held; }
bool keyDown(const std::string& name) { auto* e = findEdge(st().keys, name); return e && e->down; }
bool keyUp(const std::string& name) { auto* e = findEdge(st().keys, name); return e && e->up; }
void setKey(const std::string& name, bool held) { setEdge(st().keys[name], held); }

Vec2 pointerPosition() { return st().pointerPos; }
bool pointerDown() { return st().pointer.down; }
bool pointerHeld() { return st().pointer.held; }
bool pointerUp() { return st().pointer.up; }
bool pointerOverUI() { return st().overUI; }

void setPointer(const Vec2& pos, bool held) {
  // A position that is not finite leaves the last good one in place, while the button state is
  // still taken.
  if (std::isfinite(pos.x) && std::isfinite(pos.y)) st().pointerPos = pos;
  setEdge(st().pointer, held);
}

void setPointerOverUI(bool over) { st().overUI = over; }
float scrollDelta() { return st().scroll; }
void addScroll(float d) {
  if (std::isfinite(d)) st().scroll += d;
}

const std::vector<Touch>& touches() { return st().touches; }
int touchCount() { return static_cast<int>(st().touches.size()); }
void setTouches(const std::vector<Touch>& t) { st().touches = t; }

// Axes, touches, pointer position and the UI flag stay as last fed until the feeder sets them
// again.
void beginFrame() {
  State& s = st();
  auto clear = [](Edge& e) { e.down = e.up = false; };
  for (auto& [n, e] : s.buttons) clear(e);
  for (auto& [n, e] : s.keys) clear(e);
  clear(s.pointer);
  s.scroll = 0;
}

// Held states go without an up edge, so a key fed as held afterwards counts as a new press.
void reset() { st() = State{}; }

}  // namespace eng::Input
