/*
 * Checks that devices and presets are listed from a store by key prefix, in key order, skipping
 * what cannot be used. Each test fills a `FakeStore` with good items among items that must be left
 * out, then compares the ids that remain. The last part steps through presets by hand with a
 * shared position.
 */
#include "core/presets/library_listing.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace core {
namespace {

using testing::FakeStore;

json::Value device_value(const std::string& id) {
  return presets::device_to_value(
      presets::Device{id, "Nord", 1, "0..127", "", std::nullopt, std::nullopt, std::nullopt, {}});
}

json::Value preset_value(const std::string& id) {
  return presets::preset_to_value(
      presets::Preset{id, "P", {}, std::nullopt, {}, std::nullopt, presets::PresetOptions{}});
}

// Keeps the order of the records, so the comparisons test order as well as content.
std::vector<std::string> ids_of(const auto& records) {
  std::vector<std::string> ids;
  for (const auto& r : records) ids.push_back(r.id);
  return ids;
}

// Devices in key order; conflicted, deleted and unreadable ones and other item kinds are left out.
TEST(AllDevices, ListsReadableSingleVersions) {
  FakeStore items;
  // Stored before "device:a" so that the expected order can only come from the keys.
  items.put_value("device:b", device_value("b"));
  items.put_value("device:a", device_value("a"));
  // Two versions under one key count as a conflict even when they are equal.
  items.put("device:c", {device_value("c"), device_value("c")});
  items.put("device:d", {std::nullopt});
  // The device reader refuses unknown members, which makes this item unreadable.
  auto extra_key = device_value("e");
  extra_key["color"] = "rood";
  items.put_value("device:e", extra_key);
  // Readable devices under near-miss keys: the prefix must be `device:` with its colon.
  items.put_value("devices:f", device_value("f"));
  items.put_value("device", device_value("g"));
  items.put_value("preset:h", preset_value("h"));
  // The listed id comes from the stored value, not from the key.
  items.put_value("device:i", device_value("stored-id"));
  EXPECT_EQ(ids_of(all_devices(items)), (std::vector<std::string>{"a", "b", "stored-id"}));
}

// Presets the same way; the listing step can be taken one at a time.
TEST(AllPresets, ListsReadableSingleVersionsStepByStep) {
  FakeStore items;
  items.put_value("preset:1", preset_value("1"));
  items.put("preset:2", {preset_value("2"), preset_value("2")});
  items.put("preset:3", {std::nullopt});
  items.put_value("preset:4", json::Value{{"id", "4"}});
  items.put_value("preset:5", preset_value("5"));
  // A readable preset under another kind of key, so only the key can exclude it.
  items.put_value("song:6", preset_value("6"));
  EXPECT_EQ(ids_of(all_presets(items)), (std::vector<std::string>{"1", "5"}));

  // `at` is the place in `keys` and moves past skipped items too. The first call returns "1", the
  // second passes 2, 3 and 4 to reach "5", and the third passes the song, finds nothing and leaves
  // `at` at the end. All calls must share the same keys and position.
  const auto keys = items.item_keys();
  std::size_t at = 0;
  EXPECT_EQ(presets::load_preset(items, keys, at)->id, "1");
  EXPECT_EQ(presets::load_preset(items, keys, at)->id, "5");
  EXPECT_EQ(presets::load_preset(items, keys, at), std::nullopt);
  EXPECT_EQ(at, keys.size());
}

}  // namespace
}  // namespace core
