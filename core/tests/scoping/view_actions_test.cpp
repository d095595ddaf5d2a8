/*
 * Drives the view actions from end to end: a path and a JSON body go in, and a result or an exact
 * refusal comes out, with the library state changed in place. Most bodies repeat the context the
 * caller last saw, and saves and deletes also carry the item's heads, so that a request based on
 * stale data is refused. The helpers read both from the document at the moment of the call; a body
 * built before an earlier action would be out of date. Refusal tests also compare the state
 * afterwards where a partial change could slip through.
 */
#include "core/scoping/view_actions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/scopes/layer_check.hpp"
#include "core/scopes/records.hpp"
#include "core/sync/commit.hpp"
#include "core/sync/package.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/scopes/scope_fixtures.hpp"

namespace core::scoping {
namespace {

using core::testing::message_of;

using namespace scopes::fixtures;
using sync::fixtures::sample_song;

// A well-formed id that the starting library does not hold, so it serves both for creating items
// and for asking after missing ones.
constexpr const char* new_id = "2e3f4a5b-6c7d-4e8f-9a0b-1c2d3e4f5a6b";
constexpr const char* odd_song_id = "lied-7";

// Stands in for the full state view and shows just the context, so a test can compare the whole
// answer of a successful selection.
json::Value test_view(const library::Data& document) {
  return json::Value{{"view", context_to_value(document.scopes.context)}};
}

const ViewInputs inputs{1'000, test_view};

// A document with a selected profile and project and two songs, one of them
// with an id that is no UUID text.
library::LibraryState library() {
  // The empty path and the true flag let actions succeed without a file on disk; FailedSave
  // changes both to make the save itself fail.
  library::LibraryState state{scopes::fixtures::scoped_document(), "", true};
  put(state.document.store, "song:" + std::string(song_id), records::song_to_value(sample_song()));
  put(state.document.store, std::string("song:") + odd_song_id, records::song_to_value(sample_song(odd_song_id)));
  return state;
}

json::Value context_of(const library::Data& document) { return context_to_value(document.scopes.context); }

// Gives the current heads in the form a save or delete expects. An item that was never stored
// gives an empty array, which is how a request says it expects no earlier version.
json::Value heads_json(const sync::Store& store, const std::string& key) {
  json::Value out = json::Value::array();
  for (const auto& head : sync::item_heads(store.revisions(), key)) out.push_back(head);
  return out;
}

Result<json::Value> run(library::LibraryState& state, std::string_view path, json::Value body) {
  return run_view_action(state, path, std::move(body), nullptr, inputs);
}

// Enough for opening a variant as it stands. Saving also needs fields and heads, which the tests
// add to this body.
json::Value layer_body(const library::Data& document, const char* kind, const std::string& song = song_id) {
  return json::Value{{"kind", kind}, {"song_id", song}, {"context", context_of(document)}};
}

// Paths are compared whole and byte for byte.
TEST(ViewActions, UnknownPaths) {
  library::LibraryState state = library();
  // A trailing slash, a capital letter and an empty path are each refused, so paths are not
  // normalised before they are looked up.
  for (const char* path : {"view/layer/", "View/layer", "view/unknown", ""})
    EXPECT_EQ(message_of(run(state, path, json::Value::object())), "Onbekende weergaveactie") << path;
}

// Selecting: the expected context must hold, new ids must be well formed and
// stored; success saves the new context and answers the state view.
TEST(ViewSettings, Selecting) {
  library::LibraryState state = library();
  const json::Value current = context_of(state.document);
  const json::Value none{{"user", nullptr}, {"project", nullptr}};
  // The first row asks for a valid empty context but expects the wrong current one, so only the
  // stale expectation can refuse it. "x" fails on its form, while new_id is well formed and fails
  // because nothing is stored under it. A context may leave out a member, but an unknown one such
  // as kleur is refused.
  const struct {
    json::Value body;
    std::string message;
  } refusals[] = {
      {json::Value{{"expected", none}, {"context", none}},
       "De actieve weergave is intussen veranderd. Open de variant opnieuw."},
      {json::Value{{"expected", current}, {"context", {{"user", "x"}}}}, "Weergaveprofiel ongeldig"},
      {json::Value{{"expected", current}, {"context", {{"project", new_id}}}},
       "Gekozen profiel/project ontbreekt of heeft verschillende versies. Kies opnieuw of los de versies op."},
      {json::Value{{"expected", current}}, "Weergavekeuze ongeldig"},
      {json::Value{{"expected", current}, {"context", {{"kleur", 1}}}}, "Weergavekeuze ongeldig"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(message_of(run(state, "view/settings", c.body)), c.message) << c.body.dump();
    EXPECT_EQ(context_of(state.document), current);
  }
  // The body may also be an array, in the order expected, context.
  const auto cleared = run(state, "view/settings", json::Value::array({current, none}));
  ASSERT_TRUE(cleared.ok()) << message_of(cleared);
  EXPECT_EQ(*cleared, (json::Value{{"view", none}}));
  EXPECT_EQ(context_of(state.document), none);
}

// Saving definitions: a new one with no heads, refused twice with the same
// stale heads; the name and id rules.
TEST(ViewDefinitions, Save) {
  library::LibraryState state = library();
  // The heads are always empty here, which claims that the item does not exist yet. That is true
  // for the first save of new_id and false for the second.
  auto body = [&](const char* kind, std::string id, json::Value name) {
    return json::Value{{"kind", kind},
                       {"id", std::move(id)},
                       {"name", std::move(name)},
                       {"heads", json::Value::array()},
                       {"context", context_of(state.document)}};
  };
  ASSERT_TRUE(run(state, "view/definition/save", body("project", new_id, "Tour")).ok());
  // A project definition has to land in the library store, not in the scope store that holds the
  // personal ones.
  const auto stored = state.document.store.revisions().find(std::string(scopes::project_prefix) + new_id);
  ASSERT_NE(stored, state.document.store.revisions().end());
  // Taken after the first save, so each refusal below is measured against a document that already
  // holds the new project.
  const std::string text_before = library::library_document_to_text(state.document);
  // The first row repeats the save that just succeeded, and its empty heads are now stale. A
  // braced id gets through the definition check but is refused as an item identity, whereas the
  // urn:uuid form after the loop is accepted. The array row stops after the heads and so lacks the
  // context.
  const struct {
    json::Value body;
    std::string message;
  } refusals[] = {
      {body("project", new_id, "Tour"), "Dit item is gewijzigd. Lees de versies opnieuw."},
      {body("personal", new_id, " Ik"), "Profiel-/projectnaam ongeldig"},
      {body("personal", new_id, nullptr), "Naam ontbreekt"},
      {body("band", new_id, "Ik"), "Kies een persoonlijke of projectweergave"},
      {body("personal", "geen-uuid", "Ik"), "Profiel-/projectidentiteit ongeldig"},
      {body("personal", std::string("{") + new_id + "}", "Ik"), "Ongeldige item- of apparaatidentiteit"},
      {json::Value::array({"personal", new_id, "Ik", json::Value::array()}), "Profiel-/projectkeuze ongeldig"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(message_of(run(state, "view/definition/save", c.body)), c.message) << c.body.dump();
    EXPECT_EQ(library::library_document_to_text(state.document), text_before);
  }
  EXPECT_TRUE(run(state, "view/definition/save", body("personal", "urn:uuid:" + std::string(new_id), "Ik")).ok());
}

// Deleting the selected profile clears it from the context in the same save;
// a second delete finds nothing to delete.
TEST(ViewDefinitions, Delete) {
  library::LibraryState state = library();
  const std::string key = std::string(scopes::user_prefix) + scopes::fixtures::profile_id;
  // Built anew for each call. The second delete thus sends the heads left by the first one and the
  // context without the profile, so its refusal is not about stale data.
  auto body = [&] {
    return json::Value{{"kind", "personal"},
                       {"id", scopes::fixtures::profile_id},
                       {"heads", heads_json(state.document.scopes.store, key)},
                       {"context", context_of(state.document)}};
  };
  ASSERT_TRUE(run(state, "view/definition/delete", body()).ok());
  EXPECT_FALSE(state.document.scopes.context.user.has_value());
  // Only the deleted profile leaves the selection; the project stays selected.
  EXPECT_EQ(state.document.scopes.context.project, scopes::fixtures::project_id);
  EXPECT_EQ(message_of(run(state, "view/definition/delete", body())),
            "Profiel/project ontbreekt of heeft een conflict");
  const std::string project_key = std::string(scopes::project_prefix) + scopes::fixtures::project_id;
  // Adds a revision under another revision id beside the one from the fixture, without making one
  // the parent of the other. The project then has two heads.
  put(state.document.store, project_key, scopes::definition_to_value({scopes::fixtures::project_id, "Ander"}),
      "b:w1-0");
  // All current heads are sent, so the request is up to date and the conflict itself is what
  // blocks the delete.
  const json::Value forked{{"kind", "project"},
                           {"id", scopes::fixtures::project_id},
                           {"heads", heads_json(state.document.store, project_key)},
                           {"context", context_of(state.document)}};
  EXPECT_EQ(message_of(run(state, "view/definition/delete", forked)),
            "Profiel/project ontbreekt of heeft een conflict");
}

// Opening a variant: an empty one first; a personal one inherits the
// project's values.
TEST(ViewLayer, Open) {
  library::LibraryState state = library();
  const auto empty = run(state, "view/layer", layer_body(state.document, "project"));
  ASSERT_TRUE(empty.ok()) << message_of(empty);
  EXPECT_EQ((*empty)["fields"], json::Value::object());
  EXPECT_EQ((*empty)["heads"], json::Value::array());
  EXPECT_EQ((*empty)["name"], "Band");
  // The id is worked out from word, owner and song even though nothing is stored yet, so the
  // answer already names the item a later save will write.
  EXPECT_EQ((*empty)["id"], scopes::variant_id("project", scopes::fixtures::project_id, song_id));
  // Stored as a project variant and then looked at through a personal one. The F# has to show up
  // under inherited, apart from the personal variant's own fields.
  const scopes::Layer project = layer_of(scopes::project_word, project_id, json::Value{{"key", "F#"}});
  put(state.document.store, scopes::fixtures::layer_key(project, true), scopes::layer_to_value(project));
  const auto personal = run(state, "view/layer", layer_body(state.document, "personal"));
  ASSERT_TRUE(personal.ok()) << message_of(personal);
  EXPECT_EQ((*personal)["inherited"]["key"], "F#");
  EXPECT_EQ((*personal)["name"], "Ik");
}

// Saving a variant, then removing it with empty fields: the view then shows
// no fields and the deletion as its head.
TEST(ViewLayer, SaveAndRemove) {
  library::LibraryState state = library();
  // A layer with empty fields is enough to find the key, since fields do not affect the id.
  const std::string key = scopes::fixtures::layer_key(
      scopes::fixtures::layer_of(scopes::personal_word, scopes::fixtures::profile_id, json::Value::object()), false);
  // Context and heads are read again on each call, so several saves in a row each build on the one
  // before. With heads kept from the start, the second save would be refused as stale.
  auto save = [&](json::Value fields) {
    json::Value body = layer_body(state.document, "personal");
    body["fields"] = std::move(fields);
    body["heads"] = heads_json(state.document.scopes.store, key);
    return run(state, "view/layer/save", body);
  };
  // Removing a variant that was never stored still commits a deletion.
  const std::string project_key = scopes::fixtures::layer_key(
      scopes::fixtures::layer_of(scopes::project_word, scopes::fixtures::project_id, json::Value::object()), true);
  // Empty fields mean removal and empty heads mean nothing is stored. The save still leaves one
  // head behind, so a removed variant can be told apart from one that was never touched, which has
  // none.
  json::Value never = layer_body(state.document, "project");
  never["fields"] = json::Value::object();
  never["heads"] = json::Value::array();
  ASSERT_TRUE(run(state, "view/layer/save", never).ok());
  EXPECT_EQ(heads_json(state.document.store, project_key).size(), 1u);
  const auto saved = save(json::Value{{"key", "G"}});
  ASSERT_TRUE(saved.ok()) << message_of(saved);
  // The heads are current and the field name is allowed, so only the type of the value can cause
  // this refusal.
  EXPECT_EQ(save(json::Value{{"bpm", "snel"}}).error().message, "Variantveld heeft een ongeldig type");
  ASSERT_TRUE(save(json::Value::object()).ok());
  ASSERT_TRUE(save(json::Value::object()).ok());  // removing again commits another deletion
  const auto view = run(state, "view/layer", layer_body(state.document, "personal"));
  EXPECT_EQ((*view)["fields"], json::Value::object());
  EXPECT_EQ((*view)["heads"], heads_json(state.document.scopes.store, key));
  // Two deletions followed each other, yet one head remains: the second took the place of the
  // first instead of standing beside it.
  ASSERT_EQ((*view)["heads"].size(), 1u);
}

// The refusals of the variant actions.
TEST(ViewLayer, Refusals) {
  library::LibraryState state = library();
  // Each body misses or adds one thing. no_fields stays as layer_body made it, no_heads gets past
  // the fields check and stops at the heads, and odd is complete but names a song whose id is no
  // UUID.
  json::Value no_fields = layer_body(state.document, "project");
  json::Value no_heads = layer_body(state.document, "project");
  no_heads["fields"] = json::Value{{"key", "D"}};
  json::Value odd = layer_body(state.document, "project", odd_song_id);
  odd["fields"] = json::Value{{"key", "D"}};
  odd["heads"] = json::Value::array();
  json::Value extra = layer_body(state.document, "project");
  extra["kleur"] = 1;
  // The array row ends before the context and is refused as a whole. The last row names a song
  // that is not stored, under an id that is itself well formed.
  const struct {
    const char* path;
    json::Value body;
    std::string message;
  } cases[] = {
      {"view/layer/save", no_fields, "Variantvelden ontbreken"},
      {"view/layer/save", no_heads, "Variantversies ontbreken"},
      {"view/layer/save", odd, "Songvariant ongeldig"},
      {"view/layer", extra, "Variantkeuze ongeldig"},
      {"view/layer", json::Value::array({"project", song_id}), "Variantkeuze ongeldig"},
      {"view/layer", layer_body(state.document, "band"), "Kies een persoonlijke of projectweergave"},
      {"view/layer", layer_body(state.document, "project", new_id), "Nummer ontbreekt of heeft een conflict"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(run(state, c.path, c.body)), c.message) << c.body.dump();
  // Opening is more lenient than saving: the song whose variant could not be saved above can still
  // be opened.
  EXPECT_TRUE(run(state, "view/layer", layer_body(state.document, "project", odd_song_id)).ok());
  // The project is cleared before the body is built, so the body's context agrees with the
  // document and the refusal concerns the missing choice alone.
  state.document.scopes.context.project.reset();
  EXPECT_EQ(message_of(run(state, "view/layer", layer_body(state.document, "project"))),
            "Kies eerst een projectweergave");
}

// A variant in conflict must be resolved before it is opened.
TEST(ViewLayer, Conflict) {
  library::LibraryState state = library();
  // Both layers have the same word, owner and song, so they share one id and one key. Stored under
  // different revision ids with neither as the other's parent, they become two heads.
  const scopes::Layer a = layer_of(scopes::project_word, project_id, json::Value{{"key", "D"}});
  const scopes::Layer b = layer_of(scopes::project_word, project_id, json::Value{{"key", "E"}});
  put(state.document.store, scopes::fixtures::layer_key(a, true), scopes::layer_to_value(a), "a:w1-0");
  put(state.document.store, scopes::fixtures::layer_key(b, true), scopes::layer_to_value(b), "b:w1-0");
  EXPECT_EQ(message_of(run(state, "view/layer", layer_body(state.document, "project"))),
            "Los eerst de verschillende versies van deze variant op.");
}

// A failed save leaves the document, context included, as it was.
TEST(ViewActions, FailedSave) {
  library::LibraryState state = library();
  // Saving to a file is switched on with a bare file name that has no folder, so the write is
  // refused after the request itself has passed.
  state.no_file = false;
  state.path = "library.json";
  const std::string before = library::library_document_to_text(state.document);
  const json::Value current = context_of(state.document);
  const json::Value none{{"user", nullptr}, {"project", nullptr}};
  // The same request succeeds in the Selecting test, which leaves the save as the only thing that
  // can fail. Comparing the full text afterwards shows that the new context was taken back too.
  EXPECT_EQ(message_of(run(state, "view/settings", json::Value{{"expected", current}, {"context", none}})),
            "Opslagmap ontbreekt");
  EXPECT_EQ(library::library_document_to_text(state.document), before);
}

// The personal package carries profiles and personal variants to another
// device; foreign formats and project items are refused.
TEST(PersonalPackage, ExportAndImport) {
  library::LibraryState mine = library();
  const scopes::Layer personal = layer_of(scopes::personal_word, profile_id, json::Value{{"key", "A"}});
  put(mine.document.scopes.store, scopes::fixtures::layer_key(personal, false), scopes::layer_to_value(personal));
  const auto package = run(mine, "view/personal/export", json::Value());
  ASSERT_TRUE(package.ok());
  EXPECT_EQ((*package)["format"], "divadi-personal-1");
  // A fresh library with its own id and no profiles, as on a second device.
  library::LibraryState other{library::first_start_document("8a9b0c1d-2e3f-4a5b-8c6d-7e8f9a0b1c2d"), "", true};
  ASSERT_TRUE(run(other, "view/personal/import", *package).ok());
  // Equal store texts mean that revisions and their ids came across as they were, not as new edits
  // made on the receiving side.
  EXPECT_EQ(sync::store_to_text(other.document.scopes.store), sync::store_to_text(mine.document.scopes.store));
  // Importing brings the profiles in but selects none; that choice stays with each device.
  EXPECT_FALSE(other.document.scopes.context.user.has_value());

  // A copy of a package that was just accepted, with only the format text changed, so nothing else
  // can be the reason for the refusal.
  json::Value foreign = *package;
  foreign["format"] = "divadi-personal-2";
  // Works on a copy of the scope store. The store itself takes a project item without complaint;
  // it is the import that has to refuse it.
  sync::Store with_project = mine.document.scopes.store;
  put(with_project, std::string(scopes::project_prefix) + scopes::fixtures::project_id,
      scopes::definition_to_value({scopes::fixtures::project_id, "Band"}));
  // A store of the wrong type and a missing one give the same message. The last row wraps a sound
  // package of the library store, which is refused because it is not a scope store.
  const struct {
    json::Value body;
    std::string message;
  } refusals[] = {
      {foreign, "Gebruik een persoonlijk profielpakket"},
      {json::Value{{"format", "divadi-personal-1"}, {"store", sync::export_package(with_project)}},
       "Onbekende scopegegevens"},
      {json::Value{{"format", "divadi-personal-1"}, {"store", 3}}, "Persoonlijk pakket ongeldig"},
      {json::Value{{"format", "divadi-personal-1"}}, "Persoonlijk pakket ongeldig"},
      {json::Value{{"format", "divadi-personal-1"}, {"store", sync::export_package(mine.document.store)}},
       "Lokale profielbibliotheek ongeldig"},
  };
  // The import target already holds the profile from the successful import. Packages can be long,
  // so a failure prints only the first 80 bytes.
  for (const auto& c : refusals)
    EXPECT_EQ(message_of(run(other, "view/personal/import", c.body)), c.message) << c.body.dump().substr(0, 80);
}

}  // namespace
}  // namespace core::scoping
