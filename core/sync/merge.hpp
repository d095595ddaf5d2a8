#pragma once
// Joining a store of the same library into this one, and merging the items
// whose histories forked.
//
// The merge gives every item with several heads one head again through
// latest-merge revisions that carry the value of the latest change. Every
// input of such a revision follows from the item's revisions alone, so two
// devices that hold the same revisions make byte-identical merge revisions,
// and exchanging them afterwards adds nothing.

#include <cstddef>

#include "core/result.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

// Adds the revisions of `incoming` that `store` lacks; returns how many. Both
// stores must pass the store check and belong to the same library, and a
// revision that both hold under one id must be the same in both. On failure
// `store` is unchanged.
[[nodiscard]] Result<std::size_t> check_same_library(Store& store, const Store& incoming);

// Adds latest-merge revisions until every item has one head; returns how
// many. An item whose merge revision would be too large to store keeps its
// heads, a conflict to be settled by hand, and the other items are merged.
// On failure `store` is unchanged.
[[nodiscard]] Result<std::size_t> merge_store(Store& store);

}  // namespace core::sync
