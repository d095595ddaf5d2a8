#pragma once
// The thread that tells browser sessions when the app's live state changed:
// every 200 ms, while a browser is connected and the app is awake, it asks
// the hooks for their live state and counts each change in `version`
// (a text after none, none after a text, or other bytes). The first text
// after start counts as a change. An idle bridge never calls into the app.

#include <memory>

#include "browser-bridge/server/bridge_shared.hpp"

namespace browser_bridge::server {

void watch_live_state(std::weak_ptr<BridgeShared> bridge);

}  // namespace browser_bridge::server
