#pragma once
// The gateway status: one JSON object saying whether online work can go
// out, whether it goes through a band bridge, and what the bridge role
// carried today. Members (ascending): "abnormal_usage", "active",
// "availability_revision", "available", "band_paired", "bytes_today",
// "enabled", "mobile_route_recent", "mobile_tunnel_active",
// "requests_today", "standby", "transferring", "via_bridge".
//
// The snapshot holds the meter lock throughout and takes the settings,
// bridges and route locks inside it, one at a time; it reads peer.json
// twice, so it is for status requests, not per-byte paths.

#include "core/json/value.hpp"
#include "network/gateway/proxy_head.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway {

// Route memory counts as recent for this long (exactly 30 s still does).
inline constexpr std::chrono::seconds route_lifetime{30};

inline constexpr std::string_view probe_error = "Open Zezododa om de internetbrug te vinden";

// The status object; also drops a stored route that fails the check.
[[nodiscard]] core::json::Value status_snapshot(GatewayState& state);

// Whether a request may need the bridge road now (false without a gateway).
[[nodiscard]] bool on_request();

// The status as any process sees it: this process's gateway with
// "on_request", else the answer of the setlist app's proxy; {"available":
// false, "on_request": false} without its client config, and with "error"
// and "on_request" true when the proxy cannot be asked.
[[nodiscard]] core::json::Value probe_status();

// The status request of the probes: "GET /divadi-status" with the proxy
// credentials.
[[nodiscard]] std::string status_request(std::string_view password);

// What the show API answers at gateway/status: the snapshot of this
// process's gateway, or {"enabled": false} without one.
[[nodiscard]] core::json::Value gateway_status();

}  // namespace network::gateway
