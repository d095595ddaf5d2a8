#pragma once
// The local API's thread: every 500 ms it decides whether the local web
// bridge may serve (web interface present, switched on, awake, not closed,
// a bundle that has not ended, the session store loaded), and then runs one
// serving run on a single-threaded runtime of its own until its stop
// signal is raised, through `local_stop` or by the run's own 200 ms
// availability watch. Dropping the runtime ends every connection of the run.
//
// A run binds 0.0.0.0:17775 (17774 for another service than "setlist") or,
// with a test bind address, 127.0.0.1 on a port the system chooses; it
// shows the port in `local_port` while it listens and clears `local_error`.
// Plain HTTP on every IPv4 interface: pages on the LAN reach it there, and
// its request guard decides which Host names it serves.

#include <cstdint>
#include <memory>
#include <string_view>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/websocket_admission.hpp"
#include "core/result.hpp"

namespace browser_bridge::local_http {

[[nodiscard]] std::uint16_t local_api_port(std::string_view service);

// The thread body; ends when the bridge is gone or closed. Admitted
// `/local/ws` connections run `session`.
void local_api_thread(std::weak_ptr<server::BridgeShared> bridge, server::BrowserSession session);

// One serving run, to its end.
[[nodiscard]] core::Result<void> serve_local_api(const std::shared_ptr<server::BridgeShared>& bridge,
                                                 const server::BrowserSession& session);

}  // namespace browser_bridge::local_http
