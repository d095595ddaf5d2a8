#pragma once
// `library/exchange` of the bridge routes: a LAN browser hands in its sync
// package (`store`, writable links only, at most 6 MiB) and gets back what
// it lacks: the device's package unless its `digest` is the device's
// already, the shared show position with its source device, the current
// leadership and the online agenda unless its `agenda_at` is that agenda's
// `fetched_at`.
//
// Locks: the peer service is asked first; then the library lock is held
// from the first digest to the agenda copy, so that import, export and
// digest see one document. A changed digest raises the peer's changed flag
// and asks the cloud worker for a sync after the lock is let go.

#include "app/bridge_routes/route.hpp"

namespace app::bridge_routes {

inline constexpr std::size_t most_package_bytes = 6'291'456;

// An object whose keys are all among `store`, `digest`, `agenda_at`.
[[nodiscard]] bool is_exchange_body(const core::json::Value& body);

// {digest, store, source, position, sharing, source_name, leadership, agenda}.
[[nodiscard]] core::Result<core::json::Value> library_exchange(const RouteServices& services,
                                                               const browser_bridge::server::Claims& claims,
                                                               const core::json::Value& body);

}  // namespace app::bridge_routes
