/*
 * Imports packages into libraries by three routes: a JSON value holding a store, a bare text, and
 * a payload that wraps the text. Most tests build small libraries, commit changes with fixed clock
 * values so that the outcome is repeatable, import, and then check the counts and the exported
 * text. That text stands for the whole store: equal texts show that two libraries agree, or that a
 * refused import left nothing behind.
 */
#include "core/library/package_actions.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/sync/commit.hpp"
#include "core/sync/package.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/sync/item_values.hpp"

namespace core::sync {
namespace {

using core::testing::message_of;

using namespace fixtures;

// Builds a library kept in memory: with no path and the flag set, an import has no file to write.
// Each song is committed without parents, as the first revision of its item, so the ids given
// should differ. The clock goes up before each commit: the first song gets 1,001, the second
// 1,002.
library::LibraryState library_with_songs(std::initializer_list<const char*> ids) {
  library::LibraryState state{library::first_start_document("5f0c3a6e-2b1d-4c8e-9a7f-6e5d4c3b2a19"), "", true};
  std::uint64_t clock = 1'000;
  for (const char* id : ids)
    EXPECT_TRUE(commit_change(state.document.store, "song:" + std::string(id), "pc", song_value(id), {}, ++clock).ok());
  return state;
}

json::Value text_payload(std::string text) { return json::Value{{"text", std::move(text)}}; }

// Export from one library, import into another, export again: the same text;
// a second import of the same package adds nothing.
TEST(ImportPackage, RoundTripAndRepeat) {
  const library::LibraryState source = library_with_songs({song_id, other_song_id});
  library::LibraryState target = library_with_songs({});
  const auto first = library::import_package(target, json::Value{{"store", library::export_library(source.document)}});
  ASSERT_TRUE(first.ok()) << message_of(first);
  // The count is of revisions: two songs with one revision each give 2. Nothing is joined, as the
  // target held no heads to join them with.
  EXPECT_EQ(first->added, 2u);
  EXPECT_EQ(first->latest_joined, 0u);
  EXPECT_EQ(library::export_library_text(target.document), library::export_library_text(source.document));
  // The repeat goes by the text route, so it also shows that both routes recognise the same
  // revisions.
  const auto again = library::import_package_text(target, export_text(source.document.store));
  ASSERT_TRUE(again.ok()) << message_of(again);
  EXPECT_EQ(again->added, 0u);
  EXPECT_EQ(export_text(target.document.store), export_text(source.document.store));
}

// A fork on both sides is merged by the import, the same on every device.
TEST(ImportPackage, MergesForks) {
  library::LibraryState a = library_with_songs({song_id});
  library::LibraryState b = library_with_songs({});
  ASSERT_TRUE(library::import_package(b, json::Value{{"store", library::export_library(a.document)}}).ok());
  const std::string key = "song:" + std::string(song_id);
  // Taken once, before either edit, and used for both commits: each then follows the same revision
  // without knowing the other, which makes the fork. Taking the heads again between the commits
  // would not change b, but b must already hold this revision, hence the import above.
  const auto heads = item_heads(a.document.store.revisions(), key);
  auto changed = [&](const char* title) { return records::song_to_value(sample_song(song_id, title)); };
  ASSERT_TRUE(commit_change(a.document.store, key, "pc", changed("A"), heads, 5'000).ok());
  ASSERT_TRUE(commit_change(b.document.store, key, "tab", changed("B"), heads, 6'000).ok());
  const auto into_a = library::import_package(a, json::Value{{"store", library::export_library(b.document)}});
  ASSERT_TRUE(into_a.ok()) << message_of(into_a);
  // b sends the shared first revision and "B". Only "B" is new to a, so added is 1; the merge that
  // joins "A" and "B" is made here and counted apart.
  EXPECT_EQ(into_a->added, 1u);
  EXPECT_EQ(into_a->latest_joined, 1u);
  const auto into_b = library::import_package(b, json::Value{{"store", library::export_library(a.document)}});
  // a now sends the first revision, "A", "B" and the merge. b lacks "A" and the merge, so 2 are
  // added, and with the merge already among them there is nothing left to join.
  EXPECT_EQ(into_b->added, 2u);
  EXPECT_EQ(into_b->latest_joined, 0u);
  EXPECT_EQ(export_text(a.document.store), export_text(b.document.store));
}

// The text of a package that shares some revisions with the library and
// forks another, read against the library's store, imports as its value does.
TEST(ImportPackage, TextAndValueAgree) {
  library::LibraryState source = library_with_songs({song_id, other_song_id});
  library::LibraryState by_value = library_with_songs({});
  ASSERT_TRUE(library::import_package(by_value, json::Value{{"store", library::export_library(source.document)}}).ok());
  // A clone gives the second target its own document with the same revisions, so any later
  // difference comes from the route of the import.
  library::LibraryState by_text{library::clone_library_document(by_value.document), "", true};
  const std::string key = "song:" + std::string(song_id);
  const auto heads = item_heads(source.document.store.revisions(), key);
  const auto titled = [&](const char* title) { return records::song_to_value(sample_song(song_id, title)); };
  ASSERT_TRUE(commit_change(source.document.store, key, "pc", titled("A"), heads, 5'000).ok());
  // Both targets get the same edit with the same device, parents and clock; otherwise their stores
  // would differ before the imports and the last comparison would mean nothing.
  for (auto* target : {&by_value, &by_text})
    ASSERT_TRUE(commit_change(target->document.store, key, "tab", titled("B"), heads, 6'000).ok());
  const auto value = library::import_package(by_value, json::Value{{"store", library::export_library(source.document)}});
  const auto text = library::import_package_text(by_text, export_text(source.document.store));
  ASSERT_TRUE(value.ok() && text.ok()) << message_of(value) << message_of(text);
  EXPECT_EQ(text->added, value->added);
  EXPECT_EQ(text->latest_joined, value->latest_joined);
  // Both first revisions are shared already, so only the source's "A" is new.
  EXPECT_EQ(text->added, 1u);
  EXPECT_EQ(export_text(by_text.document.store), export_text(by_value.document.store));
}

// Refusals answer their message and leave the library as it was.
TEST(ImportPackage, RefusalsChangeNothing) {
  library::LibraryState state = library_with_songs({song_id});
  // Holds a proper song, so its differing library name is the only reason left to refuse it.
  Store other(std::string(store_format), "andere");
  put(other, "song:" + std::string(other_song_id), song_value(other_song_id));
  // Carries a library name that passes that check, so the refusal has to come from the unknown
  // kind of key.
  Store unknown(std::string(store_format), "divadi");
  put(unknown, "foo:1", json::Value(1));
  const std::string before = export_text(state.document.store);
  // The flag picks the route: true for a payload with text, false for one with a store. The last
  // two rows stand on either side of the size limit: one byte over is too large, while exactly the
  // limit in spaces gets past the size check and fails as an empty package.
  const struct {
    json::Value payload;
    bool text;
    std::string message;
  } cases[] = {
      {json::Value::object(), false, "Synchronisatiepakket ongeldig"},
      {json::Value{{"store", nullptr}}, false, "Synchronisatiepakket ongeldig"},
      {json::Value::array(), false, "Synchronisatiepakket ongeldig"},
      {json::Value{{"store", export_package(other)}}, false, "Bibliotheken horen niet bij elkaar"},
      {json::Value{{"store", export_package(unknown)}}, false, "Onbekend bibliotheekitem"},
      {json::Value{{"text", 5}}, true, "Synchronisatietekst ontbreekt"},
      {json::Value::object(), true, "Synchronisatietekst ontbreekt"},
      {text_payload(""), true, "Synchronisatiepakket ongeldig"},
      {text_payload("  \t"), true, "Synchronisatiepakket ongeldig"},
      {text_payload(std::string(sync::max_package_text_bytes + 1, 'x')), true, "Synchronisatiepakket is te groot"},
      {text_payload(std::string(sync::max_package_text_bytes, ' ')), true, "Synchronisatiepakket ongeldig"},
  };
  for (const auto& c : cases) {
    const auto result =
        c.text ? library::import_text_payload(state, c.payload) : library::import_package(state, c.payload);
    // Cut to 80 characters, because two of the payloads hold megabytes.
    EXPECT_EQ(message_of(result), c.message) << c.payload.dump().substr(0, 80);
    EXPECT_EQ(export_text(state.document.store), before);
  }
}

// A leading byte-order mark is dropped; a text of exactly 6 MiB is read.
TEST(ImportPackage, TextEdges) {
  const library::LibraryState source = library_with_songs({song_id});
  library::LibraryState target = library_with_songs({});
  const std::string text = export_text(source.document.store);
  // The three bytes are the UTF-8 byte-order mark.
  const auto with_mark = library::import_package_text(target, "\xEF\xBB\xBF" + text);
  ASSERT_TRUE(with_mark.ok()) << message_of(with_mark);
  EXPECT_EQ(with_mark->added, 1u);
  // Fills the text up to the limit with line feeds, which JSON allows after a value. The target
  // holds the song by now, so only the acceptance is checked, not a count.
  std::string padded = text + std::string(sync::max_package_text_bytes - text.size(), '\n');
  EXPECT_TRUE(library::import_package_text(target, padded).ok());
}

// A failed save leaves the live library as before the import.
TEST(ImportPackage, FailedSaveRestores) {
  const library::LibraryState source = library_with_songs({song_id});
  library::LibraryState target = library_with_songs({});
  // Turns saving on, which library_with_songs leaves off; without this the import would succeed in
  // memory.
  target.no_file = false;
  target.path = "library.json";  // no folder: the save refuses
  const auto result = library::import_package(target, json::Value{{"store", library::export_library(source.document)}});
  EXPECT_EQ(message_of(result), "Opslagmap ontbreekt");
  EXPECT_TRUE(target.document.store.revisions().empty());
}

// The number is padded to twelve digits, so 250 ends in 000000000250. The id is 36 characters long
// and the buffer has one more for the closing null.
std::string numbered_song_id(int n) {
  char id[37];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
  return id;
}

// Read against the library's own store, as a band session reads a peer's
// answer, a package shares every item it leaves as it was, across the many
// parts a large store is kept in. The items it changes are still checked
// and taken in; the library's own text adds nothing and leaves the store
// itself in place.
TEST(ImportPackage, ReadAgainstTheLibraryChecksWhatItChanges) {
  library::LibraryState state = library_with_songs({});
  for (int n = 0; n < 400; ++n) {
    const std::string id = numbered_song_id(n);
    ASSERT_TRUE(commit_change(state.document.store, "song:" + id, "pc", song_value(id), {}, 1'000 + n).ok());
  }
  const std::string changed_key = "song:" + numbered_song_id(250);
  // Edits a copy of the store and answers its text, so the live library does not yet hold the
  // change when that text is imported.
  const auto with_change = [&](json::Value value) {
    Store changed = state.document.store;
    const auto heads = item_heads(changed.revisions(), changed_key);
    EXPECT_TRUE(commit_change(changed, changed_key, "tab", std::move(value), heads, 9'000).ok());
    return export_text(changed);
  };
  const std::string own = export_text(state.document.store);
  // The value of song 251 under the key of song 250: the commit takes it, and the import has to
  // notice that the two ids disagree.
  const std::string forged = with_change(song_value(numbered_song_id(251)));
  const std::string edited = with_change(records::song_to_value(sample_song(numbered_song_id(250), "Nieuw")));
  // Kept for its stamp, which the live store should still share after an import that changes
  // nothing.
  const Store before = state.document.store;

  const auto same = library::import_package_text(state, own);
  ASSERT_TRUE(same.ok()) << message_of(same);
  EXPECT_EQ(same->added, 0u);
  EXPECT_TRUE(state.document.store.stamp() == before.stamp());

  EXPECT_EQ(message_of(library::import_package_text(state, forged)), "Nummeridentiteit wijkt af");
  EXPECT_TRUE(state.document.store.stamp() == before.stamp());

  const auto taken = library::import_package_text(state, edited);
  ASSERT_TRUE(taken.ok()) << message_of(taken);
  // The text holds 401 revisions, the 400 songs and one edit; only the edit is new.
  EXPECT_EQ(taken->added, 1u);
  // The edit follows the song's only head, so no merge is made and the library ends up with
  // exactly the imported text.
  EXPECT_EQ(export_text(state.document.store), edited);
}

// The reply lists the counts and the state view.
TEST(ImportPackage, Reply) {
  // The state goes in as a JSON value, not as quoted text.
  EXPECT_EQ(library::import_reply({3, 1}, json::Value{{"songs", 0}}).dump(),
            R"({"added":3,"latest_joined":1,"state":{"songs":0}})");
}

}  // namespace
}  // namespace core::sync
