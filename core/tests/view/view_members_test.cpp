/*
 * Exercises the view over a document whose songs can carry stored variants. The first two tests
 * pass a document and the shared song list to view::scoped_songs and compare the songs to show,
 * the blocked ids and the messages. The last one hands ready-made blocked ids and messages to
 * view::view_members and checks the object built around them. Each test builds its own
 * scoped_document(), so nothing stored in one reaches another.
 */
#include "core/view/view_members.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/scopes/scope_fixtures.hpp"
#include "core/view/head_maps.hpp"

namespace core {
namespace {

using namespace scopes::fixtures;
using json::Value;
using sync::fixtures::sample_song;

// Compared byte for byte with what the view reports, so a change of wording there has to be made
// here too.
constexpr const char* in_conflict =
    "Deze songvariant heeft verschillende versies. Los die eerst op bij Verschillende versies.";

// The order matters: display_songs and blocked are both expected in the order of this list.
const std::vector<records::Song> songs{sample_song("6f9619ff-8b86-4011-b42d-000000000001", "Een"),
                                       sample_song("6f9619ff-8b86-4011-b42d-000000000002", "Twee"),
                                       sample_song("6f9619ff-8b86-4011-b42d-000000000003", "Drie"),
                                       sample_song("6f9619ff-8b86-4011-b42d-000000000004", "Vier")};

// The layer built here serves only to make the key, hence its empty object; what gets stored is
// `value`, which need not be a layer at all. Two puts for one song under different actors stand
// side by side as a conflict.
void put_variant(library::Data& document, const records::Song& song, Value value, const char* actor = "dev:w1-0") {
  const scopes::Layer layer = layer_of(scopes::project_word, project_id, Value::object(), song.id);
  put(document.store, layer_key(layer, true), std::move(value), actor);
}

Value variant_value(const records::Song& song, const char* key) {
  return scopes::layer_to_value(layer_of(scopes::project_word, project_id, Value{{"key", key}}, song.id));
}

// Songs whose variants cannot be used are shown as stored and listed once
// in `blocked`; each message comes once, in byte order.
TEST(ScopedSongs, BlockedAndErrors) {
  library::Data document = scoped_document();
  // A bare number is no layer, so this song counts as invalid rather than in conflict.
  put_variant(document, songs[0], Value(1));
  put_variant(document, songs[1], variant_value(songs[1], "D"), "dev:w1-0");
  put_variant(document, songs[1], variant_value(songs[1], "E"), "tab:w1-0");
  // A second conflicting song shows that its id is listed again in blocked while the message is
  // not repeated.
  put_variant(document, songs[2], variant_value(songs[2], "D"), "dev:w1-0");
  put_variant(document, songs[2], variant_value(songs[2], "F"), "tab:w1-0");
  // The one usable variant: a single value from a single actor, so the song is shown with key G.
  put_variant(document, songs[3], variant_value(songs[3], "G"));

  const view::ScopedSongs scoped = view::scoped_songs(document, songs);
  records::Song fourth = songs[3];
  fourth.key = "G";
  EXPECT_EQ(scoped.display_songs, Value::array({records::song_to_value(songs[0]), records::song_to_value(songs[1]),
                                                records::song_to_value(songs[2]), records::song_to_value(fourth)}));
  EXPECT_EQ(scoped.blocked, Value::array({songs[0].id, songs[1].id, songs[2].id}));
  // The conflict message comes first although the invalid song precedes it in the list, because
  // "D" sorts before "S".
  EXPECT_EQ(scoped.errors, (std::set<std::string, std::less<>>{in_conflict, "Songvariant ongeldig"}));
  EXPECT_EQ(Value(scoped.errors), Value::array({in_conflict, "Songvariant ongeldig"}));
}

// A selected profile that cannot be read blocks every song with one message.
TEST(ScopedSongs, BrokenContextBlocksAll) {
  library::Data document = scoped_document();
  // Only the selected user changes and no variant is stored, so the one error can come from
  // nothing but the context.
  document.scopes.context.user = "0b1e6a52-7c1d-4f0e-9a53-2e8f3c1d4b77";
  const view::ScopedSongs scoped = view::scoped_songs(document, songs);
  EXPECT_EQ(scoped.display_songs.size(), songs.size());
  EXPECT_EQ(scoped.blocked.size(), songs.size());
  EXPECT_EQ(scoped.errors.size(), 1u);
}

// Users come from the scope store and projects from the library store.
TEST(ViewMembers, Members) {
  const library::Data document = scoped_document();
  const Value view = view::view_members(document, Value::array({"s"}), {"b", "a"});
  EXPECT_EQ(view["blocked"], Value::array({"s"}));
  EXPECT_EQ(view["errors"], Value::array({"a", "b"}));
  EXPECT_EQ(view["context"], (Value{{"project", project_id}, {"user", profile_id}}));
  EXPECT_EQ(view["local_heads"], view::head_map(document.scopes.store));
  EXPECT_EQ(view["projects"], Value::array({Value{{"id", project_id}, {"name", "Band"}}}));
  EXPECT_EQ(view["users"], Value::array({Value{{"id", profile_id}, {"name", "Ik"}}}));
  // Together with the six keys checked above, this proves that no other key slips into the view.
  EXPECT_EQ(view.size(), 6u);
}

}  // namespace
}  // namespace core
