#include "peer/steps/library_exchange.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/sync/package.hpp"
#include "core/sync/store_reader.hpp"
#include "core/tests/file_text.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/tests/sync/random_history.hpp"
#include "peer/tests/live_seam.hpp"

namespace peer {
namespace {

using core::sync::ItemRevisions;
using core::sync::Revision;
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

// The sessions of one change send one store: its text is written once and
// shared. Once the store moves, the next package holds the change, and a
// text still being sent stays whole.
TEST(LibraryExchange, APackageOfTheSameStoreIsWrittenOnce) {
  test::Device device(test::device);
  device.library.items.put(core::testing::song(1, "Eerste"));
  PeerShared& band = *device.peer.shared;
  const auto before = export_library(device.context(true));
  ASSERT_TRUE(before.ok());
  const OutText sent = package_message(band, *before);
  const auto same = export_library(device.context(false));
  ASSERT_TRUE(same.ok());
  const OutText again = package_message(band, *same);
  EXPECT_EQ(again.pieces().front().data(), sent.pieces().front().data());

  device.library.items.put(core::testing::song(2, "Tweede"));
  const auto moved = export_library(device.context(true));
  ASSERT_TRUE(moved.ok());
  const OutText next = package_message(band, *moved);
  EXPECT_EQ(next.text(), package_text(*moved));
  EXPECT_NE(next.text(), sent.text());
  EXPECT_EQ(sent.text(), package_text(*before));
}

// A peer's store of the same library: `held` grown on other devices, with
// now and then what the import refuses (an unknown item, a song that is no
// song or stands under another key, a revision filed under a wrong id,
// another library), more than one of them at once at times.
Store peer_store(core::sync::fixtures::RandomHistory& random, const Store& held) {
  Store store = held;
  const auto grow = [&](const std::string& key, std::optional<core::json::Value> value) {
    const auto found = store.revisions().find(key);
    ItemRevisions item = found == store.revisions().end() ? ItemRevisions() : found->second;
    const auto heads = core::sync::item_heads(store.revisions(), key);
    for (int fork = 1 + random.below(2); fork > 0; --fork) {
      Revision revision(key, random.actor(), heads, value);
      item.insert_or_assign(revision.revision_id(), revision);
    }
    store.set_item(key, std::move(item));
  };
  for (int n = random.below(12); n > 0; --n) {
    const auto song = core::testing::song(random.below(40), "Nummer " + std::to_string(random.below(100)));
    grow(core::records::song_item_key(song), random.chance(10) ? std::nullopt : std::optional(core::records::song_to_value(song)));
  }
  if (random.chance(15)) grow("onbekend:" + std::to_string(random.below(3)), core::json::Value(1));
  if (random.chance(15)) grow("song:" + core::testing::song_id(random.below(40)), core::json::Value{{"title", 2}});
  if (random.chance(15))
    grow("song:" + core::testing::song_id(random.below(40)),
         core::records::song_to_value(core::testing::song(99, "Elders")));
  if (random.chance(10)) {
    const std::string key = "song:" + core::testing::song_id(random.below(40));
    ItemRevisions item;
    item.insert_or_assign(std::string(64, 'a'), Revision(key, random.actor(), {}, std::nullopt));
    store.set_item(key, std::move(item));
  }
  if (random.chance(10)) {
    Store other(std::string(core::sync::store_format), "andere bibliotheek");
    for (const auto& [key, item] : store.revisions()) other.set_item(key, item);
    return other;
  }
  return store;
}

// What the exchange did before it took the store itself: the import action
// on the package's value form.
core::Result<void> action_import(test::LiveSeam& library, const Store& package) {
  auto reply = library.with_library([&](core::view::LibraryAccess& access) {
    return access.run_action("sync/import", core::json::Value{{"store", core::sync::export_package(package)}});
  });
  if (!reply) return core::fail(reply.error().message);
  return core::ok();
}

// The session's import gives what the import action gave, refusal for
// refusal, and leaves the same library and the same file behind.
TEST(LibraryExchange, ImportIsTheImportActionsOnRandomStores) {
  core::testing::TemporaryFolder folder("exchange-import");
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    core::sync::fixtures::RandomHistory random(seed);
    test::Device by_action(test::device), direct(test::device);
    for (int i = random.below(30); i > 0; --i)
      by_action.library.items.put(core::testing::song(random.below(40), "Titel " + std::to_string(i)));
    direct.library.items.document = core::library::clone_library_document(by_action.library.items.document);
    const auto action_file = folder.path() / ("action-" + std::to_string(seed) + ".json");
    const auto direct_file = folder.path() / ("direct-" + std::to_string(seed) + ".json");
    by_action.library.items.save_to(action_file);
    direct.library.items.save_to(direct_file);
    const Store package = peer_store(random, by_action.library.items.document.store);
    // Read as a session reads it: beside its own store.
    const auto read = read_package(package_text(package), &direct.library.items.document.store);
    ASSERT_TRUE(read.ok());

    const auto expected = action_import(by_action.library, package);
    const auto got = import_library(direct.context(false), *read);
    EXPECT_EQ(core::testing::message_of(got), core::testing::message_of(expected));
    EXPECT_EQ(core::sync::store_to_text(direct.library.items.document.store),
              core::sync::store_to_text(by_action.library.items.document.store));
    EXPECT_EQ(std::filesystem::exists(direct_file), std::filesystem::exists(action_file));
    EXPECT_EQ(core::testing::file_text(direct_file), core::testing::file_text(action_file));
  }
}

}  // namespace
}  // namespace peer
