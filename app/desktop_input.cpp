/*
 * Collects SDL events and polled controller state and turns them into the axes, buttons, keys,
 * pointer and touches of eng::Input. handle() runs per event and updates what is held, writing
 * edges such as key presses at once. apply() runs after the frame's events, merges keyboard,
 * controllers, on-screen sticks and an optional script, and writes the result. The two share
 * state: apply() records the stick visibility and script that handle() consults for the next
 * events, and handle() fills the finger list that apply() reports and then ages.
 */
#ifdef JIB_HAVE_RENDER
#include "app/desktop_input.h"

#include <algorithm>
#include <cmath>

#include "app/script_player.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "ui/UIHelp.h"

namespace app {

// ---------------------------------------------------------------- StickPad

eng::Vec2 StickPad::axisOf(const Stick& s) {
  if (s.id == kNone) return eng::Vec2(0);
  // The offset is measured in stick radii. A press is accepted a little outside the circle, so the
  // length can exceed 1 from the start: 180 px right of a 150 px stick gives 1.2, cut to 1 below.
  eng::Vec2 d = (s.pos - s.center) / s.radius;
  d.y = -d.y;  // screen y runs down, the stick's y runs up
  float len = glm::length(d);
  if (len > 1) d /= len;
  return squareStick(deadZone(d, 0.08f));
}

bool StickPad::press(int id, const eng::Vec2& p) {
  // An id that already holds a stick or the button keeps it, so a repeated press cannot take a
  // second control.
  if (captured(id)) return true;
  auto near = [&](const eng::Vec2& c, float r) { return glm::length(p - c) <= r; };
  if (move_.id == kNone && near(layout.moveCenter, layout.moveRadius * 1.3f)) {
    move_ = {id, layout.moveCenter, layout.moveRadius, p};
    return true;
  }
  // With the default layout the grab circles of jump and trick overlap slightly (115.5 + 168.75 px
  // against about 274.6 px between centres). Testing jump first gives it the shared strip, unless
  // jump is already held.
  if (jumpId_ == kNone && near(layout.jumpCenter, layout.jumpRadius * 1.1f)) {
    jumpId_ = id;
    return true;
  }
  if (trick_.id == kNone && near(layout.trickCenter, layout.trickRadius * 1.25f)) {
    trick_ = {id, layout.trickCenter, layout.trickRadius, p};
    return true;
  }
  return false;
}

void StickPad::move(int id, const eng::Vec2& p) {
  // The position is not limited to the circle, so a finger that slides outside keeps its stick;
  // axisOf() limits the length when the stick is read.
  if (move_.id == id) move_.pos = p;
  if (trick_.id == id) trick_.pos = p;
}

void StickPad::release(int id) {
  // Clearing the id is enough: axisOf() tests it before using the position, so the old position is
  // not read.
  if (move_.id == id) move_.id = kNone;
  if (trick_.id == id) trick_.id = kNone;
  if (jumpId_ == id) jumpId_ = kNone;
}

void StickPad::releaseAll() {
  move_.id = trick_.id = jumpId_ = kNone;
}

bool StickPad::captured(int id) const { return move_.id == id || trick_.id == id || jumpId_ == id; }

eng::Vec2 deadZone(eng::Vec2 v, float dead) {
  float len = glm::length(v);
  // Written as a negated test so that NaN also reads as 0, as does a zero length that would
  // otherwise be divided by below.
  if (!(len > dead)) return eng::Vec2(0);
  // With dead 0.2, a length of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, so the output starts from 0 at
  // the edge of the zone instead of jumping to 0.2.
  float k = std::min(1.f, (len - dead) / (1 - dead));
  return v / len * k;
}

eng::Vec2 squareStick(eng::Vec2 v) {
  const float m = std::max(std::fabs(v.x), std::fabs(v.y));
  if (!(m > 0)) return eng::Vec2(0);
  // At 45 degrees (0.707, 0.707) has length 1 and m 0.707, so it scales by 1.414 to (1, 1). For
  // (0.5, 0) length and m are equal and nothing changes.
  eng::Vec2 s = v * (glm::length(v) / m);
  return {std::clamp(s.x, -1.f, 1.f), std::clamp(s.y, -1.f, 1.f)};
}

// The comparison is strict, so on a tie the earlier reading wins, and an empty list gives zero.
eng::Vec2 strongest(const std::vector<eng::Vec2>& vs) {
  eng::Vec2 best(0);
  for (const auto& v : vs)
    if (glm::length(v) > glm::length(best)) best = v;
  return best;
}

std::string keyName(SDL_Keycode sym, SDL_Scancode sc) {
  if (sym == SDLK_AC_BACK || sc == SDL_SCANCODE_AC_BACK) return "Escape";
  const char* n = SDL_GetKeyName(sym);
  // SDL returns an empty string for a key without a name; the scancode's name is tried next, and
  // handle() drops the event if that is empty too.
  if (n && *n) return n;
  n = SDL_GetScancodeName(sc);
  return n ? n : "";
}

// ---------------------------------------------------------------- DeviceInput

namespace {
float padAxis(SDL_GameController* c, SDL_GameControllerAxis a) {
  // SDL axes run from -32768 to 32767, so the lowest value divides to just under -1 and needs the
  // clamp.
  return std::clamp(float(SDL_GameControllerGetAxis(c, a)) / 32767.f, -1.f, 1.f);
}
}  // namespace

void DeviceInput::open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    eng::Log::warning(std::string("input: game controllers unavailable: ") + SDL_GetError());
}

void DeviceInput::close() {
  for (auto& [id, c] : pads_) SDL_GameControllerClose(c);
  pads_.clear();
}

void DeviceInput::handle(const SDL_Event& e, const render::UiView& view, float ppp) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (down && e.key.repeat) {
        // Auto-repeat must not produce new down edges, so repeats stop here; Backspace alone still
        // acts, to delete on while held.
        if (e.key.keysym.sym == SDLK_BACKSPACE && eng::UI::focusedInput()) eng::UI::backspace();
        break;
      }
      std::string name = keyName(e.key.keysym.sym, e.key.keysym.scancode);
      if (name.empty()) break;
      if (down && name != "F1") UIHelp::SetDevice(UIHelp::Device::Keyboard);
      // While a text field has the focus, typed letters are text, not stick moves.
      const bool typing = down && eng::UI::focusedInput() && (name.size() == 1 || name == "Space");
      // typing is false for key-up, so a key pressed before a text field got the focus is still
      // removed from the held set when it is let go.
      if (down && !typing) kbHeld_.insert(name);
      else if (!down) kbHeld_.erase(name);
      if (typing) break;
      if (name == "Escape") {
        bool padB = false;
        // Letting go of Escape on the keyboard keeps the key down while a controller's B is
        // pressed, as both feed the same key.
        for (auto& [id, c] : pads_) padB |= SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) != 0;
        eng::Input::setKey(name, down || padB);
      } else {
        eng::Input::setKey(name, down);
      }
      if (name == "Space") {
        // Directly, so a tap shorter than a frame still gives its down and up edges.
        eng::Input::setButton("Jump", down || pad_.jump() || (script_ && script_->jump()));
      }
      // "Backspace" is longer than one character, so it does not count as typing and reaches this
      // line on its first press.
      if (down && e.key.keysym.sym == SDLK_BACKSPACE && eng::UI::focusedInput()) eng::UI::backspace();
      break;
    }
    case SDL_TEXTINPUT:
      if (eng::UI::focusedInput()) eng::UI::typeText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can synthesise mouse events from touches. The finger cases below handle those touches,
      // so taking both would count one press twice.
      if ((e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID) break;
      float x = e.type == SDL_MOUSEMOTION ? float(e.motion.x) : float(e.button.x);
      float y = e.type == SDL_MOUSEMOTION ? float(e.motion.y) : float(e.button.y);
      mouse_ = view.toReference(eng::Vec2(x, y) * ppp);
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        UIHelp::SetDevice(UIHelp::Device::Mouse);
        // The mouse uses id -1, which cannot meet a finger's id because those count up from 1. A
        // press taken by the pad leaves mouseHeld_ false, so the UI sees no pointer press.
        if (sticksVisible_ && pad_.press(-1, mouse_)) mouseOnPad_ = true;
        else mouseHeld_ = true;
      } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        if (mouseOnPad_) pad_.release(-1);
        mouseOnPad_ = false;
        mouseHeld_ = false;
      } else if (e.type == SDL_MOUSEMOTION && mouseOnPad_) {
        pad_.move(-1, mouse_);
      }
      // While a finger drives the pointer, the mouse updates its own state but does not pull the
      // pointer away.
      if (!pointerFinger_) eng::Input::setPointer(mouse_, mouseHeld_);
      break;
    }
    case SDL_MOUSEWHEEL: {
      float y = float(e.wheel.y);
      // SDL reports a flipped wheel with its sign reversed; this turns it back.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      eng::Input::addScroll(y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger coordinates are fractions of the window, so they scale by the framebuffer size
      // directly and need no ppp.
      eng::Vec2 ref = view.toReference({e.tfinger.x * float(view.width), e.tfinger.y * float(view.height)});
      if (e.type == SDL_FINGERDOWN) {
        UIHelp::SetDevice(UIHelp::Device::Touch);
        int id = nextFinger_++;
        fingerIds_[e.tfinger.fingerId] = id;
        // A finger taken by the pad becomes neither a game touch nor the pointer, but stays in
        // fingerIds_ so that its later events find the pad.
        if (sticksVisible_ && pad_.press(id, ref)) break;
        fingers_.push_back({id, ref, ref, eng::Input::Touch::Began});
        if (!pointerFinger_) {
          pointerFinger_ = id;
          eng::Input::setPointer(ref, true);
        }
        break;
      }
      auto it = fingerIds_.find(e.tfinger.fingerId);
      if (it == fingerIds_.end()) break;
      int id = it->second;
      // A finger whose stick was dropped by releaseAll() is no longer captured and has no entry in
      // fingers_, so its remaining events change nothing until its id is erased on lift.
      if (pad_.captured(id)) {
        if (e.type == SDL_FINGERMOTION) pad_.move(id, ref);
        else pad_.release(id);
      } else {
        for (auto& f : fingers_)
          if (f.id == id) {
            f.pos = ref;
            f.phase = e.type == SDL_FINGERUP ? eng::Input::Touch::Ended : eng::Input::Touch::Moved;
          }
        if (pointerFinger_ == id) {
          eng::Input::setPointer(ref, e.type != SDL_FINGERUP);
          // Other fingers already down do not inherit the pointer; the next finger to go down
          // outside the pad takes it.
          if (e.type == SDL_FINGERUP) pointerFinger_ = 0;
        }
      }
      if (e.type == SDL_FINGERUP) fingerIds_.erase(it);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      UIHelp::SetDevice(UIHelp::Device::Pad);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // About half of full travel is required, so a drifting stick does not switch the shown
      // device.
      if (std::abs(int(e.caxis.value)) > 16000) UIHelp::SetDevice(UIHelp::Device::Pad);
      break;
    case SDL_CONTROLLERDEVICEADDED: {
      if (SDL_IsGameController(e.cdevice.which)) {
        SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
        if (c) {
          // The added event carries a device index but the removed event an instance id, so pads_
          // is keyed by instance id.
          SDL_JoystickID jid = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
          if (pads_.count(jid)) {
            // Opening a controller that is already open raises SDL's reference count; this close
            // gives back the extra reference and the stored pointer stays valid.
            SDL_GameControllerClose(c);
          } else {
            pads_[jid] = c;
            const char* n = SDL_GameControllerName(c);
            eng::Log::info(std::string("input: controller connected: ") + (n ? n : "unnamed"));
          }
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        eng::Log::info("input: controller disconnected");
      }
      break;
    }
    default:
      break;
  }
}

void DeviceInput::apply(bool sticksVisible, const ScriptPlayer* script) {
  script_ = script;
  // Hiding the sticks lets go of whatever held them; otherwise a captured finger would still be
  // deflecting them when they reappear.
  if (sticksVisible_ && !sticksVisible) {
    pad_.releaseAll();
    mouseOnPad_ = false;
  }
  sticksVisible_ = sticksVisible;

  auto held = [&](const char* k) { return kbHeld_.count(k) > 0; };
  auto dir = [&](const char* a, const char* b) { return (held(a) || held(b)) ? 1.f : 0.f; };
  // Either key of a pair counts once, so D with Right still gives 1, while D with A cancels to 0.
  eng::Vec2 kbMove{dir("D", "Right") - dir("A", "Left"), dir("W", "Up") - dir("S", "Down")};
  eng::Vec2 kbTrick{(held("L") ? 1.f : 0.f) - (held("J") ? 1.f : 0.f), (held("I") ? 1.f : 0.f) - (held("K") ? 1.f : 0.f)};

  std::vector<eng::Vec2> moves{kbMove}, tricks{kbTrick};
  bool padA = false, padB = false;
  for (auto& [id, c] : pads_) {
    // SDL's stick y grows downwards, hence the minus sign.
    moves.push_back(squareStick(deadZone({padAxis(c, SDL_CONTROLLER_AXIS_LEFTX), -padAxis(c, SDL_CONTROLLER_AXIS_LEFTY)}, 0.2f)));
    tricks.push_back(
        squareStick(deadZone({padAxis(c, SDL_CONTROLLER_AXIS_RIGHTX), -padAxis(c, SDL_CONTROLLER_AXIS_RIGHTY)}, 0.2f)));
    auto b = [&](SDL_GameControllerButton x) { return SDL_GameControllerGetButton(c, x) != 0; };
    moves.push_back({(b(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.f : 0.f) - (b(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.f : 0.f),
                     (b(SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1.f : 0.f) - (b(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1.f : 0.f)});
    padA |= b(SDL_CONTROLLER_BUTTON_A);
    padB |= b(SDL_CONTROLLER_BUTTON_B);
  }
  if (sticksVisible) {
    moves.push_back(pad_.moveAxis());
    tricks.push_back(pad_.trickAxis());
  }
  if (script) {
    moves.push_back(script->move());
    tricks.push_back(script->trick());
  }
  lastMove_ = strongest(moves);
  lastTrick_ = strongest(tricks);
  eng::Input::setAxis("Horizontal", lastMove_.x);
  eng::Input::setAxis("Vertical", lastMove_.y);
  eng::Input::setAxis("HorizontalOllie", lastTrick_.x);
  eng::Input::setAxis("VerticalOllie", lastTrick_.y);

  const bool jump = held("Space") || padA || (sticksVisible && pad_.jump()) || (script && script->jump());
  // Written only on a difference, because handle() may already have set the button for Space
  // during this frame's events.
  if (jump != eng::Input::button("Jump")) eng::Input::setButton("Jump", jump);
  const bool esc = held("Escape") || padB || (script && script->keyHeld("Escape"));
  if (esc != eng::Input::key("Escape")) eng::Input::setKey("Escape", esc);

  // Touches not taken by the sticks; an ended touch is reported for one frame.
  std::vector<eng::Input::Touch> ts;
  for (auto& f : fingers_) {
    eng::Input::Touch t;
    t.id = f.id;
    t.position = f.pos;
    // The movement since the previous apply(), which may sum several motion events.
    t.deltaPosition = f.pos - f.last;
    t.phase = f.phase;
    ts.push_back(t);
    f.last = f.pos;
  }
  eng::Input::setTouches(ts);
  // Ended touches must go before the loop below, which would overwrite their phase and leave them
  // in the list for good.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                [](const Finger& f) { return f.phase == eng::Input::Touch::Ended; }),
                 fingers_.end());
  for (auto& f : fingers_) f.phase = eng::Input::Touch::Stationary;
}

render::SticksLook DeviceInput::look(bool visible) const {
  render::SticksLook s;
  s.visible = visible;
  const auto& L = pad_.layout;
  // The knobs show what the game reads, whichever device (or a replay) moves them.
  const eng::Vec2 move{eng::Input::axis("Horizontal"), eng::Input::axis("Vertical")};
  const eng::Vec2 trick{eng::Input::axis("HorizontalOllie"), eng::Input::axis("VerticalOllie")};
  s.move = {L.moveCenter, L.moveRadius, eng::Vec2(move.x, -move.y) * L.moveRadius, pad_.moveActive()};
  s.trick = {L.trickCenter, L.trickRadius, eng::Vec2(trick.x, -trick.y) * L.trickRadius, pad_.trickActive()};
  // Squared readings reach (1, 1), which is 1.41 radii from the centre, so the knob is pulled back
  // onto the rim.
  if (glm::length(s.move.knob) > L.moveRadius) s.move.knob = glm::normalize(s.move.knob) * L.moveRadius;
  if (glm::length(s.trick.knob) > L.trickRadius) s.trick.knob = glm::normalize(s.trick.knob) * L.trickRadius;
  s.jumpCenter = L.jumpCenter;
  s.jumpRadius = L.jumpRadius;
  s.jumpHeld = eng::Input::button("Jump");
  return s;
}

}  // namespace app
#endif  // JIB_HAVE_RENDER
