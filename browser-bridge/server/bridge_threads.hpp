#pragma once
// The bridge's threads: plain detached threads without names, each holding
// only a weak reference to the shared record and upgrading it for one pass
// of its loop, so that releasing the guard is all it takes to end them.

#include <chrono>
#include <functional>
#include <memory>

#include "browser-bridge/server/bridge_shared.hpp"

namespace browser_bridge::server {

using BridgeThreadBody = std::function<void(std::weak_ptr<BridgeShared>)>;

// Starts `body` on a thread of its own. A thread the system cannot give
// ends the program: a bridge without one of its threads would look alive
// and serve nothing.
void start_bridge_thread(std::weak_ptr<BridgeShared> bridge, BridgeThreadBody body);

// The bridge threads of this process that have not ended; for tests, which
// wait on it to see that a released bridge leaves nothing running.
[[nodiscard]] int live_bridge_threads();

// Waits up to `limit` for every bridge thread to end; whether they did. A
// process that ends while one of them is still inside OpenSSL crashes in
// OpenSSL's exit clean-up, so whoever releases a bridge before the end of
// the process waits here first.
bool wait_for_bridge_threads(std::chrono::milliseconds limit);

}  // namespace browser_bridge::server
