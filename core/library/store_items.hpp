#pragma once
// The revision store as the preset and device walks read it.

#include "core/presets/stored_items.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

class StoreItems final : public StoredItems {
 public:
  explicit StoreItems(const Store& store) : store_(store) {}

  [[nodiscard]] std::vector<std::string_view> item_keys() const override;
  [[nodiscard]] std::vector<const json::Value*> head_values(std::string_view key) const override;

 private:
  const Store& store_;
};

}  // namespace core::sync
