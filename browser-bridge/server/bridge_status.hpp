#pragma once
// The running bridge's operations for the app's own interface, one entry
// for every "bridge/" path: "bridge/status", "bridge/enable" {enabled},
// "bridge/revoke" {id}, "bridge/pair" {member, writable},
// "bridge/certificate-request" and "bridge/install-certificate" (a
// bundle). Paths compare byte for byte; any other answers "Onbekende
// webbrugfunctie".
//
// Every change is made on a copy of the configuration that becomes live
// only once browser-bridge.json holds it, so a refusal leaves the file and
// the live configuration as they were. Locks: the state lock first, the
// pairing slot or the failure texts and session store inside it; the stop
// slots and the app's hooks only after the state lock is let go.

#include <string_view>

#include "browser-bridge/server/bridge_shared.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

[[nodiscard]] core::Result<core::json::Value> bridge_status(BridgeShared& bridge, std::string_view path,
                                                            const core::json::Value& body);

// {enabled, sleeping, ready, id, service, host, port, clients, expires_at,
// profile_url, root_hash, role, error, devices, local_ipv4}, with
// local_port and local_url while the local API serves an enabled, awake
// bridge, and local_error when its sessions or its thread failed.
[[nodiscard]] core::Result<core::json::Value> status_object(BridgeShared& bridge);

// Stops the local API server through its stop slot, which serves again once
// its own conditions hold; nothing when no signal is installed or the slot
// is poisoned. The app's close and sleep handling call it too.
void notify_stop(BridgeShared& bridge);

}  // namespace browser_bridge::server
