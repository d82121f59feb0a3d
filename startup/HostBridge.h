// The bridge to the host application: the game calls host methods by name, without
// arguments, and never waits for them; the host reports completions by sending a
// message (a method name) to a named scene object.
//
// Without a host every call is skipped. A host that lacks a method ignores the call.
// Nothing the host does can interrupt the calling game step: failures are swallowed.
#pragma once

#include <memory>
#include <string>

namespace Host {

// What a host application implements.
class HostApp {
 public:
  virtual ~HostApp() = default;
  // Whether the host has a method of this name.
  virtual bool has(const std::string& method) const = 0;
  // Runs the method; may throw (the bridge catches everything).
  virtual void invoke(const std::string& method) = 0;
};

// Scene components that accept host messages implement this.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  // Returns false when this receiver has no method of that name.
  virtual bool onHostMessage(const std::string& method) = 0;
};

// The host's methods the game calls.
inline constexpr const char* kShowStartVideo = "ShowStartVideo";
inline constexpr const char* kShowStart = "ShowStart";
inline constexpr const char* kCleanPackageData = "CleanPackageData";
inline constexpr const char* kShowMi = "ShowMi";
inline constexpr const char* kShowAD = "ShowAD";
inline constexpr const char* kShowYS = "ShowYS";
inline constexpr const char* kCashVideo = "CashVideo";
inline constexpr const char* kShowControl = "ShowControl";

// The scene object that takes the host's callbacks (the dialog controller sits on it).
inline constexpr const char* kReceiverObject = "HostReceiver";

void setHost(std::shared_ptr<HostApp> host);
HostApp* host();

// Calls a host method by name; any failure (no host, no such method, an exception in
// the host) is ignored. Returns true when the host ran the method.
bool Call(const std::string& method);

// Delivers a host message to the components of the named active scene object that
// accept messages. Unknown objects or methods are ignored; returns true when handled.
bool SendMessage(const std::string& objectName, const std::string& method);

}  // namespace Host
