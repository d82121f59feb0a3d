/*
 * Builds the help overlay on demand and fills it with the texts of one device. Show(true) runs
 * build, which keeps or remakes the widgets, then ShowDevice writes the texts, and last the
 * overlay turns visible. The device set by SetDevice is shared by the whole program, while shown_
 * is the tab this object displays. The widgets are owned by the UI tree, so the raw pointers here
 * are used after built() or build() has confirmed them.
 */
#include "ui/UIHelp.h"

#include "engine/input.h"
#include "engine/ui.h"
#include "ui/Style.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Widget;
using eng::WidgetKind;

namespace {
// Changing this does not switch the tab of an overlay that is already open; Show reads it on the
// next opening.
UIHelp::Device gDevice = UIHelp::Device::Keyboard;
// Runs parallel to kTabNames and tabs_: index i means the same device in all three, so a
// reordering has to touch both tables.
const UIHelp::Device kDevices[4] = {UIHelp::Device::Keyboard, UIHelp::Device::Mouse, UIHelp::Device::Touch,
                                    UIHelp::Device::Pad};
const char* kTabNames[4] = {"btnHelpKeyboard", "btnHelpMouse", "btnHelpTouch", "btnHelpPad"};
}  // namespace

void UIHelp::SetDevice(Device d) { gDevice = d; }
UIHelp::Device UIHelp::CurrentDevice() { return gDevice; }

const char* UIHelp::DeviceName(Device d) {
  switch (d) {
    case Device::Keyboard: return "KEYBOARD";
    case Device::Mouse: return "MOUSE";
    case Device::Touch: return "TOUCH";
    case Device::Pad: return "PAD";
  }
  // Reached just for a value outside the enum, so callers get an empty string and not null.
  return "";
}

// ShowDevice writes kRows (10) lines. The keyboard list fills all of them, so a longer list needs
// a larger kRows and room in the box; shorter lists leave blank lines.
std::vector<UIHelp::Row> UIHelp::ControlsFor(Device d) {
  switch (d) {
    case Device::Keyboard:
      return {{"W / Up", "push"},
              {"A D / Left Right", "carve; in the air, steer"},
              {"S / Down", "brake"},
              {"Space (hold)", "crouch; release: jump with the next trick (HUD: >> NAME)"},
              {"I J K L + Space", "trick stick, spins and flips: hold with Space, then release Space"},
              {"F / G / C / V", "release: jump, spin right, back flip, back flip + spin right"},
              {"Z (hold)", "lie on the board"},
              {"Escape", "back / menu"},
              {"F1", "this help"},
              {"F11 / F12", "full screen / screenshot"}};
    case Device::Mouse:
      return {{"left stick (drag)", "up: push, sideways: carve, down: brake"},
              {"JUMP (hold)", "crouch; release: jump with the next trick (HUD: >> NAME)"},
              {"right stick (drag)", "trick stick, while JUMP is held: spins and flips"},
              {"RETURN", "back to the park at a random spot"},
              {"RUN / LIE / BOARD", "step off and run, lie on the board, get back on"},
              {"MENU", "the main menu"},
              {"?", "this help"},
              {"keyboard", "works alongside: Space, W A S D, I J K L"}};
    case Device::Touch:
      return {{"left thumb", "stick: up push, sideways carve, down brake"},
              {"right thumb on JUMP", "hold to crouch, lift to jump with the next trick"},
              {"other finger", "right stick while JUMP is held: spins and flips"},
              {"RETURN", "back to the park at a random spot"},
              {"RUN / LIE / BOARD", "step off and run, lie on the board, get back on"},
              {"MENU", "the main menu"},
              {"?", "this help"}};
    case Device::Pad:
      return {{"left stick / D-pad", "up: push, sideways: carve, down: brake"},
              {"A (hold)", "crouch; release: jump with the next trick (HUD: >> NAME)"},
              {"right stick + A", "trick stick while A is held: spins and flips"},
              {"B", "back / menu"},
              {"screen buttons", "RETURN, RUN, LIE, MENU with the mouse or a finger"}};
  }
  return {};
}

std::string UIHelp::TrickNote(Device d) {
  const char* stick = d == Device::Keyboard ? "I+J or I+L" : "the stick up and to one side";
  return std::string("Flips: on flat ground only a front diagonal (") + stick +
         ") comes round in one jump; straight flips need the air of a ramp. "
         "Releasing jump again in the air adds to the spin.";
}

void UIHelp::onDestroy() {
  if (root_ && eng::UI::root().find("CanvasHelp") == root_) eng::UI::root().remove(root_);
  root_ = nullptr;
}

// Looks the overlay up by name and compares addresses without dereferencing root_, so a pointer
// left over after the root dropped its children counts as not built.
bool UIHelp::built() const { return root_ && eng::UI::root().find("CanvasHelp") == root_; }

void UIHelp::build() {
  // Made when first opened, and made again when other screens were added since: the
  // overlay is the last child of the root, drawn over every screen and hit first.
  Widget& top = eng::UI::root();
  // Position in the child list decides the drawing order, so an overlay that is no longer last is
  // removed and remade, which replaces every widget pointer below.
  if (built() && !top.children().empty() && top.children().back().get() == root_) return;
  if (built()) top.remove(root_);
  root_ = top.add(WidgetKind::Panel, "CanvasHelp");
  root_->anchor = Anchor::Stretch;
  root_->size = {0, 0};
  root_->color = {0, 0, 0, 0.55f};  // dims the park and takes the pointer
  root_->modal = true;               // the only panel shown while it is open

  Widget* box = root_->add(WidgetKind::Image, "goHelpBox");
  box->anchor = Anchor::Center;
  box->size = {1500, 900};
  box->shape = eng::WidgetShape::Rounded;
  box->color = Style::kPanel;

  title_ = WidgetKit::addLabel(box, "txHelpTitle", Anchor::Top, {0, 60}, {1400, 80}, 56);
  for (int i = 0; i < 4; ++i) {
    // Centres fall at -465, -155, 155 and 465: a step of 310 with 290 wide tabs leaves gaps of 20,
    // even about the middle.
    tabs_[i] = WidgetKit::addButton(box, kTabNames[i], DeviceName(kDevices[i]), Anchor::Top,
                                    {-465.f + 310.f * i, 160}, {290, 70}, 30);
    // Copied for the callback, which runs long after the loop variable is gone.
    const Device d = kDevices[i];
    tabs_[i]->onClick = [this, d] { ShowDevice(d); };
  }
  for (int i = 0; i < kRows; ++i) {
    // Rows run from -215 to 217 around the box centre, and the step equals the label height, so
    // they touch without overlapping.
    const float y = -215 + 48.f * i;
    keys_[i] = WidgetKit::addLabel(box, "txHelpKey" + std::to_string(i), Anchor::Center, {-690, y}, {420, 48}, 30);
    // With the pivot on the left edge, x is where the text starts: controls span -690 to -270 and
    // actions begin at -250.
    keys_[i]->pivot = {0, 0.5f};
    keys_[i]->align = eng::TextAlign::Left;
    keys_[i]->textColor = {1, 0.8f, 0.45f, 1};
    dos_[i] = WidgetKit::addLabel(box, "txHelpDo" + std::to_string(i), Anchor::Center, {-250, y}, {960, 48}, 30);
    dos_[i]->pivot = {0, 0.5f};
    dos_[i]->align = eng::TextAlign::Left;
  }
  note_ = WidgetKit::addLabel(box, "txHelpNote", Anchor::Bottom, {0, -150}, {1400, 60}, 26);
  note_->textColor = {0.8f, 0.85f, 0.95f, 1};
  Widget* close = WidgetKit::addButton(box, "btnHelpClose", "CLOSE", Anchor::Bottom, {0, -70}, {260, 80}, 34);
  close->color = Style::kAccent;
  close->onClick = [this] { Show(false); };
  // A fresh overlay stays hidden and without row texts until Show or ShowDevice fills it.
  root_->visible = false;
}

bool UIHelp::IsOpen() const { return built() && root_->visible; }

// Closing never builds anything. Opening puts the tab back on the current device, whatever tab was
// viewed before.
void UIHelp::Show(bool on) {
  if (!on) {
    if (built()) root_->visible = false;
    return;
  }
  build();
  ShowDevice(CurrentDevice());
  // Comes after build, which leaves a remade overlay hidden, and after the texts are written.
  root_->visible = true;
}

void UIHelp::Toggle() { Show(!IsOpen()); }

// Can be called while the overlay is closed: it prepares the texts but leaves visibility as it is.
void UIHelp::ShowDevice(Device d) {
  if (!built()) build();
  shown_ = d;
  title_->text = std::string("CONTROLS - ") + DeviceName(d);
  for (int i = 0; i < 4; ++i) tabs_[i]->color = kDevices[i] == d ? Style::kAccent : Style::kButton;
  const std::vector<Row> rows = ControlsFor(d);
  for (int i = 0; i < kRows; ++i) {
    const bool used = i < static_cast<int>(rows.size());
    // Unused rows are blanked because the labels are shared by all tabs: going from the keyboard
    // (10 rows) to the pad (5) would otherwise leave old text in rows 5 to 9.
    keys_[i]->text = used ? rows[size_t(i)].control : "";
    dos_[i]->text = used ? rows[size_t(i)].action : "";
  }
  note_->text = TrickNote(d);
}

void UIHelp::update() {
  if (eng::Input::keyDown("F1")) Toggle();
}
