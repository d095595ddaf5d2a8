#pragma once
// The session routes of the local API: `/local/session` turns a local
// access ticket into a session cookie, `/local/status` names the bridge
// (and the request's session, when it has one), `/local/logout` ends the
// session and marks its ticket used. Their store rules are the session
// store's (sessions.hpp); these answer for them.

#include <cstdint>

#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/records.hpp"

namespace browser_bridge::local_http {

[[nodiscard]] Response session_opening(server::BridgeShared& bridge, const Headers& headers,
                                       const server::LocalAccess& ticket, std::uint64_t now);

[[nodiscard]] Response status(server::BridgeShared& bridge, const Headers& headers, std::uint64_t now);

[[nodiscard]] Response logout(server::BridgeShared& bridge, const Headers& headers, std::uint64_t now);

}  // namespace browser_bridge::local_http
