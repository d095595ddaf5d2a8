#pragma once
// The bridge's HTTPS server: a thread that checks every 500 ms whether the
// bridge may serve (awake, switched on, a bundle that has not ended) and
// then runs one serving run on a single-threaded runtime of its own until
// its stop signal is raised through `server_stop`; then it decides again,
// so a new certificate or a switch-off takes effect through a new run.
//
// A run binds its own socket (SO_REUSEADDR; 0.0.0.0:17770, 17772 for a
// "mix" identity, or the test bind address), sets `server_port` while it
// listens and a new `run_id`, and serves `/v1/health`, `/v1/revocations`
// and `/v1/ws`. Its failure text goes to `server_error`; a run that ends
// normally leaves that text as it was.

#include <cstdint>
#include <memory>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/websocket_admission.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// The port a run listens on without a test bind address.
[[nodiscard]] std::uint16_t service_port(std::string_view service);

// The thread body: ends when the bridge is gone, closed, or its state lock
// is poisoned. Admitted browser connections run `session`.
void run_https_thread(std::weak_ptr<BridgeShared> bridge, BrowserSession session);

// One serving run, to its end.
[[nodiscard]] core::Result<void> serve_https(const std::shared_ptr<BridgeShared>& bridge,
                                             const BrowserSession& session);

}  // namespace browser_bridge::server
