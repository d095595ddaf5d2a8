#pragma once
// The revision store as the preset and device walks read it.

#include "core/presets/stored_items.hpp"
#include "core/sync/store.hpp"

namespace core::library {

class StoreItems final : public presets::StoredItems {
 public:
  explicit StoreItems(const sync::Store& store) : store_(store) {}

  [[nodiscard]] std::vector<std::string_view> item_keys() const override;
  [[nodiscard]] std::vector<std::string_view> item_keys(std::string_view prefix) const override;
  [[nodiscard]] std::vector<const json::Value*> head_values(std::string_view key) const override;

 private:
  const sync::Store& store_;
};

}  // namespace core::library
