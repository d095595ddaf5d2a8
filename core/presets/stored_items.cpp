/*
 * Supplies the prefix listing by filtering all keys, for stores that do not override it, and the
 * lookup of an item's single undeleted version.
 */
#include "core/presets/stored_items.hpp"

namespace core::presets {

std::vector<std::string_view> StoredItems::item_keys(std::string_view prefix) const {
  std::vector<std::string_view> keys = item_keys();
  std::erase_if(keys, [&](std::string_view key) { return !key.starts_with(prefix); });
  return keys;
}

const json::Value* single_current_value(const StoredItems& items, std::string_view key) {
  const auto heads = items.head_values(key);
  return heads.size() == 1 ? heads.front() : nullptr;
}

}  // namespace core::presets
