#pragma once
// `show/mode` and `show/position` of the bridge routes: a browser switches
// this device's band mode, or moves the show it leads, under the leader
// stamp it presents in `expected`. The peer service checks the stamp.

#include <memory>
#include <string_view>

#include "app/services/peer_service.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::bridge_routes {

// `show/mode` {mode (text), expected (stamp or null)} answers {leadership,
// source} of the network view; `show/position` {expected (stamp, required),
// position} answers the peer's show mode. Other `show/` paths have no
// access. A gone peer answers before the path is looked at.
[[nodiscard]] core::Result<core::json::Value> show_route(const std::weak_ptr<PeerService>& peer,
                                                         const browser_bridge::server::Claims& claims,
                                                         std::string_view path, const core::json::Value& body);

// The stamp of `expected` when the body has one that is not null; none
// otherwise; "Ongeldige leiderkeuze" when it cannot be read.
[[nodiscard]] core::Result<std::optional<core::following::Leader>> presented_stamp(const core::json::Value& body);

}  // namespace app::bridge_routes
