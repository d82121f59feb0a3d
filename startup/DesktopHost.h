// The desktop stand-in for the phone host application.
//
// It logs every call ("HOST: <method>"), shows nothing for the adverts and start
// screens, presents a short in-game break for "CashVideo" (skippable after a moment) and
// then calls back `CashVideo_CallBack` on the host receiver object (no money is ever
// involved on the desktop), and for "CleanPackageData" asks
// for confirmation, then deletes the game's own files in the data folder and quits (the phone host
// ends the app the same way after wiping its data).
//
// Widgets (under the UI root, while shown):
//   "HostOffer" panel, "HostOfferText", "HostOfferClose" (the skip button, shown after
//   skipAfterSeconds);
//   "HostConfirm" panel, "HostConfirmText", "HostConfirmYes", "HostConfirmNo".
#pragma once

#include <string>
#include <vector>

#include "startup/HostBridge.h"

namespace eng {
class Widget;
}

class DesktopHost : public Host::HostApp {
 public:
  // Seconds the break stays before it completes by itself, and before it can be skipped.
  float offerSeconds = 5.0f;
  float skipAfterSeconds = 2.0f;

  ~DesktopHost() override;

  bool has(const std::string& method) const override;
  void invoke(const std::string& method) override;

  // Every call made, in order (diagnostics and tests).
  std::vector<std::string> calls;

  // Ends a showing offer now (the overlay's close button does the same).
  void finishOffer();
  // Answers the data-removal confirmation.
  void confirmClean(bool yes);
  bool offerShowing() const { return offer_ != nullptr; }
  bool confirmShowing() const { return confirm_ != nullptr; }

  // Empties the store and deletes the files the game wrote in the data folder (park
  // files, their temporary and damaged copies, screenshots, captures), by exact name or
  // pattern; anything else there is left alone. Returns the number of files removed.
  static int deleteDataFiles();
  // Whether a file name in the data folder is one the game writes.
  static bool IsGameFile(const std::string& name);

 private:
  void showOffer();
  eng::Widget* skip_ = nullptr;
  void showConfirm();
  eng::Widget* offer_ = nullptr;
  eng::Widget* confirm_ = nullptr;
};

namespace Host {
// Installs a DesktopHost unless a host is already set; returns the installed one
// (nullptr when another host was there).
DesktopHost* installDesktopHost();
}  // namespace Host
