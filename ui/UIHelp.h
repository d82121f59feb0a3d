// The help overlay: the riding controls of the device the player uses, opened by F1 or
// the "?" button of the riding HUD, with tabs to look at the other devices.
//
// Widgets (built when first opened, as the UI root's last child):
//   "CanvasHelp"       the overlay (a dim backdrop over the whole screen)
//   "txHelpTitle"      "CONTROLS - <DEVICE>"
//   "btnHelpKeyboard", "btnHelpMouse", "btnHelpTouch", "btnHelpPad"   device tabs
//   "txHelpKey0".. / "txHelpDo0"..   one row each: the control and what it does
//   "txHelpNote"       a line about tricks under the rows
//   "btnHelpClose"     closes it (so do F1 and "?" again)
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"

namespace eng { class Widget; }

class UIHelp : public eng::Behaviour {
 public:
  enum class Device { Keyboard, Mouse, Touch, Pad };
  struct Row {
    std::string control, action;
  };

  // The device the player used last; the shell reports it as input arrives (headless
  // runs and tests stay on the keyboard).
  static void SetDevice(Device d);
  static Device CurrentDevice();
  static const char* DeviceName(Device d);  // "KEYBOARD", "MOUSE", "TOUCH", "PAD"
  // What the overlay lists for a device.
  static std::vector<Row> ControlsFor(Device d);
  static std::string TrickNote(Device d);

  // Opens (showing the current device) or closes the overlay.
  void Toggle();
  void Show(bool on);
  bool IsOpen() const;
  Device Shown() const { return shown_; }
  void ShowDevice(Device d);

  void update() override;
  void onDestroy() override;

 private:
  static constexpr int kRows = 10;
  void build();
  bool built() const;
  eng::Widget* root_ = nullptr;
  eng::Widget* title_ = nullptr;
  eng::Widget* note_ = nullptr;
  eng::Widget* tabs_[4] = {nullptr, nullptr, nullptr, nullptr};
  eng::Widget* keys_[kRows] = {};
  eng::Widget* dos_[kRows] = {};
  Device shown_ = Device::Keyboard;
};
