#pragma once
// How the state view names the items in conflict. The names come from the
// diverging versions themselves, so the user can tell which item it is
// before choosing a version; what cannot be read falls back to fixed labels.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/records/song.hpp"
#include "core/sync/store.hpp"

namespace core::conflicts {

// Song id → title, and profile or project item key → display name.
using NameTable = std::map<std::string, std::string, std::less<>>;

struct ConflictSummary {
  std::string id;  // the item key
  std::string name;
  std::size_t versions = 0;  // the number of heads, 2 or more
  bool operator==(const ConflictSummary&) const = default;
};

// The keys with two or more heads: the library store's in ascending order,
// then the scope store's.
[[nodiscard]] std::vector<std::string> conflicted_keys(const library::Data& document);

// The titles of `songs` (the valid ones, so a song in conflict has none).
[[nodiscard]] NameTable song_titles(const std::vector<records::Song>& songs);

// Every "scope_project:" key of the library store and every "scope_user:" key
// of the scope store with the name of its single version, or a fixed label
// when it has none.
[[nodiscard]] NameTable scope_owner_names(const library::Data& document);

// The summary of `key` as `store` holds it; none while it has at most one
// head. A variant (a version with `song_id`) is named after its song and,
// when known, its owner.
[[nodiscard]] std::optional<ConflictSummary> conflict_summary(const NameTable& titles, const NameTable& names,
                                                              std::string_view key, const sync::Store& store);

// `id`, `name` and `versions`.
[[nodiscard]] json::Value conflict_summary_to_value(const ConflictSummary& summary);

}  // namespace core::conflicts
