#include "peer/steps/library_exchange.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/sync/store_reader.hpp"
#include "core/tests/sync/random_history.hpp"
#include "peer/tests/live_seam.hpp"

namespace peer {
namespace {

using core::sync::ItemRevisions;
using core::sync::Store;

// Keys that need escaping, and enough items for the store to span several
// of its chunks.
Store random_store(core::sync::fixtures::RandomHistory& random) {
  Store store(std::string(core::sync::store_format), random.chance(50) ? "lib" : "bibliotheek \"é\"");
  const int items = random.below(400);
  for (int i = 0; i < items; ++i) {
    std::string key = "song:" + std::to_string(random.below(1000));
    if (random.chance(5)) key += random.chance(50) ? "\"\\\x01" : "\xC3\xA9\xE2\x82\xAC";
    ItemRevisions item;
    random.grow(key, item, 1 + random.below(4));
    store.set_item(key, std::move(item));
  }
  return store;
}

// What the exchange sent before it took the live store itself: the export
// action's value, read back as a store and written.
std::string action_package_text(test::LiveSeam& library) {
  auto reply = library.with_library(
      [](core::view::LibraryAccess& access) { return access.run_action("sync/export", core::json::Value::object()); });
  EXPECT_TRUE(reply.ok());
  auto store = core::sync::store_from_value(std::move(reply).value(), nullptr);
  EXPECT_TRUE(store.ok());
  return core::sync::store_to_text(*store);
}

// The package on the wire is byte for byte the one the export action gave,
// and what a device reads from it is that store again.
TEST(LibraryExchange, PackageTextIsTheExportActionsOnRandomStores) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    core::sync::fixtures::RandomHistory random(seed);
    test::Device device("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
    const Store store = random_store(random);
    device.library.items.document.store = store;
    const auto own = export_library(device.context(true));
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(own->revision_count(), store.revision_count());
    const std::string text = package_text(*own);
    EXPECT_EQ(text, action_package_text(device.library));
    const auto read = read_package(text);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(core::sync::store_to_text(*read), text);
  }
}

}  // namespace
}  // namespace peer
