#pragma once
// The app's start of the browser bridge: loads the browser assistant's
// store (a store that cannot be loaded only leaves the assistant off),
// builds the hooks object over weak references to the services, decides
// the test bind address, starts the bridge with its browser sessions (their
// app work on a task pool of their own) and attaches the app's context to
// it. Never fails set-up: a bridge that cannot start leaves its text in
// `BridgeState`.

#include <memory>
#include <optional>
#include <string_view>

#include "app/services/bridge_link.hpp"
#include "app/services/bridge_state.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "peer/start/test_switches.hpp"

namespace app {

// "a.b.c.d:port" or "[v6]:port", numeric only, nothing around it.
[[nodiscard]] std::optional<browser_bridge::server::SocketAddress> parse_socket_address(std::string_view text);

// DIVADI_BROWSER_TEST_BIND, read only when DIVADI_SHOW_HEADLESS is exactly
// "1"; none when it is missing or no socket address.
[[nodiscard]] std::optional<browser_bridge::server::SocketAddress> browser_test_bind(
    const peer::Environment& environment);

// `app` is the context the bridge's sessions reach the app through; the
// bridge holds it weakly.
[[nodiscard]] BridgeState start_browser_bridge(BridgeServices services, const peer::Environment& environment,
                                               const std::shared_ptr<void>& app);

}  // namespace app
