/*
 * Answers the preset and device walks straight from the store's revision map. The keys and values
 * handed out are views and pointers, not copies, so the store must outlive them.
 */
#include "core/library/store_items.hpp"

namespace core::library {

std::vector<std::string_view> StoreItems::item_keys() const {
  std::vector<std::string_view> keys;
  keys.reserve(store_.revisions().size());
  for (const auto& item : store_.revisions()) keys.emplace_back(item.first);
  return keys;
}

std::vector<std::string_view> StoreItems::item_keys(std::string_view prefix) const {
  std::vector<std::string_view> keys;
  const auto& revisions = store_.revisions();
  // The map is ordered, so keys sharing a prefix stand together and the first one without it ends
  // the walk.
  for (auto it = revisions.lower_bound(prefix); it != revisions.end() && it->first.starts_with(prefix); ++it)
    keys.emplace_back(it->first);
  return keys;
}

std::vector<const json::Value*> StoreItems::head_values(std::string_view key) const {
  std::vector<const json::Value*> values;
  const auto it = store_.revisions().find(key);
  if (it == store_.revisions().end()) return values;
  for (const auto& head : sync::heads(it->second)) values.push_back(it->second.find(head)->second.value());
  return values;
}

}  // namespace core::library
