/*
 * Holds one shared host object and passes named calls both ways: Call runs a method on the host,
 * and SendMessage hands a message to components of a scene object. Both return false when nobody
 * takes the call.
 */
#include "startup/HostBridge.h"

#include <exception>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/world.h"

namespace Host {
namespace {
// Built on first use, so the pointer is ready whenever setHost first runs.
std::shared_ptr<HostApp>& slot() {
  static std::shared_ptr<HostApp> h;
  return h;
}
}  // namespace

void setHost(std::shared_ptr<HostApp> host) { slot() = std::move(host); }
HostApp* host() { return slot().get(); }

bool Call(const std::string& method) {
  // Hold a reference so a host that replaces itself during the call stays alive.
  std::shared_ptr<HostApp> h = slot();
  if (!h) return false;
  try {
    if (!h->has(method)) return false;
    h->invoke(method);
    return true;
  } catch (const std::exception& e) {
    eng::Log::debug(std::string("HOST CALL FAILED: ") + method + " " + e.what());
  } catch (...) {
    eng::Log::debug(std::string("HOST CALL FAILED: ") + method);
  }
  return false;
}

bool SendMessage(const std::string& objectName, const std::string& method) {
  if (!eng::World::exists()) return false;
  eng::GameObject* go = eng::GameObject::find(objectName);
  if (!go) return false;
  bool handled = false;
  for (auto* r : go->getComponents<MessageReceiver>()) {
    auto* c = dynamic_cast<eng::Component*>(r);
    // A receiver that is not an eng::Component casts to null and is not skipped.
    if (c && !c->enabled()) continue;
    if (r->onHostMessage(method)) handled = true;
  }
  return handled;
}

}  // namespace Host
