#pragma once
// The app's context as the bridge holds it: weakly, set once right after
// start, so that the bridge never keeps the app alive. Browser sessions
// upgrade it for the length of one request; when the app is gone they
// cannot reach it. The bridge never looks inside.

#include <memory>

#include "browser-bridge/server/bridge_shared.hpp"

namespace browser_bridge::server {

// Replaces the link held before; a poisoned app lock stores nothing.
void attach_app(BridgeShared& bridge, const std::shared_ptr<void>& app);

// The app while it lives; null when it is gone, never attached, or the app
// lock is poisoned.
[[nodiscard]] std::shared_ptr<void> attached_app(BridgeShared& bridge);

}  // namespace browser_bridge::server
