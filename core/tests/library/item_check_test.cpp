/*
 * Checks the answer library::import_values gives for a sync store: success when the values in its
 * revisions are sound for the kind named before the colon in their key, otherwise the message of a
 * failure. The tests build small stores with empty_store, one_item and put, and compare messages
 * through message_of, where an empty string stands for success. The last test gives the same
 * stores a second time together with the library they would go into.
 */
#include "core/library/item_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/scopes/records.hpp"
#include "core/sync/store_check.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/sync/item_values.hpp"

namespace core::sync {
namespace {

using core::testing::message_of;

using namespace fixtures;

// The format must be store_format, or the store check would answer before any value is looked at.
Store empty_store() { return Store(std::string(store_format), "lib-1"); }

// Without a value the item is stored as a deletion.
Store one_item(const std::string& key, std::optional<json::Value> value) {
  Store store = empty_store();
  put(store, key, std::move(value));
  return store;
}

// Every kind of the library store: a sound value passes, a broken one gets
// the kind's read message, one under another id the identity message.
TEST(ImportValues, EveryKind) {
  const std::string owner = "1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f";
  // The layer's id is derived from its kind, owner and song, and the matching case builds its key
  // from that id. The same layer filed under x gets the identity message.
  const scopes::Layer layer{scopes::variant_id("project", owner, song_id), song_id, owner, json::Value::object()};
  // This preset's id does match its key, preset:intro, and still gets the identity message, so
  // equal ids alone are not enough for a preset.
  json::Value preset_bad_id = preset_value();
  preset_bad_id["id"] = "intro";
  // The value is judged before its identity: {"id":"x"} under song:x gets the data message
  // although the ids agree. Sets use one message for both failures, as set:anders shows with a
  // sound set. A scope_user value is made by the same function as the scope_project one, but its
  // kind is refused in this store.
  const struct {
    std::string key;
    json::Value value;
    std::string message;
  } cases[] = {
      {"song:" + std::string(song_id), song_value(), ""},
      {"song:" + std::string(other_song_id), song_value(), "Nummeridentiteit wijkt af"},
      {"song:x", json::Value{{"id", "x"}}, "Nummergegevens ongeldig"},
      {"song:x", song_value("x"), "Nummergegevens ongeldig"},  // the song check's own message
      {"set:3c5e7a90-1b2d-4e6f-8a9b-0c1d2e3f4a5b", setlist_value(), ""},
      {"set:anders", setlist_value(), "Zezododagegevens ongeldig"},
      {"set:", json::Value(1), "Zezododagegevens ongeldig"},
      {"preset:a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d", preset_value(), ""},
      {"preset:intro", preset_bad_id, "Presetidentiteit wijkt af"},
      {"preset:x", json::Value::array(), "Presetgegevens ongeldig"},
      {"device:9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d", device_value(), ""},
      {"device:d2", device_value(), "Apparaatidentiteit wijkt af"},
      {"device:d1", json::Value{{"id", "d1"}}, "MIDI-apparaat ongeldig"},
      {event_key(), event_value(), ""},
      {"agenda:x", event_value(), "Afspraakidentiteit wijkt af"},
      {"source_layout:5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b", layout_value(), ""},
      {"source_layout:x", layout_value(), "Bronlayout-identiteit wijkt af"},
      {"source_layout:x", layout_value("x"), "Bronlayout ongeldig"},
      {"scope_project:" + owner, scopes::definition_to_value({owner, "Band"}), ""},
      {"project_override:" + layer.id, scopes::layer_to_value(layer), ""},
      {"project_override:x", scopes::layer_to_value(layer), "Variantidentiteit wijkt af"},
      {"scope_user:" + owner, scopes::definition_to_value({owner, "Ik"}), "Onbekend bibliotheekitem"},
      {"foo:1", json::Value(1), "Onbekend bibliotheekitem"},
  };
  // Each case gets a store with one item, so no other item can cause the message.
  for (const auto& c : cases)
    EXPECT_EQ(message_of(library::import_values(one_item(c.key, c.value))), c.message) << c.key;
}

// Deletions pass under any key, also keys of no kind.
TEST(ImportValues, DeletionsPass) {
  // With a value, both of these kinds are refused as unknown items in EveryKind; without one, the
  // kind does not matter.
  EXPECT_TRUE(library::import_values(one_item("foo:1", std::nullopt)).ok());
  EXPECT_TRUE(library::import_values(one_item("scope_user:1", std::nullopt)).ok());
}

// Every stored revision counts: an old broken song fails a repaired item.
TEST(ImportValues, ReadsOldRevisions) {
  Store store = empty_store();
  const std::string key = "song:" + std::string(song_id);
  json::Value broken = song_value();
  broken["bpm"] = 0;
  // The repaired revision names the old one as its parent and so replaces it as the head. The
  // sound head must not hide the broken value behind it.
  const Revision old(key, "dev:w1-0", {}, broken);
  const Revision repaired(key, "dev:w2-0", {old.revision_id()}, song_value());
  store.set_item(key, {{old.revision_id(), old}, {repaired.revision_id(), repaired}});
  EXPECT_EQ(message_of(library::import_values(store)), "Nummergegevens ongeldig");
  EXPECT_EQ(message_of(library::validate_and_import(store)), "Nummergegevens ongeldig");
}

// The store check comes first and keeps its own message.
TEST(ImportValues, StoreCheckFirst) {
  // This store fails twice: its format is not the expected one, and foo is no known kind. The
  // message must be the one validate_store gives on its own.
  Store other(std::string("divadi-sync-2"), "lib-1");
  put(other, "foo:1", json::Value(1));
  const auto expected = message_of(validate_store(other));
  // Guards the comparison below, which would also hold if both checks let the store through.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(message_of(library::import_values(other)), expected);
}

// Beside the library it goes into, a store gets the answer it gets alone:
// only the revisions it shares with that library are spared, not new ones
// of the same items.
TEST(ImportValues, BesideTheLibraryTheSameAnswer) {
  Store held = empty_store();
  put(held, "song:" + std::string(song_id), song_value());
  put(held, "song:" + std::string(other_song_id), song_value(other_song_id));
  json::Value broken = song_value();
  broken["bpm"] = 0;
  // The changes are plain function pointers, so the lambdas cannot capture anything and get the
  // broken song as an argument.
  const struct {
    const char* what;
    void (*change)(Store&, const json::Value&);
    std::string message;
  } cases[] = {
      {"the library itself", [](Store&, const json::Value&) {}, ""},
      {"a broken version of a held song",
       [](Store& s, const json::Value& bad) { put(s, "song:" + std::string(song_id), bad, "dev:w2-0"); },
       "Nummergegevens ongeldig"},
      {"an unknown item", [](Store& s, const json::Value&) { put(s, "foo:1", json::Value(1)); },
       "Onbekend bibliotheekitem"},
      {"two failures: the first in key order",
       [](Store& s, const json::Value& bad) {
         // The first put files a song with song_id under other_song_id, an identity failure; the
         // second adds a song with bpm 0, a data failure. The expected message needs other_song_id
         // to sort before song_id.
         put(s, "song:" + std::string(other_song_id), song_value(), "dev:w2-0");
         put(s, "song:" + std::string(song_id), bad, "dev:w2-0");
       },
       "Nummeridentiteit wijkt af"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps held unchanged, so it can serve as the library in the
    // second call.
    Store incoming = held;
    c.change(incoming, broken);
    EXPECT_EQ(message_of(library::import_values(incoming)), c.message);
    // Passing held may only save work on shared revisions; the message must be the same as without
    // it.
    EXPECT_EQ(message_of(library::import_values(incoming, held)), c.message);
  }
}

}  // namespace
}  // namespace core::sync
