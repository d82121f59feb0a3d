#include "render/UIRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "render/UiCover.h"
#include "render/UiIcons.h"

namespace render {

namespace {

eng::Color mul(eng::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
eng::Color withAlpha(eng::Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
eng::Color lighten(eng::Color c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }
eng::Color black(float a) { return {0, 0, 0, a}; }
eng::Color white(float a) { return {1, 1, 1, a}; }

// The keyboard / pad highlight: a warm ring that reads on the dark and the orange fills.
const eng::Color kHighlight{1.f, 0.86f, 0.32f, 1};

bool caretOn() { return (SDL_GetTicks() / 530) % 2 == 0; }

// The largest square centred in r (round shapes keep their circle in a stretched rectangle).
Rect centredSquare(const Rect& r) {
  const float d = std::min(r.w, r.h);
  return {r.x + (r.w - d) * 0.5f, r.y + (r.h - d) * 0.5f, d, d};
}

// Corner radius in pixels of a widget's shape inside `box`.
float cornerOf(const eng::Widget& w, const Rect& box, float unit, float automatic) {
  if (w.shape == eng::WidgetShape::Round) return std::min(box.w, box.h) * 0.5f;
  if (w.cornerRadius > 0) return w.cornerRadius * unit;
  return std::min(automatic * unit, std::min(box.w, box.h) * 0.3f);
}

// A greyed, faded colour for a control that cannot be used now.
eng::Color disabled(eng::Color c) {
  const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {c.r + (l - c.r) * 0.6f, c.g + (l - c.g) * 0.6f, c.b + (l - c.b) * 0.6f, c.a * 0.6f};
}

// The highlight around a shape: a soft warm glow drawn under it, and a solid ring a
// little outside it drawn over it.
void highlightGlow(Draw2D& d, const Rect& box, float radius, float u) {
  d.shaped(inset(box, -6 * u), {withAlpha(kHighlight, 0.6f), withAlpha(kHighlight, 0.6f), radius + 6 * u, 0, 24 * u});
}
void highlightRing(Draw2D& d, const Rect& box, float radius, float u) {
  d.shaped(inset(box, -6 * u), {kHighlight, kHighlight, radius + 6 * u, std::max(2.5f, 6 * u)});
}

float lipOf(bool round, float u) { return std::max(2.f, (round ? 9.f : 6.f) * u); }

// How far a button's face (and with it its label and its icons) sinks while pressed.
float pressSink(const eng::Widget& w, float u) {
  if (w.kind != eng::WidgetKind::Button || !w.pressed) return 0;
  if (w.texture || !w.texturePath.empty()) return 3 * u;
  if (w.color.a >= 0.5f) return lipOf(w.shape == eng::WidgetShape::Round, u);
  return w.color.a > 0.02f ? 2 * u : 0;
}

// A raised key: a soft shadow, a darker lip under the face, the face with a top-lit
// gradient and a light top edge. Pressed, the face sinks onto the lip, darker, with the
// shade along its top. Returns the face (where the label goes).
Rect raisedFace(Draw2D& d, const Rect& box, float radius, bool round, eng::Color c, bool pressed, bool lit, float u) {
  const float a = c.a;
  const float lip = lipOf(round, u);
  if (lit) highlightGlow(d, box, radius, u);
  d.shaped(shifted(box, 0, pressed ? lip * 0.4f : lip), {black(0.3f * a), black(0.3f * a), radius, 0,
                                                          std::max(2.f, (pressed ? 5.f : 12.f) * u)});
  d.shaped(box, {mul(c, 0.62f), mul(c, 0.48f), radius});
  const float sink = pressed ? lip : 0;
  const Rect face = round ? Rect{box.x + lip * 0.5f, box.y + sink, box.w - lip, box.h - lip}
                          : Rect{box.x, box.y + sink, box.w, box.h - lip};
  const float fr = round ? face.w * 0.5f : std::min(radius, std::min(face.w, face.h) * 0.5f);
  if (pressed) {
    d.shaped(face, {mul(c, 0.78f), mul(c, 0.70f), fr});
    d.shaped(face, {black(0.3f * a), black(0), fr, std::max(1.5f, 4 * u)});
  } else {
    d.shaped(face, {lighten(c, lit ? 0.3f : 0.14f), mul(c, lit ? 1.05f : 0.86f), fr});
    d.shaped(face, {white(0.42f * a), white(0), fr, std::max(1.f, 2.5f * u)});
  }
  if (lit) highlightRing(d, box, radius, u);
  return face;
}

}  // namespace

bool UIRenderer::init(Textures* textures, TextCache* text) {
  textures_ = textures;
  text_ = text;
  return d2_.init();
}

void UIRenderer::shutdown() {
  for (auto& [name, tex] : icons_)
    if (tex) glDeleteTextures(1, &tex);
  icons_.clear();
  d2_.shutdown();
}

GLuint UIRenderer::icon(const std::string& name) {
  auto it = icons_.find(name);
  if (it != icons_.end()) return it->second;
  // Painted once, on first use; rows go bottom first for GL.
  eng::Image img = paintIcon(name, 128);
  GLuint tex = 0;
  if (img.width > 0) {
    const size_t row = size_t(img.width) * 4;
    std::vector<unsigned char> flipped(img.rgba.size());
    for (int y = 0; y < img.height; ++y)
      std::copy_n(img.rgba.begin() + std::ptrdiff_t(size_t(y) * row), row,
                  flipped.begin() + std::ptrdiff_t(size_t(img.height - 1 - y) * row));
    tex = Draw2D::makeTexture(img.width, img.height, flipped.data());
  }
  icons_[name] = tex;
  return tex;
}

void UIRenderer::draw(const UiView& view, const SticksLook& sticks) {
  d2_.begin(view.width, view.height);
  covered_ = cardsUnderDialog(eng::UI::root());
  drawWidget(eng::UI::root(), view, 1, 0);
  drawSticks(view, sticks);
  d2_.end();
}

void UIRenderer::drawText(const std::string& text, const Rect& r, float px, eng::Color c, eng::TextAlign align,
                          bool wrap) {
  if (text.empty() || c.a <= 0 || px < 1) return;
  int ipx = std::clamp(int(std::lround(px)), 1, 400);
  int wrapW = 0;
  if (wrap && r.w > 0 && textSystem().measure(text, float(ipx)) > r.w + 1) wrapW = int(r.w);
  const TextCache::Entry* e = text_->get(text, ipx, wrapW, align);
  if (!e) return;
  float w = float(e->width), h = float(e->height);
  float x = align == eng::TextAlign::Left ? r.x : align == eng::TextAlign::Right ? r.x + r.w - w : r.x + (r.w - w) * 0.5f;
  float y = r.y + (r.h - h) * 0.5f;
  // Whole pixels keep glyphs crisp.
  // Text pictures keep row 0 at t = 0, so the top edge samples v = 0.
  d2_.quad({std::round(x), std::round(y), w, h}, e->tex, c, 0, 1, 1, 0);
}

void UIRenderer::drawLabel(const std::string& text, const Rect& r, float px, eng::Color c, eng::TextAlign align,
                           float unit) {
  if (text.empty() || c.a <= 0) return;
  const float drop = std::max(1.f, std::round(2 * unit));
  drawText(text, shifted(r, 0, drop), px, black(0.45f * c.a), align, true);
  drawText(text, r, px, c, align, true);
}

void UIRenderer::drawButton(const eng::Widget& w, const Rect& r, GLuint tex, float u, float textPx) {
  const bool round = w.shape == eng::WidgetShape::Round;
  const bool square = w.shape == eng::WidgetShape::Square;
  const Rect box = round ? centredSquare(r) : r;
  const float radius = square ? 0 : cornerOf(w, box, u, 18);
  eng::Color bg = w.interactable ? w.color : disabled(w.color);
  eng::Color tc = w.interactable ? w.textColor : withAlpha(w.textColor, 0.5f);
  const bool picture = w.texture || !w.texturePath.empty();
  const bool lit = w.highlighted && w.interactable;
  Rect label = r;

  if (picture) {
    // A picture button (a thumbnail, a swatch): the picture in the rounded shape, darker
    // and lower while pressed.
    const float sink = pressSink(w, u);
    if (lit) highlightGlow(d2_, box, radius, u);
    d2_.shaped(shifted(box, 0, sink), {w.pressed ? mul(bg, 0.72f) : bg, w.pressed ? mul(bg, 0.72f) : bg, radius}, tex);
    if (lit) highlightRing(d2_, box, radius, u);
    label = shifted(r, 0, sink);
  } else if (bg.a >= 0.5f) {
    const Rect face = raisedFace(d2_, box, radius, round, bg, w.pressed, lit, u);
    label = round ? face : Rect{r.x, face.y, r.w, face.h};
  } else if (bg.a > 0.02f) {
    // A see-through button over the scene: a flat rounded fill and a light rim.
    const eng::Color f = w.pressed ? mul(bg, 0.7f) : lighten(bg, lit ? 0.2f : 0);
    if (lit) highlightGlow(d2_, box, radius, u);
    d2_.shaped(box, {f, f, radius});
    d2_.shaped(box, {white(0.35f), white(0.12f), radius, std::max(1.f, 2 * u)});
    if (lit) highlightRing(d2_, box, radius, u);
    label = shifted(r, 0, pressSink(w, u));
  } else if (lit) {
    // A clear hit area (a label that acts as a button) still shows where the highlight is.
    highlightRing(d2_, box, radius, u);
  }
  drawLabel(w.text, label, textPx, tc, w.align, u);
}

void UIRenderer::drawWidget(const eng::Widget& w, const UiView& view, float parentScale, float sinkY) {
  if (!w.visible) return;
  if (!covered_.empty() && std::find(covered_.begin(), covered_.end(), &w) != covered_.end()) return;  // under a dialog
  const float scale = parentScale * w.scale;
  const float u = scale * view.scale;  // framebuffer pixels per reference pixel
  eng::Vec2 tl = view.toPixels(w.worldTopLeft());
  eng::Vec2 sz = w.worldSize() * view.scale;
  Rect r{tl.x, tl.y + sinkY, sz.x, sz.y};
  const float textPx = w.fontSize * u;
  GLuint tex = !w.icon.empty() ? icon(w.icon) : w.texture ? textures_->get(w.texture) : textures_->byPath(w.texturePath);
  const bool isRoot = w.parent() == nullptr;
  const bool shapedLook = w.shape == eng::WidgetShape::Rounded || w.shape == eng::WidgetShape::Round;

  switch (w.kind) {
    case eng::WidgetKind::Panel:
    case eng::WidgetKind::Scroll:
      // A panel draws its colour or picture; clear group panels have colour alpha 0.
      if (isRoot) break;
      if (!shapedLook) {
        d2_.quad(r, tex, w.color);
      } else if (isCard(w) && !w.texture && w.texturePath.empty()) {
        // A solid card: a wide soft shadow, a faintly lit face and a thin light edge.
        const float radius = cornerOf(w, r, u, 26);
        d2_.shaped(shifted(r, 0, 10 * u), {black(0.5f), black(0.5f), radius, 0, 40 * u});
        d2_.shaped(r, {lighten(w.color, 0.06f), mul(w.color, 0.9f), radius});
        d2_.shaped(r, {white(0.16f), white(0.04f), radius, std::max(1.f, 1.5f * u)});
      } else {
        const float radius = cornerOf(w, r, u, 26);
        d2_.shaped(r, {w.color, w.color, radius}, tex);
      }
      break;
    case eng::WidgetKind::Image:
      if (!w.icon.empty()) {
        d2_.quad(centredSquare(r), tex, w.color);
      } else if (shapedLook) {
        const Rect box = w.shape == eng::WidgetShape::Round ? centredSquare(r) : r;
        d2_.shaped(box, {w.color, w.color, cornerOf(w, box, u, 16)}, tex);
      } else {
        d2_.quad(r, tex, w.color);
      }
      break;
    case eng::WidgetKind::Text:
      drawText(w.text, r, textPx, withAlpha(w.textColor, w.color.a), w.align, true);
      break;
    case eng::WidgetKind::Button:
      drawButton(w, r, tex, u, textPx);
      break;
    case eng::WidgetKind::Slider: {
      float range = w.maxValue - w.minValue;
      float t = range != 0 ? std::clamp((w.value - w.minValue) / range, 0.f, 1.f) : 0.f;
      const bool upright = r.h > r.w;  // runs upwards, bottom = minimum
      const float across = upright ? r.w : r.h;
      float trackT = std::max(4.f, across * 0.28f);
      Rect track = upright ? Rect{r.x + (r.w - trackT) * 0.5f, r.y, trackT, r.h}
                           : Rect{r.x, r.y + (r.h - trackT) * 0.5f, r.w, trackT};
      const eng::Color dim = withAlpha(mul(w.color, 0.45f), w.color.a);
      d2_.shaped(track, {dim, dim, trackT * 0.5f}, tex);
      Rect fill = upright ? Rect{track.x, track.y + track.h * (1 - t), track.w, track.h * t}
                          : Rect{track.x, track.y, track.w * t, track.h};
      d2_.shaped(fill, {lighten(w.color, 0.15f), w.color, trackT * 0.5f});
      float knobR = std::max(6.f, across * 0.5f);
      float kx = upright ? r.x + r.w * 0.5f : r.x + r.w * t;
      float ky = upright ? r.y + r.h * (1 - t) : r.y + r.h * 0.5f;
      float shade = w.pressed ? 0.85f : 1.f;
      const Rect knob{kx - knobR, ky - knobR, 2 * knobR, 2 * knobR};
      d2_.shaped(shifted(knob, 0, knobR * 0.12f), {black(0.3f * w.color.a), black(0.3f * w.color.a), knobR, 0, knobR * 0.3f});
      d2_.shaped(knob, {eng::Color{shade, shade, shade, w.color.a}, eng::Color{0.82f * shade, 0.85f * shade, 0.9f * shade, w.color.a}, knobR});
      if (w.highlighted) highlightRing(d2_, knob, knobR, u);  // over the knob: the track stays readable
      break;
    }
    case eng::WidgetKind::TextInput: {
      const float radius = std::min(12 * u, r.h * 0.3f);
      d2_.shaped(r, {w.color, w.color, radius}, tex);
      const eng::Color edge = w.focused ? eng::Color{0.2f, 0.5f, 0.95f, 1} : eng::Color{0.5f, 0.5f, 0.5f, 1};
      d2_.shaped(r, {edge, edge, radius, std::max(1.f, 2 * view.scale)});
      float pad = 12 * u;
      Rect tr{r.x + pad, r.y, r.w - 2 * pad, r.h};
      d2_.pushClip(r);
      drawText(w.text, tr, textPx, w.textColor, eng::TextAlign::Left, false);
      if (w.focused && caretOn()) {
        float tw = textSystem().measure(w.text, float(std::lround(textPx)));
        float ch = textPx * 1.1f;
        d2_.rect({std::round(tr.x + std::min(tw, tr.w) + 1), r.y + (r.h - ch) * 0.5f, std::max(1.f, 2 * view.scale), ch},
                 w.textColor);
      }
      d2_.popClip();
      break;
    }
  }

  if (w.children().empty()) return;
  const bool clips = w.kind == eng::WidgetKind::Scroll;
  if (clips) d2_.pushClip(r);
  // What sits on a pressed button goes down with its face.
  const float childSink = sinkY + pressSink(w, u);
  for (const auto& ch : w.children()) drawWidget(*ch, view, scale, childSink);
  if (clips) d2_.popClip();
}

void UIRenderer::drawSticks(const UiView& view, const SticksLook& s) {
  if (!s.visible) return;
  const float u = view.scale;
  auto stick = [&](const StickLook& st) {
    eng::Vec2 c = view.toPixels(st.center);
    float r = st.radius * u;
    const Rect base{c.x - r, c.y - r, 2 * r, 2 * r};
    // A dark well with a light rim and a faint inner guide ring.
    d2_.shaped(base, {eng::Color{0.14f, 0.17f, 0.25f, st.active ? 0.5f : 0.36f},
                      eng::Color{0.03f, 0.04f, 0.07f, st.active ? 0.42f : 0.28f}, r});
    d2_.shaped(base, {white(st.active ? 0.85f : 0.55f), white(st.active ? 0.6f : 0.35f), r, std::max(1.5f, 4 * u)});
    d2_.shaped(inset(base, r * 0.42f), {white(0.16f), white(0.08f), r * 0.58f, std::max(1.f, 2 * u)});
    // The knob: a lit cap with a shadow under it.
    eng::Vec2 k = c + st.knob * u;
    const float kr = r * 0.42f;
    const Rect knob{k.x - kr, k.y - kr, 2 * kr, 2 * kr};
    d2_.shaped(shifted(knob, 0, kr * 0.15f), {black(0.35f), black(0.35f), kr, 0, kr * 0.35f});
    const float a = st.active ? 1.f : 0.92f;
    d2_.shaped(knob, {eng::Color{1, 1, 1, a}, eng::Color{0.74f, 0.79f, 0.88f, a}, kr});
    d2_.shaped(knob, {white(0.9f * a), white(0.2f * a), kr, std::max(1.f, 2 * u)});
  };
  stick(s.move);
  stick(s.trick);
  if (s.jumpRadius <= 0) return;  // the HUD draws its own jump button
  eng::Vec2 j = view.toPixels(s.jumpCenter);
  const float jr = s.jumpRadius * u;
  const Rect box{j.x - jr, j.y - jr, 2 * jr, 2 * jr};
  const Rect face = raisedFace(d2_, box, jr, true, {0.96f, 0.47f, 0.18f, 0.9f}, s.jumpHeld, false, u);
  drawLabel("JUMP", face, 34 * u, {1, 1, 1, 0.95f}, eng::TextAlign::Center, u);
}

}  // namespace render
