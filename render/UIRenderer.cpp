#include "render/UIRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace render {

namespace {

eng::Color mul(eng::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
eng::Color withAlpha(eng::Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

bool caretOn() { return (SDL_GetTicks() / 530) % 2 == 0; }

}  // namespace

bool UIRenderer::init(Textures* textures, TextCache* text) {
  textures_ = textures;
  text_ = text;
  return d2_.init();
}

void UIRenderer::shutdown() { d2_.shutdown(); }

void UIRenderer::draw(const UiView& view, const SticksLook& sticks) {
  d2_.begin(view.width, view.height);
  drawWidget(eng::UI::root(), view, 1);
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

void UIRenderer::drawWidget(const eng::Widget& w, const UiView& view, float parentScale) {
  if (!w.visible) return;
  const float scale = parentScale * w.scale;
  eng::Vec2 tl = view.toPixels(w.worldTopLeft());
  eng::Vec2 sz = w.worldSize() * view.scale;
  Rect r{tl.x, tl.y, sz.x, sz.y};
  const float textPx = w.fontSize * scale * view.scale;
  GLuint tex = w.texture ? textures_->get(w.texture) : textures_->byPath(w.texturePath);
  const bool isRoot = w.parent() == nullptr;

  switch (w.kind) {
    case eng::WidgetKind::Panel:
    case eng::WidgetKind::Scroll:
      // A panel draws its colour or picture; clear group panels have colour alpha 0.
      if (!isRoot) d2_.quad(r, tex, w.color);
      break;
    case eng::WidgetKind::Image:
      d2_.quad(r, tex, w.color);
      break;
    case eng::WidgetKind::Text:
      drawText(w.text, r, textPx, withAlpha(w.textColor, w.color.a), w.align, true);
      break;
    case eng::WidgetKind::Button: {
      float k = w.pressed ? 0.72f : 1.f;
      eng::Color bg = mul(w.color, k);
      if (!w.interactable) bg = withAlpha(mul(bg, 0.8f), 0.6f);
      d2_.quad(r, tex, bg);
      if (!w.texture && w.texturePath.empty() && bg.a > 0.5f) {
        // A lit top edge and a shaded bottom edge make it read as a button; pressed, the
        // shade moves to the top.
        const float e = std::max(2.f, 5 * scale * view.scale);
        const eng::Color lit{1, 1, 1, 0.16f * bg.a}, shade{0, 0, 0, 0.35f * bg.a};
        d2_.rect({r.x, r.y, r.w, e}, w.pressed ? shade : lit);
        d2_.rect({r.x, r.y + r.h - e, r.w, e}, w.pressed ? lit : shade);
      }
      eng::Color tc = w.textColor;
      if (!w.interactable) tc = withAlpha(tc, 0.5f);
      Rect tr = r;
      if (w.pressed) tr.y += 2 * view.scale;  // the label sinks a little with the press
      drawText(w.text, tr, textPx, tc, w.align, true);
      break;
    }
    case eng::WidgetKind::Slider: {
      float range = w.maxValue - w.minValue;
      float t = range != 0 ? std::clamp((w.value - w.minValue) / range, 0.f, 1.f) : 0.f;
      const bool upright = r.h > r.w;  // runs upwards, bottom = minimum
      const float across = upright ? r.w : r.h;
      float trackT = std::max(4.f, across * 0.28f);
      Rect track = upright ? Rect{r.x + (r.w - trackT) * 0.5f, r.y, trackT, r.h}
                           : Rect{r.x, r.y + (r.h - trackT) * 0.5f, r.w, trackT};
      d2_.quad(track, tex, withAlpha(mul(w.color, 0.45f), w.color.a));
      Rect fill = upright ? Rect{track.x, track.y + track.h * (1 - t), track.w, track.h * t}
                          : Rect{track.x, track.y, track.w * t, track.h};
      d2_.rect(fill, w.color);
      float knobR = std::max(6.f, across * 0.5f);
      float kx = upright ? r.x + r.w * 0.5f : r.x + r.w * t;
      float ky = upright ? r.y + r.h * (1 - t) : r.y + r.h * 0.5f;
      float shade = w.pressed ? 0.85f : 1.f;
      d2_.disc(kx, ky + knobR * 0.08f, knobR, {0, 0, 0, 0.25f * w.color.a});
      d2_.disc(kx, ky, knobR, {shade, shade, shade, w.color.a});
      break;
    }
    case eng::WidgetKind::TextInput: {
      d2_.quad(r, tex, w.color);
      d2_.frame(r, std::max(1.f, 2 * view.scale), w.focused ? eng::Color{0.2f, 0.5f, 0.95f, 1} : eng::Color{0.5f, 0.5f, 0.5f, 1});
      float pad = 12 * scale * view.scale;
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
  for (const auto& ch : w.children()) drawWidget(*ch, view, scale);
  if (clips) d2_.popClip();
}

void UIRenderer::drawSticks(const UiView& view, const SticksLook& s) {
  if (!s.visible) return;
  auto stick = [&](const StickLook& st) {
    eng::Vec2 c = view.toPixels(st.center);
    float r = st.radius * view.scale;
    d2_.disc(c.x, c.y, r, {0.05f, 0.05f, 0.08f, st.active ? 0.35f : 0.22f});
    d2_.ring(c.x, c.y, r, {1, 1, 1, st.active ? 0.8f : 0.5f});
    eng::Vec2 k = c + st.knob * view.scale;
    d2_.disc(k.x, k.y, r * 0.42f, {1, 1, 1, st.active ? 0.85f : 0.6f});
  };
  stick(s.move);
  stick(s.trick);
  if (s.jumpRadius <= 0) return;  // the HUD draws its own jump button
  eng::Vec2 j = view.toPixels(s.jumpCenter);
  float jr = s.jumpRadius * view.scale * (s.jumpHeld ? 0.94f : 1.f);
  d2_.disc(j.x, j.y, jr, s.jumpHeld ? eng::Color{1.f, 0.55f, 0.15f, 0.85f} : eng::Color{1.f, 0.6f, 0.2f, 0.6f});
  d2_.ring(j.x, j.y, jr, {1, 1, 1, 0.8f});
  drawText("JUMP", {j.x - jr, j.y - jr, 2 * jr, 2 * jr}, 34 * view.scale, {1, 1, 1, 0.95f}, eng::TextAlign::Center, false);
}

}  // namespace render
