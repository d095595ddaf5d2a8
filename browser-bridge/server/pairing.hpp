#pragma once
// "bridge/pair": a one-time pairing code for a new browser, offered as a
// link to the maker's site and as its QR picture. Only the code's hash is
// kept, in the bridge's one pairing slot, where a new code replaces the
// last one, redeemed or not.
//
// The link: the maker's origin, "/apps/zezododa/#koppelen=" and, in
// URL-safe Base64 without padding, the compact JSON array [2, service, id,
// port, root hash, namespace, code, expires].

#include <cstdint>
#include <string>
#include <string_view>

#include "browser-bridge/server/bridge_shared.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

inline constexpr std::uint64_t pairing_lifetime = 600;  // seconds
inline constexpr std::size_t most_issued_grants = 128;

// 64 lower-case hexadecimal digits: two new version-4 UUIDs in their plain form.
[[nodiscard]] std::string new_pairing_code();

// The link; "Koppelen mislukt" when a text of the payload is no UTF-8.
[[nodiscard]] core::Result<std::string> pairing_link(const Identity& identity, std::uint16_t port,
                                                     std::string_view code, std::uint64_t expires);

// {url, qr (the link's SVG picture), expires, member (null)}. Refusals:
// no bundle, a member (the setlist service pairs band-wide links only), 128
// issued grants, the server not yet listening; the pending pairing stays
// in the slot when only its picture fails.
[[nodiscard]] core::Result<core::json::Value> pair_browser(BridgeShared& bridge, const core::json::Value& body);

}  // namespace browser_bridge::server
