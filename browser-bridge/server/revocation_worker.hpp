#pragma once
// The pull of revocations from the band's other bridges: every 2 s (1 s
// checks while the app sleeps) one peer bridge of this band, root,
// namespace and service, found on the LAN, is asked for its whole list at
// `/v1/revocations`, and what is new is merged. Peers are asked in turn.
// Outcomes are not reported: the next pull simply asks the next peer.
//
// The exchange dials the peer's first address with the peer's host name for
// TLS and trusts only the band root; no proxy, no redirect, 2 s to connect
// and 3 s in all, at most 2 MiB of answer.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser-bridge/server/bridge_shared.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// The discovered bridges that are peers of `config`'s, in key order.
[[nodiscard]] std::vector<BridgeEndpoint> peer_bridges(const std::map<std::string, BridgeEndpoint>& table,
                                                       const Config& config);

// One pull; `picks` counts the pulls that found a peer and chooses it.
[[nodiscard]] core::Result<void> pull_revocations(BridgeShared& bridge, std::uint64_t& picks);

void run_revocation_worker(std::weak_ptr<BridgeShared> bridge);

}  // namespace browser_bridge::server
