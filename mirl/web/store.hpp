#pragma once
// The assistant web store: which conversation of the assistant service
// belongs to which browser requester, and the conversations still to be
// deleted at the service (tombstones). On disk as `mirl-web.json`.
//
// The file is one compact JSON object: `records` (by requester key, in key
// order; members `conversation`, `created_at`, `last_used`, `issuer_hash`,
// `grant_expires`), then `deleted` (`key`, `conversation`). Reading takes
// members in any order and ignores unknown ones; a member given twice is an
// error, except a requester key in `records`, whose later value is kept;
// `issuer_hash` may be missing (null) and `grant_expires` too (0, never
// expires).
//
// Loading: no file is an empty store; any other read failure, a file above
// 256 KiB, a damaged or wrongly shaped text, or a store past its limits (32
// records, 128 tombstones) or with a malformed key, conversation or hash is
// refused with its message, and the file is never touched. Saving writes
// `mirl-web.new` beside it, flushes it and moves it over the file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace mirl::web {

inline constexpr std::size_t store_file_limit = 262'144;
inline constexpr std::size_t max_records = 32;
inline constexpr std::size_t max_tombstones = 128;

struct Record {
  std::string conversation;
  std::uint64_t created_at = 0;
  std::uint64_t last_used = 0;
  std::optional<std::string> issuer_hash;
  std::uint64_t grant_expires = 0;  // 0: never
  bool operator==(const Record&) const = default;
};

struct Deleted {
  std::string key;
  std::string conversation;
  bool operator==(const Deleted&) const = default;
};

struct Store {
  std::map<std::string, Record> records;
  std::vector<Deleted> deleted;  // the front is purged first
  bool operator==(const Store&) const = default;
};

[[nodiscard]] std::string store_to_text(const Store& store);
[[nodiscard]] core::Result<Store> store_from_text(std::string_view text);

[[nodiscard]] core::Result<Store> load_web_store(const std::string& path);
[[nodiscard]] core::Result<void> save_web_store(const std::string& path, const Store& store);

}  // namespace mirl::web
