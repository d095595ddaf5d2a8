#pragma once
// The app's entry for approving a browser: issue a grant, record it among
// the issued grants, save, and tell the browser where the band's bridges
// are, this bridge first.
//
// Runs on the caller's thread. Holds the state lock from the count of grants
// to the read of the TLS port, the file write included, and releases it
// before it takes the discovery lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/endpoint.hpp"
#include "core/files/atomic_write.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

inline constexpr std::size_t max_issued = 128;
inline constexpr std::size_t max_listed_endpoints = 64;

// {grant, root, namespace, endpoints}. Nothing is issued or recorded while
// the TLS web server does not listen, so a refused answer leaves no grant.
[[nodiscard]] core::Result<core::json::Value> grant_browser_access(
    BridgeShared& bridge, std::string_view browser_id, std::string_view public_key, std::string_view name,
    const std::optional<std::string>& member, std::uint64_t now,
    const core::files::FileSteps& steps = core::files::system_file_steps());

// The discovered bridges of `root`, `namespace_` and `service`, at most 64,
// in table order.
[[nodiscard]] core::Result<std::vector<BridgeEndpoint>> list_band_endpoints(BridgeShared& bridge, std::string_view root,
                                                                            std::string_view namespace_,
                                                                            std::string_view service);

}  // namespace browser_bridge::server
