/*
 * Checks how a song is shown through the selected project and profile: which stored variant
 * supplies a field, and when the view is refused instead. Each case starts from a fresh scoped
 * document, writes revisions into the document store or the scopes store, and reads back through
 * the view or the separate lookups. Refusals are compared by their full message, which tells a bad
 * selection from a variant in conflict.
 */
#include "core/scoping/view.hpp"

#include <gtest/gtest.h>

#include "core/sync/commit.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/scopes/scope_fixtures.hpp"

namespace core::scoping {
namespace {

using core::testing::message_of;

using namespace scopes::fixtures;
using sync::fixtures::sample_song;

// One text covers a selection that is deleted, forked or not there, so a match does not tell which
// of these was hit.
constexpr const char* missing =
    "Gekozen profiel/project ontbreekt of heeft verschillende versies. Kies opnieuw of los de versies op.";

// Project then personal variant; the later wins for the fields it sets, and
// without the personal flag only the project view shows.
TEST(ScopeView, LayersStack) {
  library::Data document = scopes::fixtures::scoped_document();
  const scopes::Layer project = layer_of(scopes::project_word, project_id, json::Value{{"key", "D"}, {"bpm", 100}});
  const scopes::Layer personal = layer_of(scopes::personal_word, profile_id, json::Value{{"key", "E"}});
  put(document.store, scopes::fixtures::layer_key(project, true), scopes::layer_to_value(project));
  put(document.scopes.store, scopes::fixtures::layer_key(personal, false), scopes::layer_to_value(personal));
  const records::Song song = sample_song();
  const auto shown = scope_view(document, song, true);
  ASSERT_TRUE(shown.ok()) << message_of(shown);
  // The personal variant sets no bpm, so key comes from it while bpm falls through to the
  // project's 100.
  EXPECT_EQ(shown->key, "E");
  EXPECT_EQ(shown->bpm, 100);
  const auto project_only = scope_view(document, song, false);
  EXPECT_EQ(project_only->key, "D");
  // Both variants are still stored; clearing the selection alone makes the view equal the plain
  // song.
  document.scopes.context = {};
  EXPECT_EQ(*scope_view(document, song, true), song);
}

// A deleted or missing selection fails every view, whatever the flag.
TEST(ScopeView, SelectionMustExist) {
  library::Data deleted = scopes::fixtures::scoped_document();
  const std::string key = std::string(scopes::project_prefix) + scopes::fixtures::project_id;
  // A deletion is a commit without a value on the key's current heads. It is asserted because a
  // failed commit would leave the project selectable.
  ASSERT_TRUE(
      sync::commit_change(deleted.store, key, "dev", std::nullopt, sync::item_heads(deleted.store.revisions(), key), 5)
          .ok());
  EXPECT_EQ(message_of(scope_view(deleted, sample_song(), false)), missing);
  library::Data forked = scopes::fixtures::scoped_document();
  // The other revision id makes this stand beside the definition the fixture already holds, so the
  // project is forked.
  put(forked.store, key, scopes::definition_to_value({scopes::fixtures::project_id, "Andere"}), "other:w1-0");
  EXPECT_EQ(message_of(scope_view(forked, sample_song(), true)), missing);
  library::Data no_profile = scopes::fixtures::scoped_document();
  // Only the user changes and the project stays valid, yet the view is refused with the personal
  // flag off: the profile must exist even when its variants are not asked for.
  no_profile.scopes.context.user = "0b1e6a52-7c1d-4f0e-9a53-2e8f3c1d4b77";
  EXPECT_EQ(message_of(scope_view(no_profile, sample_song(), false)), missing);
  EXPECT_EQ(message_of(selected_definitions(no_profile)), missing);
}

// A variant with two heads blocks the song until it is resolved.
TEST(ScopeView, VariantInConflict) {
  library::Data document = scopes::fixtures::scoped_document();
  const scopes::Layer a = layer_of(scopes::project_word, project_id, json::Value{{"key", "D"}});
  const scopes::Layer b = layer_of(scopes::project_word, project_id, json::Value{{"key", "F"}});
  // Both variants share scope and project and end up under one key; the differing revision ids
  // keep the second from replacing the first.
  put(document.store, scopes::fixtures::layer_key(a, true), scopes::layer_to_value(a), "dev:w1-0");
  put(document.store, scopes::fixtures::layer_key(b, true), scopes::layer_to_value(b), "other:w1-0");
  EXPECT_EQ(message_of(scope_view(document, sample_song(), true)),
            "Deze songvariant heeft verschillende versies. Los die eerst op bij Verschillende versies.");
}

// Lookups: none for a deleted variant, the read message for a broken one.
TEST(FindLayer, DeletedAndUnreadable) {
  library::Data document = scopes::fixtures::scoped_document();
  const scopes::Layer a = layer_of(scopes::project_word, project_id, json::Value::object());
  put(document.store, scopes::fixtures::layer_key(a, true), std::nullopt);
  // The lookup succeeds with an empty optional: a deleted variant is a normal answer, not an
  // error.
  EXPECT_FALSE(find_layer(document.store, scopes::project_word, scopes::fixtures::project_id, song_id)->has_value());
  library::Data broken = scopes::fixtures::scoped_document();
  put(broken.store, scopes::fixtures::layer_key(a, true), json::Value(1));
  EXPECT_EQ(message_of(find_layer(broken.store, scopes::project_word, scopes::fixtures::project_id, song_id)),
            "Songvariant ongeldig");
  // A song id stands in for a project id that has no definition.
  EXPECT_EQ(message_of(selected_definition(broken.store, "scope_project", std::string(song_id))), missing);
}

}  // namespace
}  // namespace core::scoping
