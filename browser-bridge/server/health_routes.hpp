#pragma once
// The two read-only routes every bridge answers without a grant: which
// bridge this is and whether it is switched on (`/v1/health`), and every
// revocation it knows, for the other bridges of the band to pull
// (`/v1/revocations`). Both read the live configuration under the state
// lock; a poisoned lock gives `ready` false and an empty list, never an
// error status.

#include <string_view>

#include "browser-bridge/server/bridge_shared.hpp"
#include "core/json/value.hpp"

namespace browser_bridge::server {

inline constexpr std::string_view browser_protocol = "divadi-browser-1";

// {id, protocol, ready, service}.
[[nodiscard]] core::json::Value health(BridgeShared& bridge);

// {revoked: [{at, certificate, id, intermediate, issuer, signature}...]} in
// stored order.
[[nodiscard]] core::json::Value revocations(BridgeShared& bridge);

}  // namespace browser_bridge::server
