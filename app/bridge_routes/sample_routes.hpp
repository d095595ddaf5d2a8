#pragma once
// The `output/samples_` paths of the bridge routes. Device audio is played
// only from the app on the device itself; the sample status is open to
// every band-wide link, every other sample command only to a writable one
// whose browser leads this device with the stamp it presents in
// `expected`. A browser that does not lead still reads the status, told
// that it cannot start samples.

#include <string_view>

#include "app/bridge_routes/route.hpp"

namespace app::bridge_routes {

[[nodiscard]] core::Result<core::json::Value> sample_route(const RouteServices& services,
                                                           const browser_bridge::server::Claims& claims,
                                                           std::string_view path, const core::json::Value& body);

}  // namespace app::bridge_routes
