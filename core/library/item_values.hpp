#pragma once
// The walk over one kind of library item that every list of the library's
// records takes: items are told apart by the prefix of their keys.

#include <functional>
#include <string_view>

#include "core/json/value.hpp"
#include "core/sync/revision.hpp"
#include "core/sync/store.hpp"

namespace core::library {

// Calls `visit` with the value of each item of `store` whose key begins with
// `prefix`, in ascending key order, that has exactly one head and whose head
// is no deletion. Items in conflict, deleted items and items without
// revisions are passed over.
void for_each_current_value(const sync::Store& store, std::string_view prefix,
                            const std::function<void(const json::Value&)>& visit);

// The value of the one head of `item`, as `for_each_current_value` visits
// it; nullptr when it has no head or several, or its head is a deletion.
[[nodiscard]] const json::Value* current_value(const sync::ItemRevisions& item);

// Calls `visit` with the heads of each item of `store` whose key begins with
// `prefix` and that has two or more heads (an item in conflict), in
// ascending key order; a deletion head is passed as nullptr.
void for_each_conflicted_value(const sync::Store& store, std::string_view prefix,
                               const std::function<void(const json::Value*)>& visit);

}  // namespace core::library
