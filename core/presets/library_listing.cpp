/*
 * Lists devices and presets by stepping a cursor over item keys. One shared step passes over keys
 * that give no record and stops after the first that does; the full listings repeat it until it
 * gives none. The caller owns the cursor and must pass the same keys on each step.
 */
#include "core/presets/library_listing.hpp"

namespace core::presets {
namespace {

template <class T, class Read>
std::optional<T> next_listed(const StoredItems& items, std::span<const std::string_view> keys, std::size_t& at,
                             std::string_view prefix, Read read) {
  while (at < keys.size()) {
    // The cursor moves on before any test, so no key is tried twice. With keys `device:a`,
    // `preset:b`, `device:c` and the cursor at 1, a device step passes over the preset, gives the
    // readable `device:c` and leaves the cursor at 3.
    const auto key = keys[at++];
    if (!key.starts_with(prefix)) continue;
    const json::Value* value = single_current_value(items, key);
    if (value == nullptr) continue;
    auto record = read(*value, nullptr);
    if (record) return std::move(record).value();
  }
  return std::nullopt;
}

// Only the keys under `prefix`: the walk skips every other one, and a
// library's songs are most of its keys.
template <class T, class Next>
std::vector<T> all_listed(const StoredItems& items, std::string_view prefix, Next next) {
  const auto keys = items.item_keys(prefix);
  std::vector<T> out;
  std::size_t at = 0;
  while (auto record = next(items, keys, at)) out.push_back(std::move(*record));
  return out;
}

constexpr std::string_view device_prefix = "device:";
constexpr std::string_view preset_prefix = "preset:";

}  // namespace

std::optional<Device> next_valid_device(const StoredItems& items, std::span<const std::string_view> keys,
                                        std::size_t& at) {
  return next_listed<Device>(items, keys, at, device_prefix, device_from_value);
}

std::vector<Device> all_devices(const StoredItems& items) {
  return all_listed<Device>(items, device_prefix, next_valid_device);
}

std::optional<Preset> load_preset(const StoredItems& items, std::span<const std::string_view> keys, std::size_t& at) {
  return next_listed<Preset>(items, keys, at, preset_prefix, preset_from_value);
}

std::vector<Preset> all_presets(const StoredItems& items) {
  return all_listed<Preset>(items, preset_prefix, load_preset);
}

}  // namespace core::presets
