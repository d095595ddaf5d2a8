#pragma once
// The local API's gate: whether a request may be served at all (the local
// web bridge on, the Host naming this bridge at its local port, the Origin
// the page's own), the security headers of every answer, and the session of
// a signed-in request without its ticket. Runs on the local API's thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "core/result.hpp"

namespace browser_bridge::local_http {

// Only tabs and visible ASCII (32 to 126).
[[nodiscard]] bool visible_header_text(std::string_view text);

// The local web bridge serves: web interface present, enabled, awake, not
// closed, and a bundle that has not ended by `now`. Called under the state lock.
[[nodiscard]] bool local_bridge_on(const server::BridgeShared& bridge, const server::Config& config, std::uint64_t now);

// Nothing, or the message to answer instead of serving the request. Holds
// the state lock for its whole run, the interface listing included.
[[nodiscard]] core::Result<void> guard_request(server::BridgeShared& bridge, const Headers& headers,
                                               bool origin_required, std::uint64_t now);

// Sets cache-control, x-content-type-options, referrer-policy and
// x-frame-options, replacing earlier values.
void add_security_headers(Headers& response);

struct SessionClaims {
  std::string key;
  server::LocalClaims claims;
};

[[nodiscard]] core::Result<SessionClaims> session_claims(server::BridgeShared& bridge, const Headers& headers,
                                                         std::uint64_t now);

}  // namespace browser_bridge::local_http
