#include "core/library/store_items.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/sync/commit.hpp"

namespace core::library {
namespace {

// The keys under a prefix are the store's keys that start with it, in the
// same order: at the start and end of the store, between others, and none.
TEST(StoreItems, KeysUnderAPrefixAreThoseOfTheWholeList) {
  sync::Store store{std::string(sync::store_format), "lib"};
  std::uint64_t clock = 100;
  for (const char* key : {"agenda:a", "device:1", "device:2", "devices", "preset:x", "song:1", "song:2", "zz"})
    ASSERT_TRUE(sync::commit_change(store, key, "pc-1", json::Value{{"n", 1}}, {}, ++clock).ok());
  const StoreItems items(store);
  for (const char* prefix : {"", "agenda:", "device:", "device", "preset:", "song:", "zz", "a", "q", "zzz"}) {
    std::vector<std::string_view> expected = items.item_keys();
    std::erase_if(expected, [&](std::string_view key) { return !key.starts_with(prefix); });
    EXPECT_EQ(items.item_keys(prefix), expected) << prefix;
  }
}

}  // namespace
}  // namespace core::library
