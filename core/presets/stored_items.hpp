#pragma once
// What the preset and device walks read of the library's revision store: its
// item keys and the current versions (head revisions) of each item. An
// adapter over the store's item index provides it; the walks only read.

#include <string_view>
#include <vector>

#include "core/json/value.hpp"

namespace core::presets {

class StoredItems {
 public:
  virtual ~StoredItems() = default;

  // Every item key, ascending by bytes. The views stay valid while the store
  // is unchanged.
  [[nodiscard]] virtual std::vector<std::string_view> item_keys() const = 0;
  // Those that start with `prefix`, ascending; a store answers them from its
  // index without listing every key.
  [[nodiscard]] virtual std::vector<std::string_view> item_keys(std::string_view prefix) const;

  // The values of the item's current versions in head-id order, nullptr for
  // a version that deletes the item; empty for a key the store lacks. The
  // pointers stay valid while the store is unchanged.
  [[nodiscard]] virtual std::vector<const json::Value*> head_values(std::string_view key) const = 0;
};

// The item's value when it has exactly one current version and that version
// is not a deletion; nullptr when it is missing, deleted or in conflict.
[[nodiscard]] const json::Value* single_current_value(const StoredItems& items, std::string_view key);

}  // namespace core::presets
