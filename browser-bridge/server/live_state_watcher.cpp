/*
 * Polls the app's live state and raises a shared version number when the answer differs from the
 * last one.
 */
#include "browser-bridge/server/live_state_watcher.hpp"
#include "browser-bridge/server/bridge_threads.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace browser_bridge::server {

void watch_live_state(std::weak_ptr<BridgeShared> bridge) {
  std::optional<std::string> kept;
  for (;;) {
    rest_between_passes(bridge, std::chrono::milliseconds(200));
    const auto shared = bridge.lock();
    if (shared == nullptr || shared->closed) return;
    // `kept` survives these skipped passes, so a change made meanwhile is counted once on the next
    // look.
    if (shared->sleeping || shared->connections == 0) continue;
    auto answer = shared->hooks->live_state();
    shared->live_state_present = answer.has_value();
    if (answer != kept) shared->version.fetch_add(1);
    kept = std::move(answer);
  }
}

}  // namespace browser_bridge::server
