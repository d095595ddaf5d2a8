#include "core/presets/stored_items.hpp"

namespace core::presets {

const json::Value* single_current_value(const StoredItems& items, std::string_view key) {
  const auto heads = items.head_values(key);
  return heads.size() == 1 ? heads.front() : nullptr;
}

}  // namespace core::presets
