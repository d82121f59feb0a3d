// The widget tree: anchored layout in reference space, text measurement, and the
// pointer routing of a frame (hit test, buttons, sliders, scrolling, text input).
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/input.h"
#include "engine/log.h"

namespace eng {

namespace {

// Widgets alive now, so the pointer state never follows a removed widget.
// Never destroyed: widgets held in other statics may go after it at exit.
std::unordered_set<const Widget*>& liveWidgets() {
  static auto* s = new std::unordered_set<const Widget*>;
  return *s;
}

// size already includes the scale, so dividing it by s gives back the widget's own units: 100 x 50
// at s = 2 is held as 200 x 100.
struct Frame {
  Vec2 tl{0};
  Vec2 size{UI::kRefWidth, UI::kRefHeight};
  float s = 1;  // accumulated scale
};

// The anchor as a fraction of the parent's size, y down, so the bottom row is 1. The Stretch case
// is there to complete the switch; childFrame handles that anchor itself.
Vec2 anchorFraction(Anchor a) {
  switch (a) {
    case Anchor::TopLeft: return {0, 0};
    case Anchor::Top: return {0.5f, 0};
    case Anchor::TopRight: return {1, 0};
    case Anchor::Left: return {0, 0.5f};
    case Anchor::Center: return {0.5f, 0.5f};
    case Anchor::Right: return {1, 0.5f};
    case Anchor::BottomLeft: return {0, 1};
    case Anchor::Bottom: return {0.5f, 1};
    case Anchor::BottomRight: return {1, 1};
    case Anchor::Stretch: return {0, 0};
  }
  return {0.5f, 0.5f};
}

// Places the pivot in the parent's unscaled space, then converts to reference space. In a 1920 x
// 1080 parent, a 100 x 100 widget anchored BottomRight at position (-20, -20) has its centre pivot
// at (1900, 1060) and its top-left at (1850, 1010).
Frame childFrame(const Frame& pf, const Widget* parent, const Widget& w) {
  // A parent scaled to 0 has no local size to recover, so its children lay out against an empty
  // box and the division is avoided.
  Vec2 plocal = pf.s != 0 ? pf.size / pf.s : Vec2{0};
  Vec2 offset = w.position;
  if (parent && parent->kind == WidgetKind::Scroll) offset -= parent->scrollOffset;
  Vec2 lsz, pivotLocal;
  // Here size is an inset taken from both sides: (20, 10) in a 1920 x 1080 parent leaves 1880 x
  // 1060 starting at (20, 10). Insets larger than the parent give size 0, not a negative one.
  if (w.anchor == Anchor::Stretch) {
    Vec2 ltl = w.size;
    lsz = glm::max(plocal - 2.f * w.size, Vec2{0});
    pivotLocal = ltl + w.pivot * lsz + offset;
  } else {
    lsz = w.size;
    pivotLocal = anchorFraction(w.anchor) * plocal + offset;
  }
  Frame f;
  f.s = pf.s * w.scale;
  f.size = lsz * f.s;
  // Scaling happens around the pivot: with a centre pivot, a widget of 100 at scale 2 grows by 50
  // to each side.
  Vec2 pivotWorld = pf.tl + pivotLocal * pf.s;
  f.tl = pivotWorld - w.pivot * f.size;
  return f;
}

// Walks up to the top of the tree and composes the frames on the way back. Nothing is cached, so a
// change to an ancestor shows in the next call, at a cost that grows with depth. The root ignores
// its own anchor and position and takes just its scale.
Frame frameOf(const Widget& w) {
  if (!w.parent()) {
    if (&w == &UI::root()) {
      Frame f;
      f.s = w.scale;
      f.size *= w.scale;
      return f;
    }
    return childFrame(Frame{}, nullptr, w);  // a detached tree lays out over the screen
  }
  return childFrame(frameOf(*w.parent()), w.parent(), w);
}

bool inside(const Frame& f, const Vec2& p) {
  return p.x >= f.tl.x && p.y >= f.tl.y && p.x <= f.tl.x + f.size.x && p.y <= f.tl.y + f.size.y;
}

bool hasHandlers(const Widget& w) { return w.onClick || w.onPress || w.onRelease; }

// Asks about the kind and the handlers, not the interactable flag. A disabled button therefore
// still catches the pointer, and a press on it does not fall through to what lies behind.
bool isInteractive(const Widget& w) {
  switch (w.kind) {
    case WidgetKind::Button:
    case WidgetKind::Slider:
    case WidgetKind::TextInput:
    case WidgetKind::Scroll: return true;
    default: return hasHandlers(w);
  }
}

// Whether the widget catches the pointer: controls always; panels and images when they
// draw something (a clear group panel lets the pointer through); plain texts never.
bool catchesPointer(const Widget& w) {
  if (!w.blocksPointer) return false;
  if (isInteractive(w)) return true;
  if (w.kind == WidgetKind::Panel || w.kind == WidgetKind::Image)
    return w.color.a > 0 || w.texture || !w.texturePath.empty();
  return false;
}

// Topmost widget catching the pointer: later siblings and children are drawn on top.
const Widget* topAt(const Widget& w, const Frame& f, const Vec2& p, bool clipped) {
  if (!w.visible) return nullptr;
  bool clipKids = w.kind == WidgetKind::Scroll;
  // Outside a scroll's rectangle its whole subtree is skipped, so rows scrolled out of view can't
  // be hit.
  if (clipKids && !inside(f, p)) clipped = true;
  if (!clipped) {
    // Children are tried before w's own rectangle, so a child that sticks out of a plain panel can
    // still be hit there.
    const auto& kids = w.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      const Widget& c = **it;
      if (auto* hit = topAt(c, childFrame(f, &w, c), p, clipped)) return hit;
    }
  } else if (!clipKids) {
    return nullptr;
  }
  // The root is left out, so a pointer over empty screen does not count as over the UI.
  if (&w != &UI::root() && !clipped && catchesPointer(w) && inside(f, p)) return &w;
  return nullptr;
}

Widget* mut(const Widget* w) { return const_cast<Widget*>(w); }

// Starts with w itself and climbs, which is how a press on a button's icon reaches the button. A
// null start gives null.
Widget* nearest(Widget* w, bool (*pred)(const Widget&)) {
  for (; w; w = w->parent())
    if (pred(*w)) return w;
  return nullptr;
}

// The live set must be asked first: w may point at a freed widget, and the lookup compares the
// address without reading through it. The climb then rules out widgets in a detached tree.
bool attached(const Widget* w) {
  if (!w || !liveWidgets().count(w)) return false;
  const Widget* r = w;
  while (r->parent()) r = r->parent();
  return r == &UI::root();
}

bool usable(const Widget* w) { return attached(w) && w->interactable && w->visibleInHierarchy(); }

// --- UTF-8 ---
// Decodes one code point at i; returns false for a malformed sequence (i moves by one).
bool decode(const std::string& s, size_t& i, uint32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  }
  // Number of continuation bytes, from the high bits of the lead byte: 0xC3 gives 1, 0xE2 gives 2,
  // 0xF0 gives 3. A stray continuation byte gives -1.
  int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // i + n is the index of the last byte needed, so reaching size() means the sequence is cut
  // short.
  if (n < 0 || i + size_t(n) >= s.size()) {
    ++i;
    return false;
  }
  // Keeps the payload bits of the lead byte, then appends six bits per continuation byte: E2 82 AC
  // goes 0x2, 0x82, 0x20AC.
  uint32_t v = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    v = (v << 6) | (cc & 0x3F);
  }
  // Smallest value allowed for each length. It rejects overlong forms such as C0 80, which would
  // otherwise decode to 0; surrogates and values past 0x10FFFF are refused as well.
  static const uint32_t minFor[4] = {0, 0x80, 0x800, 0x10000};
  if (v < minFor[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    ++i;
    return false;
  }
  cp = v;
  i += size_t(n) + 1;
  return true;
}

// Expects a valid code point, such as decode yields; it checks nothing itself. 0xE9 becomes C3 A9.
void encode(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// A malformed byte counts as one character. decode moves i forward even when it fails, so the loop
// ends.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    decode(s, i, cp);
    ++n;
  }
  return n;
}

// East Asian wide and full-width ranges: these take a full em.
bool isWide(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// Width of the widest line, not the sum: "AB\nC" at size 20 gives 1.1 x 20 = 22.
float estimateWidth(const std::string& text, float fontSize) {
  float best = 0, line = 0;
  for (size_t i = 0; i < text.size();) {
    // decode leaves cp untouched on failure, so this starting value is what a broken byte is
    // measured as.
    uint32_t cp = '?';
    decode(text, i, cp);  // a broken byte counts as one narrow character
    if (cp == '\n') {
      best = std::max(best, line);
      line = 0;
      continue;
    }
    if (cp == '\r') continue;
    line += isWide(cp) ? 1.0f : 0.55f;
  }
  return std::max(best, line) * fontSize;
}

// Non-owning pointers kept from frame to frame. Handlers may remove the widgets in between, so
// check them with attached or usable before following them. focus outlives the gesture; the rest
// is cleared on release.
struct PointerState {
  Widget* pressed = nullptr;  // button being held
  Widget* slider = nullptr;
  Widget* scroll = nullptr;   // scroll that may take a drag
  Widget* focus = nullptr;    // text input
  Vec2 pressPos{0}, lastPos{0};
  bool scrolling = false;
};

struct UIState {
  std::unique_ptr<Widget> root;
  UI::Measurer measurer;
  PointerState ptr;
};

UIState& ui() {
  static UIState s;
  return s;
}

constexpr float kDragStart = 10;     // reference pixels before a press becomes a scroll drag
constexpr float kWheelStep = 60;     // reference pixels per wheel notch

// The limits are in the scroll's own units, hence the division by its scale. Content 1000 high in
// a view of 400 stops at 600; content smaller than the view pins the offset to 0.
void clampScroll(Widget& s) {
  Frame f = frameOf(s);
  Vec2 view = f.s != 0 ? f.size / f.s : Vec2{0};
  Vec2 maxOff = glm::max(s.contentSize - view, Vec2{0});
  s.scrollOffset = glm::clamp(s.scrollOffset, Vec2{0}, maxOff);
}

// Turns the pointer position into a fraction along the longer side. A slider 200 wide starting at
// x = 100, pressed at x = 150, gives 0.25, so a range of 0 to 10 yields 2.5. Dragging past an end
// holds that end's value.
void setSliderFrom(Widget& s, const Vec2& p) {
  Frame f = frameOf(s);
  float t;
  if (f.size.y > f.size.x)  // upright: bottom is the minimum
    t = f.size.y > 0 ? (f.tl.y + f.size.y - p.y) / f.size.y : 0;
  else
    t = f.size.x > 0 ? (p.x - f.tl.x) / f.size.x : 0;
  s.setValue(s.minValue + (s.maxValue - s.minValue) * std::clamp(t, 0.f, 1.f));
}

// Keeps the widget's focused flag and the stored pointer in step. The flag is written only if the
// widget is still alive.
void unfocus() {
  auto& p = ui().ptr;
  if (p.focus && liveWidgets().count(p.focus)) p.focus->focused = false;
  p.focus = nullptr;
}

}  // namespace

// --- Widget ---

Widget::Widget(WidgetKind k, std::string n) : kind(k), name(std::move(n)) { liveWidgets().insert(this); }

Widget::~Widget() {
  children_.clear();
  liveWidgets().erase(this);
}

// The tree takes ownership. The returned pointer stays good when more children are added, since
// the vector moves the owning pointers and not the widgets.
Widget* Widget::add(std::unique_ptr<Widget> w) {
  if (!w) return nullptr;
  if (w->parent_) {
    Log::error("UI: widget \"" + w->name + "\" already has a parent");
    return nullptr;
  }
  w->parent_ = this;
  children_.push_back(std::move(w));
  return children_.back().get();
}

Widget* Widget::add(WidgetKind k, const std::string& n) { return add(std::make_unique<Widget>(k, n)); }

// Destroys the widget with its whole subtree. Only direct children are searched; any other pointer
// is ignored.
void Widget::remove(Widget* w) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == w; });
  if (it != children_.end()) children_.erase(it);
}

void Widget::clearChildren() { children_.clear(); }

Widget* Widget::find(const std::string& n) {
  if (name == n) return this;
  for (auto& c : children_)
    if (auto* f = c->find(n)) return f;
  return nullptr;
}

bool Widget::visibleInHierarchy() const {
  for (const Widget* w = this; w; w = w->parent_)
    if (!w->visible) return false;
  return true;
}

Vec2 Widget::worldTopLeft() const { return frameOf(*this).tl; }
Vec2 Widget::worldSize() const { return frameOf(*this).size; }
bool Widget::contains(const Vec2& p) const { return inside(frameOf(*this), p); }
float Widget::preferredWidth() const { return UI::measure(text, fontSize); }

void Widget::setValue(float v, bool notify) {
  // NaN has to be stopped here: it compares false with everything, so the clamp below would let it
  // through.
  if (!std::isfinite(v)) return;
  // std::clamp needs ordered limits, so a slider whose minValue is above its maxValue still works.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (v == value) return;
  value = v;
  if (notify && onValueChanged) onValueChanged(value);
}

// --- UI ---

namespace UI {

Widget& root() {
  auto& s = ui();
  if (!s.root) {
    s.root = std::make_unique<Widget>(WidgetKind::Panel, "Root");
    s.root->anchor = Anchor::Stretch;
    s.root->size = Vec2{0};
    s.root->color.a = 0;
    s.root->blocksPointer = false;
  }
  return *s.root;
}

// The pointer state goes first so it can't refer to widgets about to be freed, and the root is
// rebuilt at once.
void reset() {
  auto& s = ui();
  s.ptr = PointerState{};
  s.root.reset();
  root();
}

Widget* find(const std::string& name) { return root().find(name); }

void setMeasurer(Measurer m) { ui().measurer = std::move(m); }

float measure(const std::string& text, float fontSize) {
  if (ui().measurer) return ui().measurer(text, fontSize);
  return estimateWidth(text, fontSize);
}

namespace {
// Unlike Widget::find, this skips hidden subtrees and keeps looking past a widget of the same name
// that can't be pressed.
Widget* findPressable(Widget& w, const std::string& name) {
  if (!w.visible) return nullptr;
  if (w.name == name && w.interactable && (w.kind == WidgetKind::Button || hasHandlers(w))) return &w;
  for (auto& c : w.children())
    if (auto* f = findPressable(*c, name)) return f;
  return nullptr;
}
}  // namespace

bool press(const std::string& name) {
  Widget* w = findPressable(root(), name);
  if (!w) {
    Log::debug("UI: no visible button \"" + name + "\" to press");
    return false;
  }
  w->pressPosition = w->worldTopLeft() + w->worldSize() * 0.5f;
  w->dragDelta = Vec2{0};
  if (w->onPress) w->onPress();
  // Each handler may remove or hide the widget, so it is checked again before the next one. A
  // release needs it merely attached; a click needs it usable, as in processPointer.
  if (attached(w) && w->onRelease) w->onRelease(0);
  if (usable(w) && w->onClick) w->onClick();
  return true;
}

// A disabled control gives nullptr, not the control behind it.
Widget* hitTest(const Vec2& p) {
  Widget& r = root();
  const Widget* top = topAt(r, frameOf(r), p, false);
  Widget* w = nearest(mut(top), isInteractive);
  return w && w->interactable ? w : nullptr;
}

void processPointer() {
  auto& st = ui().ptr;
  Widget& r = root();
  Vec2 pos = Input::pointerPosition();
  const Widget* top = topAt(r, frameOf(r), pos, false);
  Input::setPointerOverUI(top != nullptr);

  if (Input::pointerDown()) {
    // A new press drops what is left of the last gesture but carries the focus over, so unfocus
    // can still clear that input's flag.
    st = PointerState{nullptr, nullptr, nullptr, st.focus, pos, pos, false};
    Widget* target = nearest(mut(top), isInteractive);
    if (target && !target->interactable) target = nullptr;
    // Looked up apart from the target: a press on a button inside a scroll arms both, and the
    // movement decides which one gets the gesture.
    st.scroll = nearest(mut(top), [](const Widget& w) { return w.kind == WidgetKind::Scroll && w.interactable; });
    if (!target || target->kind != WidgetKind::TextInput) unfocus();
    if (target) {
      switch (target->kind) {
        case WidgetKind::TextInput:
          unfocus();
          st.focus = target;
          target->focused = true;
          break;
        case WidgetKind::Slider:
          st.slider = target;
          setSliderFrom(*target, pos);
          break;
        case WidgetKind::Scroll:
          break;
        default:
          st.pressed = target;
          target->pressed = true;
          target->pressPosition = pos;
          target->dragDelta = Vec2{0};
          if (target->onPress) target->onPress();
          break;
      }
    }
  }

  if (Input::pointerHeld() || Input::pointerUp()) {
    // The slider comes first, so dragging one inside a scroll doesn't move the scroll too.
    if (st.slider && usable(st.slider)) {
      setSliderFrom(*st.slider, pos);
    } else if (st.scroll && usable(st.scroll)) {
      if (!st.scrolling && glm::length(pos - st.pressPos) > kDragStart) {
        st.scrolling = true;
        // Going back to the press point makes the threshold distance count. Pressed at y = 500 and
        // now at 485, the offset grows by the full 15.
        st.lastPos = st.pressPos;
        // st.pressed stays set, so onRelease still runs at the end of the drag with its distance.
        if (st.pressed && attached(st.pressed)) st.pressed->pressed = false;  // no click now
      }
      if (st.scrolling) {
        st.scroll->scrollOffset -= pos - st.lastPos;
        clampScroll(*st.scroll);
      }
    }
    st.lastPos = pos;
  }

  if (Input::pointerUp()) {
    Widget* b = st.pressed;
    if (b && attached(b)) {
      b->pressed = false;
      b->dragDelta = pos - b->pressPosition;
      // Runs even if the pointer has left the control. The handler may remove b, which is why
      // usable is asked before the click.
      if (b->onRelease) b->onRelease(b->dragDelta.x);
      // A click is a release over the control that was pressed, unless it became a scroll.
      if (!st.scrolling && usable(b) && b->contains(pos) && b->onClick) b->onClick();
    }
    // Read after the handlers, because one of them may have moved the focus through UI::focus.
    Widget* keepFocus = st.focus;
    st = PointerState{};
    st.focus = keepFocus;
  }

  float wheel = Input::scrollDelta();
  if (wheel != 0) {
    Widget* s = nearest(mut(top), [](const Widget& w) { return w.kind == WidgetKind::Scroll && w.interactable; });
    if (s) {
      // A positive wheel moves towards the start: from offset 100 one notch gives 40, and the next
      // is clamped to 0.
      s->scrollOffset.y -= wheel * kWheelStep;
      clampScroll(*s);
    }
  }

  if (st.focus && (Input::keyDown("Return") || Input::keyDown("Enter") || Input::keyDown("KeypadEnter"))) submit();
}

void focus(Widget* input) {
  unfocus();
  if (!input || input->kind != WidgetKind::TextInput || !liveWidgets().count(input)) return;
  ui().ptr.focus = input;
  input->focused = true;
}

// Drops the focus on demand when the input has been hidden, disabled or removed. typeText,
// backspace and submit go through here, so they don't act on such an input.
Widget* focusedInput() {
  auto& st = ui().ptr;
  if (st.focus && !usable(st.focus)) {
    if (liveWidgets().count(st.focus)) st.focus->focused = false;
    st.focus = nullptr;
  }
  return st.focus;
}

void typeText(const std::string& utf8) {
  Widget* w = focusedInput();
  if (!w) return;
  size_t count = codePoints(w->text);
  std::string add;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    if (!decode(utf8, i, cp)) continue;  // malformed bytes are dropped
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;  // control characters
    // Counts characters, not bytes, including those already in the text. A maxLength of 0 or less
    // means no limit.
    if (w->maxLength > 0 && count >= size_t(w->maxLength)) break;
    encode(cp, add);
    ++count;
  }
  if (add.empty()) return;
  w->text += add;
  if (w->onTextChanged) w->onTextChanged(w->text);
}

void backspace() {
  Widget* w = focusedInput();
  if (!w || w->text.empty()) return;
  // For "aé" (61 C3 A9) this starts at A9, steps back to C3 and erases both bytes. The limit of 4
  // is the longest UTF-8 sequence, so a run of broken bytes isn't swallowed whole.
  size_t i = w->text.size() - 1;
  // Step back over continuation bytes to the start of the last character.
  while (i > 0 && (static_cast<unsigned char>(w->text[i]) & 0xC0) == 0x80 && w->text.size() - i < 4) --i;
  w->text.erase(i);
  if (w->onTextChanged) w->onTextChanged(w->text);
}

void submit() {
  Widget* w = focusedInput();
  if (!w) return;
  // The text is copied and the focus dropped before the handler runs, so the handler can change
  // the text or focus another input without that being undone here.
  std::string text = w->text;
  unfocus();
  if (w->onSubmit) w->onSubmit(text);
}

}  // namespace UI

}  // namespace eng
