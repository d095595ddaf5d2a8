#pragma once
// `/local/ws`: the live session of a signed-in browser on this computer.
// The upgrade is checked as RFC 6455 asks, then the guard (the page's own
// Origin required), the 16 live connections, and the session cookie; an
// admitted browser's session gets its session key with its claims, so a
// logout or a replacing ticket ends it at its next tick.

#include <cstdint>

#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/session_engine.hpp"
#include "core/result.hpp"
#include "platform/http/request_reader.hpp"

namespace browser_bridge::local_http {

// The session to run once upgraded, or the answer instead of the upgrade.
[[nodiscard]] core::Expected<server::LocalContext, Response> admit_local_socket(
    server::BridgeShared& bridge, const platform::http::RequestReader::Request& request, std::uint64_t now);

}  // namespace browser_bridge::local_http
