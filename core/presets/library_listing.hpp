#pragma once
// The devices and presets of the library as planning, navigation and the
// state view see them: every item that has one current version, is not
// deleted and reads as its record, in item-key order (so by id text).
// Conflicted, deleted and unreadable items are left out without a message,
// and nothing is checked beyond reading.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/presets/stored_items.hpp"

namespace core::presets {

// One step of the device listing over `keys` (the store's item keys): moves
// `at` past the next key that lists a device and gives that device, or none
// when the keys are used up.
[[nodiscard]] std::optional<Device> next_valid_device(const StoredItems& items, std::span<const std::string_view> keys,
                                                      std::size_t& at);
[[nodiscard]] std::vector<Device> all_devices(const StoredItems& items);

// The same step for presets; a preset's `id` is taken as stored, not compared
// with its key.
[[nodiscard]] std::optional<Preset> load_preset(const StoredItems& items, std::span<const std::string_view> keys,
                                                std::size_t& at);
[[nodiscard]] std::vector<Preset> all_presets(const StoredItems& items);

}  // namespace core::presets
