/*
 * Checks the label and head count shown for an item in conflict, and the name table and key list
 * that go with them. library() makes a document with one known song, add_heads gives a key several
 * heads, and summary_of collects song titles and owner names from that same document before it
 * asks for the summary. A conflict in a song or owner therefore also changes the labels of the
 * variants that refer to it. The tests use both stores, and scoping::store_for_key picks the one a
 * key belongs to.
 */
#include "core/conflicts/summaries.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/library/library_lists.hpp"
#include "core/scopes/records.hpp"
#include "core/scoping/routing.hpp"
#include "core/tests/scopes/scope_fixtures.hpp"

namespace core::conflicts {
namespace {

using namespace scopes::fixtures;
using sync::fixtures::other_song_id;
using Versions = std::vector<std::optional<json::Value>>;

const std::string song_key = "song:" + std::string(song_id);
const std::string profile_key = std::string(scopes::user_prefix) + profile_id;
const std::string project_key = std::string(scopes::project_prefix) + project_id;

// Adds each version as a head of its own to the store that holds `key`.
void add_heads(library::Data& document, const std::string& key, const Versions& versions) {
  // Every value gets an actor of its own, dev1, dev2 and so on, so that equal values, such as two
  // deletions, still become two heads. The count restarts at each call, so the heads of one key
  // belong in one call.
  int device = 0;
  for (const auto& value : versions)
    put(scoping::store_for_key(document, key), key, value, "dev" + std::to_string(++device) + ":w1-0");
}

// The scoped document with the song "Zaterdag" and, for every `extra`
// entry, further heads of that item.
library::Data library(const std::vector<std::pair<std::string, Versions>>& extra = {}) {
  library::Data document = scoped_document();
  // The song has one head here. An `extra` entry for song_key with a single version therefore
  // already puts it in conflict, and the same goes for a profile that the scoped document holds.
  put(document.store, song_key, sync::fixtures::song_value());
  for (const auto& [key, versions] : extra) add_heads(document, key, versions);
  return document;
}

// Both name tables are built anew from `document`, so changes made by a test count at once. The
// result is empty when the key has fewer than two heads.
std::optional<ConflictSummary> summary_of(const library::Data& document, const std::string& key) {
  return conflict_summary(song_titles(library::all_songs(document)), scope_owner_names(document), key,
                          scoping::store_for_key(document, key));
}

// The id "v" matches the end of the keys used below. `key` lets two versions differ while song and
// owner, which make the label, stay the same.
json::Value variant(const std::string& song, const std::string& owner, const char* key = "D") {
  return json::Value{{"id", "v"}, {"song_id", song}, {"owner_id", owner}, {"fields", {{"key", key}}}};
}

// The label of every kind of conflicting item, fallbacks included.
TEST(ConflictSummary, Labels) {
  // The prefix decides where the owner is looked up: a personal variant among the profiles, a
  // project variant among the projects. With project_id as its owner, a personal variant gets the
  // song title alone.
  const std::string personal = std::string(scopes::personal_layer_prefix) + "v";
  const std::string project = std::string(scopes::project_layer_prefix) + "v";
  const std::string unknown_profile = std::string(scopes::user_prefix) + "p2";
  const struct {
    const char* what;
    std::string key;
    Versions heads;
    // Other items that the label depends on, such as the song or the owner. They do not count in
    // the expected number of versions.
    std::vector<std::pair<std::string, Versions>> extra;
    const char* name;
  } cases[] = {
      {"edited and deleted", "set:a", {json::Value{{"name", "Kroeg"}}, std::nullopt}, {}, "Kroeg"},
      {"every head deleted", "set:a", {std::nullopt, std::nullopt}, {}, "Verwijderd item"},
      {"objects without a name", "agenda:a", {json::Value{{"x", 1}}, json::Value{{"y", 2}}}, {}, "Bewaarde gegevens"},
      {"values that are no objects", "song:b", {json::Value(5), json::Value("tekst")}, {}, "Bewaarde gegevens"},
      {"title before name",
       "song:b",
       {json::Value{{"name", "N"}, {"title", "T"}}, json::Value{{"title", "T"}}},
       {},
       "T"},
      {"a title that is no text",
       "song:b",
       {json::Value{{"title", 5}, {"summary", "S"}}, json::Value{{"summary", "S"}}},
       {},
       "S"},
      {"name in the source fields",
       "device:a",
       {json::Value{{"source_fields", {{"name", "Nord"}}}}, json::Value{{"source_fields", {{"name", "Nord"}}}}},
       {},
       "Nord"},
      {"personal variant",
       personal,
       {variant(song_id, profile_id), variant(song_id, profile_id, "E")},
       {},
       "Zaterdag \xc2\xb7 Ik"},
      {"project variant",
       project,
       {variant(song_id, project_id), variant(song_id, project_id, "E")},
       {},
       "Zaterdag \xc2\xb7 Band"},
      {"a song id over a title",
       project,
       {json::Value{{"title", "X"}, {"song_id", song_id}}, json::Value{{"title", "X"}}},
       {},
       "Zaterdag"},
      {"variant of a missing song",
       personal,
       {variant(other_song_id, profile_id), std::nullopt},
       {},
       "Nummer niet beschikbaar \xc2\xb7 Ik"},
      {"variant of a song in conflict",
       personal,
       {variant(song_id, profile_id), std::nullopt},
       {{song_key, {sync::fixtures::song_value()}}},
       "Nummer niet beschikbaar \xc2\xb7 Ik"},
      {"owner unknown", personal, {variant(song_id, "p9"), std::nullopt}, {}, "Zaterdag"},
      {"profile owner looked up among projects",
       personal,
       {variant(song_id, project_id), std::nullopt},
       {},
       "Zaterdag"},
      {"owner in conflict",
       personal,
       {variant(song_id, profile_id), std::nullopt},
       {{profile_key, {scopes::definition_to_value({profile_id, "Jij"})}}},
       "Zaterdag \xc2\xb7 Profiel/project met verschillende namen"},
      {"owner deleted",
       personal,
       {variant(song_id, "p2"), std::nullopt},
       {{unknown_profile, {std::nullopt}}},
       "Zaterdag \xc2\xb7 Verwijderd profiel/project"},
  };
  for (const auto& c : cases) {
    // A new document for each case, since several cases use the same key and their heads would
    // otherwise add up to more than two.
    library::Data document = library(c.extra);
    add_heads(document, c.key, c.heads);
    const auto summary = summary_of(document, c.key);
    ASSERT_TRUE(summary.has_value()) << c.what;
    // Each case gives its key two heads, and a deletion counts as one. In "title before name" both
    // heads lead to "T", so the result does not depend on which revision id sorts first; the next
    // test covers that order.
    EXPECT_EQ(*summary, (ConflictSummary{c.key, c.name, 2})) << c.what;
  }
}

// The first head in revision-id order that names itself gives the label.
TEST(ConflictSummary, LowerRevisionIdWins) {
  library::Data document = library();
  put(document.store, "song:b", json::Value{{"title", "Links"}}, "pc:w1-0");
  put(document.store, "song:b", json::Value{{"title", "Rechts"}}, "tab:w1-0");
  put(document.store, "song:b", std::nullopt, "fon:w1-0");
  const auto& revisions = document.store.revisions().find("song:b")->second;
  // The test does not know beforehand which id is lower, so it reads the expected title from the
  // store. All three revisions are heads, so the first one with a value is the head that must give
  // the label.
  std::string first_titled;
  for (const auto& [id, revision] : revisions)  // ascending ids
    if (revision.value() != nullptr) {
      first_titled = (*revision.value())["title"].get<std::string>();
      break;
    }
  // The deletion gives no label but is counted, hence 3.
  EXPECT_EQ(summary_of(document, "song:b"), (ConflictSummary{"song:b", first_titled, 3}));
  EXPECT_EQ(conflict_summary_to_value(*summary_of(document, "song:b")),
            (json::Value{{"id", "song:b"}, {"name", first_titled}, {"versions", 3}}));
}

// Items with one head, or none at all, have no summary.
TEST(ConflictSummary, NoneWithoutConflict) {
  const library::Data document = library();
  EXPECT_FALSE(summary_of(document, song_key).has_value());
  EXPECT_FALSE(summary_of(document, "song:missing").has_value());
}

// Every profile and project key gets a name, or the label that says why not.
TEST(ScopeOwnerNames, NamesAndFallbacks) {
  // The profile already has a definition in the scoped document, so "Jij" is a second head and the
  // table shows the label for differing names.
  library::Data document = library({{profile_key, {scopes::definition_to_value({profile_id, "Jij"})}}});
  // An empty name is still a text and is kept as "", while the name 5 further down is no text and
  // gets the label of a deleted owner.
  put(document.scopes.store, std::string(scopes::user_prefix) + "leeg", json::Value{{"id", "leeg"}, {"name", ""}});
  put(document.scopes.store, std::string(scopes::user_prefix) + "weg", std::nullopt);
  put(document.store, std::string(scopes::project_prefix) + "raar", json::Value{{"name", 5}});
  // A profile key in the library store. Profiles are read from the scope store only, so this one
  // must be missing from the table; comparing the whole table shows that.
  put(document.store, std::string(scopes::user_prefix) + "gedeeld", json::Value{{"name", "Niet hier"}});
  const NameTable expected{
      {project_key, "Band"},
      {std::string(scopes::project_prefix) + "raar", "Verwijderd profiel/project"},
      {profile_key, "Profiel/project met verschillende namen"},
      {std::string(scopes::user_prefix) + "leeg", ""},
      {std::string(scopes::user_prefix) + "weg", "Verwijderd profiel/project"},
  };
  EXPECT_EQ(scope_owner_names(document), expected);
}

// Keys of the scope store come after every key of the library store.
TEST(ConflictedKeys, LibraryStoreFirst) {
  library::Data document = library();
  const std::string personal = std::string(scopes::personal_layer_prefix) + "v";
  // The keys are added in another order than expected below, so the result cannot simply follow
  // insertion. Within the library store "agenda:a" sorts before "song:z", and the song with one
  // head is left out.
  add_heads(document, personal, {variant(song_id, profile_id), std::nullopt});
  add_heads(document, "song:z", {json::Value(1), json::Value(2)});
  add_heads(document, "agenda:a", {json::Value(1), json::Value(2)});
  EXPECT_EQ(conflicted_keys(document), (std::vector<std::string>{"agenda:a", "song:z", personal}));
}

}  // namespace
}  // namespace core::conflicts
