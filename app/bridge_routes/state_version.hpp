#pragma once
// The version of what LAN browsers mirror: the compact JSON text of
// [library digest, [source device, stamped position] or null, the stored
// leadership stamp or null, the online agenda's `fetched_at` or null]. The
// bridge polls it and tells its browsers to fetch again when the text
// changes, so its form stays the same between calls.
//
// Takes the band-state lock and the library lock one after the other,
// never both; no file access.

#include <optional>
#include <string>

#include "app/bridge_routes/route.hpp"

namespace app::bridge_routes {

// None when the peer service or the library is gone or a lock is poisoned.
[[nodiscard]] std::optional<std::string> state_version(const RouteServices& services);

}  // namespace app::bridge_routes
