#pragma once
// Whether a certificate bundle may become the bridge's own. Every new bundle
// passes here before it enters the identity: from the web service's answer,
// from the user's install, and the stored one again at each start.
//
// A bundle must belong to this installation (id, service, host name, the
// bridge's own key), carry the rights it claims, chain to the root it
// names, and, once a band root is pinned, keep that root, namespace and
// role: moving the bridge to another band is never automatic.
//
// Pure: no lock, no input or output. A refusal leaves the identity exactly
// as it was.

#include <cstdint>
#include <string_view>

#include "browser-bridge/server/config.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

inline constexpr std::string_view bundle_protocol = "divadi-browser-tls-1";

// "/api/bandapp/v1/browser/profile/<root_hash>.mobileconfig".
[[nodiscard]] std::string profile_path(std::string_view root_hash);

// Checks `bundle` at `now` (Unix seconds) and puts it into `identity`,
// replacing any earlier one.
[[nodiscard]] core::Result<void> accept_bundle(Identity& identity, Bundle bundle, std::uint64_t now);

}  // namespace browser_bridge::server
