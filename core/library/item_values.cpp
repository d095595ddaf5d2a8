/*
 * Walks the items of one kind by using the order of the store's keys: keys with the same prefix
 * lie together, so a walk starts at the first and stops at the first key without it. Callers get
 * either the single current value of each item or all heads of the items in conflict.
 */
#include "core/library/item_values.hpp"

namespace core::library {
namespace {

// Calls `visit` with the heads of each item under `prefix`, in key order.
void for_each_item_heads(const sync::Store& store, std::string_view prefix,
                         const std::function<void(const sync::ItemRevisions&, const sync::RevisionIds&)>& visit) {
  const auto& revisions = store.revisions();
  for (auto it = revisions.lower_bound(prefix); it != revisions.end() && it->first.starts_with(prefix); ++it)
    visit(it->second, sync::heads(it->second));
}

}  // namespace

const json::Value* current_value(const sync::ItemRevisions& item) {
  const sync::Revision* head = sync::sole_head(item);
  return head != nullptr ? head->value() : nullptr;
}

void for_each_current_value(const sync::Store& store, std::string_view prefix,
                            const std::function<void(const json::Value&)>& visit) {
  const auto& revisions = store.revisions();
  // With prefix "set:" and keys "preset:1", "set:a", "set:b" and "song:c", the walk starts at
  // "set:a" and ends at "song:c".
  for (auto it = revisions.lower_bound(prefix); it != revisions.end() && it->first.starts_with(prefix); ++it)
    if (const json::Value* value = current_value(it->second)) visit(*value);
}

void for_each_conflicted_value(const sync::Store& store, std::string_view prefix,
                               const std::function<void(const json::Value*)>& visit) {
  for_each_item_heads(store, prefix, [&](const sync::ItemRevisions& item, const sync::RevisionIds& heads) {
    if (heads.size() < 2) return;
    // The lookup needs no end test, since the heads were taken from this same item.
    for (const auto& head : heads) visit(item.find(head)->second.value());
  });
}

}  // namespace core::library
