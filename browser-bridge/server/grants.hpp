#pragma once
// Issuing a browser grant: the bridge checks the browser's id and key and
// its service's member rule, writes the `Claims` and signs them with its own
// key. Recording and saving the grant is the caller's task. Takes no lock;
// reads the secure random source; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "browser-bridge/server/config.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// A grant for `public_key` (Base64 of a 65-byte uncompressed point) of the
// browser `browser_id`, issued at `now` and ending 180 days later or with
// the bundle, whichever is earlier. `browser_id` and `public_key` go into the
// claims exactly as given.
[[nodiscard]] core::Result<Grant> create_grant(const Identity& identity, std::string_view browser_id,
                                               std::string_view public_key, const std::optional<std::string>& member,
                                               bool writable, std::uint64_t now);

}  // namespace browser_bridge::server
