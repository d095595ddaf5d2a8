/*
 * Stores the app's weak link and upgrades it on request, both under the app lock and only when
 * that is not poisoned.
 */
#include "browser-bridge/server/app_link.hpp"

namespace browser_bridge::server {

void attach_app(BridgeShared& bridge, const std::shared_ptr<void>& app) {
  auto held = bridge.app.lock();
  if (!held.poisoned()) *held = app;
}

std::shared_ptr<void> attached_app(BridgeShared& bridge) {
  auto held = bridge.app.lock();
  return held.poisoned() ? nullptr : held->lock();
}

}  // namespace browser_bridge::server
