#pragma once
// The band bridge responder: this device's side of a band device's tunnel
// when it lends its internet (the bridge role; always off on this platform,
// where no bridge listener is bound). It checks the band key (the channel's
// pre-shared key), reads one `Open` strictly, admits the tunnel (at most
// four), connects over the uplink, answers {"ready":true} and carries the
// bytes, metering them for the asking device. A refusal is never sent: the
// connection just closes. The `Open` (open_message.hpp) must ask for
// version 1, the web service host on port 443 and a UUID device.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "network/gateway/open_message.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway {

inline constexpr std::string_view ready_answer = "{\"ready\":true}";
static_assert(ready_answer.size() == 14);

// Serves one accepted bridge connection on the calling thread; the reason
// when it ended early (for tests: it is never sent).
[[nodiscard]] core::Result<void> serve_bridge(GatewayState& state, Socket socket);
// The same as the service loop runs it: closes the socket and takes one off
// `live_connections`.
void serve_bridge_connection(std::shared_ptr<GatewayState> state, Socket socket);

}  // namespace network::gateway
