#pragma once
// `/local/discover`: a page of the maker's site asks with a fresh nonce
// whether a bridge of its band runs on this computer. The answer names the
// bridge, echoes the nonce and carries the bridge's public key, signed with
// the bridge key over the discovery tag, a NUL byte and the payload text.
// Only a success carries the CORS headers, and only for the maker's site,
// so a refusal reads as a failed request there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "core/result.hpp"

namespace browser_bridge::local_http {

// The nonce of a target's query: exactly one `nonce`, nothing else, form
// decoded; else the query reader's plain 400.
[[nodiscard]] core::Expected<std::string, Response> read_discovery_query(std::string_view target);

// The DER SubjectPublicKeyInfo of the key in `pem`; "Brugsleutel beschadigd".
[[nodiscard]] core::Result<std::vector<std::uint8_t>> public_key_der(std::string_view pem);

void set_allow_origin(Headers& headers, std::string_view origin);

[[nodiscard]] Response discover(server::BridgeShared& bridge, const Headers& headers, std::string_view nonce,
                                std::uint64_t now);

}  // namespace browser_bridge::local_http
