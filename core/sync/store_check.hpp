#pragma once
// The whole-store check that every store passes before it is accepted: at
// start-up, on every commit, join and merge, and for every package.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

inline constexpr std::size_t max_library_id_bytes = 100;
inline constexpr std::size_t max_store_revisions = 10'000;
inline constexpr std::size_t max_store_bytes = 6'291'456;

// The format tag and library id, the revision count, the size of the
// canonical text, then every item in key order (`check_item`); the first
// failure is the result. Changes nothing.
[[nodiscard]] Result<void> validate_store(const Store& store);

using ItemChanges = std::vector<std::pair<std::string, ItemRevisions>>;

// Puts each item's revisions in place of what the store holds under its key
// and keeps the change only when the store then passes `validate_store`;
// otherwise the store is left as it was and the check's message is the result.
// Costs about the changed items, not the whole store.
[[nodiscard]] Result<void> set_items_checked(Store& store, ItemChanges changes);

// Files `revision`, which passed `check_revision` and whose parents are the
// heads of the item `key`, under its revision id in that item
// (`Store::add_head`) and keeps it only when the store then passes
// `validate_store`; otherwise the store is left as it was and the check's
// message is the result.
[[nodiscard]] Result<void> add_head_checked(Store& store, std::string_view key, const Revision& revision);

}  // namespace core::sync
