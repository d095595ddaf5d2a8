#pragma once
// Whether an open browser connection may go on: the session runs this before
// it handles each message and at its other wake-ups.
//
// Holds the state lock for its whole run; for a session of a browser on
// this computer it takes the session store's lock inside it.

#include <cstdint>
#include <optional>
#include <string>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// Nothing, or "Webkoppeling is gestopt of ingetrokken" ("Herstart de lokale
// brug" for a poisoned lock). `session_key` is given for a local session,
// whose claims came from its ticket.
[[nodiscard]] core::Result<void> check_web_connection(BridgeShared& bridge, const Claims& claims,
                                                      const std::optional<std::string>& session_key, std::uint64_t now);

// The local web session `session_key` still holds a ticket of the claims'
// `id` and `issuer`.
[[nodiscard]] bool local_session_matches(BridgeShared& bridge, const std::string& session_key, const Claims& claims);

}  // namespace browser_bridge::server
