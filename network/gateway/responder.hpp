#pragma once
// The band bridge responder: this device's side of a band device's tunnel
// when it lends its internet (the bridge role; always off on this platform,
// where no bridge listener is bound). It checks the band key (the channel's
// pre-shared key), reads one `Open` strictly, admits the tunnel (at most
// four), connects over the uplink, answers {"ready":true} and carries the
// bytes, metering them for the asking device. A refusal is never sent: the
// connection just closes.
//
// `Open`: exactly "version" (0 to 255), "target" (text), "device" (text),
// "mirl" (bool), each once (or the array of the four); it must ask for
// version 1, the web service host on port 443 and a UUID device.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway {

inline constexpr std::string_view ready_answer = "{\"ready\":true}";
static_assert(ready_answer.size() == 14);

struct Open {
  std::uint8_t version = 1;
  std::string target;
  std::string device;
  bool mirl = false;
};
[[nodiscard]] std::optional<Open> parse_open(std::string_view text);
// Compact, in the declared order; the device id hyphenated lower case.
[[nodiscard]] std::string open_text(const Open& open);

// Serves one accepted bridge connection on the calling thread; the reason
// when it ended early (for tests: it is never sent).
[[nodiscard]] core::Result<void> serve_bridge(GatewayState& state, Socket socket);
// The same as the service loop runs it: closes the socket and takes one off
// `live_connections`.
void serve_bridge_connection(std::shared_ptr<GatewayState> state, Socket socket);

}  // namespace network::gateway
