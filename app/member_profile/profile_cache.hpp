#pragma once
// The member-profile cache: the last profile documents the web service
// confirmed, kept in `member-profiles-cache.json` in the data folder so that a
// profile can still be shown offline. The file is
// {"documents": {entry key: document}, "version": 1}, compact, at most 32
// documents and 614,400 bytes. An entry key is the device token's SHA-256
// (hex), the profile key, the namespace and the member, joined by NUL bytes;
// so another online link, another ticket or the native road never finds an
// entry of the other. The token itself is never stored.
//
// The cache is disposable: every failure to read or write it is silent, a
// damaged or foreign file is replaced by the next write, and a failed write
// leaves the old file as it was (the new text only replaces it by one
// rename). Eviction drops the smallest keys, not the oldest entries.
//
// One process-wide lock serialises every read and write, file access
// included. A holder that ends by an exception marks the lock broken, which
// turns the cache off for the rest of the run.

#include <optional>
#include <string>
#include <string_view>

#include "browser-bridge/server/records.hpp"
#include "core/json/value.hpp"

namespace app::member_profile {

inline constexpr std::string_view cache_file_name = "member-profiles-cache.json";
inline constexpr std::size_t cache_most_documents = 32;
inline constexpr std::size_t cache_most_bytes = 614'400;

// None when `namespace_name` or `member` is empty or longer than 160 bytes.
[[nodiscard]] std::optional<std::string> cache_entry_key(std::string_view token, std::string_view namespace_name,
                                                         std::string_view member, std::string_view profile_key);

// The document cached for `member`; with an empty `member`, the first entry
// in key order of this token, profile key and namespace whose document is
// one of a roster member in that namespace.
[[nodiscard]] std::optional<core::json::Value> read_profile_cache(const std::string& data_dir, std::string_view token,
                                                                  std::string_view member,
                                                                  std::string_view namespace_name,
                                                                  std::string_view profile_key);

// Stores `document` under the key of its own namespace and member and the
// ticket's profile key ("native" without a ticket or readable claims).
void write_profile_cache(const std::string& data_dir, std::string_view token,
                         const std::optional<browser_bridge::server::LocalAccess>& ticket,
                         const core::json::Value& document);

}  // namespace app::member_profile
