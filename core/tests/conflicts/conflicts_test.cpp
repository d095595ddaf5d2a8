/*
 * Builds libraries in which one key has several heads, and checks how list_versions reports them
 * and how resolve turns them into one. in_conflict makes the starting state, heads_of reads the
 * head ids a user would have seen, and head_by_actor finds the id of the version to choose. A test
 * sends these as a request with id, revision and heads, then reads item_heads again to see what
 * became of the item. resolve compares the heads in the request with the current ones, so it
 * matters when a test reads them.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/conflicts/resolve.hpp"
#include "core/conflicts/versions.hpp"
#include "core/scopes/records.hpp"
#include "core/scoping/routing.hpp"
#include "core/sync/commit.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/scopes/scope_fixtures.hpp"
#include "core/tests/read_text.hpp"

namespace core::conflicts {
namespace {

using core::testing::message_of;

using namespace scopes::fixtures;
using sync::fixtures::sample_song;

constexpr const char* changed = "Dit item is intussen gewijzigd. Lees de versies opnieuw.";

// Prefix plus id is the form in which the library store keys a song. titled() uses the same
// song_id, so key and value agree.
const std::string song_key = "song:" + std::string(song_id);

json::Value titled(const char* title) { return records::song_to_value(sample_song(song_id, title)); }

// A library whose song has a version of this device, one of another device
// and, optionally, a deletion as third head.
library::LibraryState in_conflict(bool with_deletion = false) {
  library::LibraryState state{scoped_document(), "", true};
  // Without its clock part this actor equals document.actor, which makes the version one of this
  // device. The other puts name other devices and so stay separate heads.
  put(state.document.store, song_key, titled("Hier"), state.document.actor + ":w10-0");
  put(state.document.store, song_key, titled("Daar"), "tablet:w11-0");
  // No value means a deletion. It is a head like the others, so the item then has three heads
  // instead of two.
  if (with_deletion) put(state.document.store, song_key, std::nullopt, "phone:w12-0");
  return state;
}

json::Value heads_of(const library::Data& document, const std::string& key) {
  // Starts as an array so that an item without heads still gives an array, [].
  json::Value out = json::Value::array();
  for (const auto& head : item_heads(scoping::store_for_key(document, key).revisions(), key)) out.push_back(head);
  return out;
}

// Looks only at song_key in the library store, which must hold it, since the result of find is
// used unchecked. `actor` is a prefix: "tablet" matches "tablet:w11-0". The first match in id
// order is returned, or an empty text if there is none. Ask before calling resolve, which adds
// another revision of this device.
std::string head_by_actor(const library::Data& document, std::string_view actor) {
  for (const auto& [id, revision] : document.store.revisions().find(song_key)->second)
    if (revision.actor().starts_with(actor)) return id;
  return {};
}

// Versions list every head with its value and whether this device made it.
TEST(ListVersions, HeadsAndLocal) {
  const library::LibraryState state = in_conflict(true);
  const auto reply = list_versions(state.document, json::Value{{"id", song_key}});
  ASSERT_TRUE(reply.ok()) << message_of(reply);
  EXPECT_EQ((*reply)["heads"], heads_of(state.document, song_key));
  EXPECT_EQ((*reply)["id"], song_key);
  // Of the three versions "Hier" is local, "Daar" comes from another device and the deletion has a
  // null value, so both counters end at 1.
  int local = 0, deletions = 0;
  for (const auto& version : (*reply)["versions"]) {
    if (version["local"] == true) {
      ++local;
      EXPECT_EQ(version["value"], titled("Hier"));
    }
    if (version["value"].is_null()) ++deletions;
  }
  EXPECT_EQ(local, 1);
  EXPECT_EQ(deletions, 1);
}

// Requests that name no item in conflict.
TEST(ListVersions, Refusals) {
  library::LibraryState state = in_conflict();
  // One revision makes one head, so this song exists but has no conflict. It gets the same message
  // as a key that does not exist.
  put(state.document.store, "song:ander", titled("Een"));
  const struct {
    json::Value payload;
    const char* message;
  } cases[] = {
      {json::Value{{"id", 5}}, "Kies een conflicterend item"},
      {json::Value::array({song_key}), "Kies een conflicterend item"},
      {json::Value::object(), "Kies een conflicterend item"},
      {json::Value{{"id", "song:ander"}}, "Dit item heeft geen conflict meer. Werk de lijst bij."},
      {json::Value{{"id", "song:onbekend"}}, "Dit item heeft geen conflict meer. Werk de lijst bij."},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(list_versions(state.document, c.payload)), c.message);
}

// Personal keys are looked up in the scope store, project keys in the library.
TEST(ListVersions, Routing) {
  library::LibraryState state{scoped_document(), "", true};
  const auto personal = layer_of(scopes::personal_word, profile_id, json::Value::object());
  const auto project = layer_of(scopes::project_word, project_id, json::Value::object());
  // Both actors put the same value, yet that must count as two heads, since without a conflict
  // list_versions would refuse. Each item goes into one store only, so a lookup in the wrong store
  // would find nothing and the reply would not be ok.
  for (const char* actor : {"a:w1-0", "b:w1-0"}) {
    put(state.document.scopes.store, layer_key(personal, false), layer_to_value(personal), actor);
    put(state.document.store, layer_key(project, true), layer_to_value(project), actor);
  }
  EXPECT_TRUE(list_versions(state.document, json::Value{{"id", layer_key(personal, false)}}).ok());
  EXPECT_TRUE(list_versions(state.document, json::Value{{"id", layer_key(project, true)}}).ok());
}

// Resolving with the heads the user saw makes one head over all of them.
TEST(Resolve, ChosenVersionBecomesTheHead) {
  library::LibraryState state = in_conflict();
  // Read before resolve, because these heads must come back as the parents of the new revision.
  const auto before = item_heads(state.document.store.revisions(), song_key);
  const std::string chosen = head_by_actor(state.document, "tablet");
  const json::Value request{{"id", song_key}, {"revision", chosen}, {"heads", heads_of(state.document, song_key)}};
  const auto result = resolve(state, request, nullptr, 50);
  ASSERT_TRUE(result.ok()) << message_of(result);
  const auto after = item_heads(state.document.store.revisions(), song_key);
  ASSERT_EQ(after.size(), 1u);
  const auto& head = state.document.store.revisions().find(song_key)->second.find(*after.begin())->second;
  // Having both old heads as parents is what ends the conflict: one left out would remain a head
  // beside the new revision.
  EXPECT_EQ(head.parents(), before);
  EXPECT_EQ(*head.value(), titled("Daar"));
  // The new revision belongs to this device although the chosen value came from the tablet.
  // actor_device drops the clock so that the names can be compared.
  EXPECT_EQ(sync::actor_device(head.actor()), state.document.actor);
}

// Choosing a deletion deletes the item without conflict.
TEST(Resolve, ChoosingADeletion) {
  library::LibraryState state = in_conflict(true);
  const std::string chosen = head_by_actor(state.document, "phone");
  const json::Value request{{"id", song_key}, {"revision", chosen}, {"heads", heads_of(state.document, song_key)}};
  ASSERT_TRUE(resolve(state, request, nullptr, 50).ok());
  const auto after = item_heads(state.document.store.revisions(), song_key);
  ASSERT_EQ(after.size(), 1u);
  // A deletion stays in the store as a revision whose value is a null pointer, so the key is still
  // found here.
  EXPECT_EQ(state.document.store.revisions().find(song_key)->second.find(*after.begin())->second.value(), nullptr);
}

// Stale heads, foreign revisions and unreadable requests change nothing.
TEST(Resolve, RefusalsChangeNothing) {
  library::LibraryState state = in_conflict();
  const json::Value heads = heads_of(state.document, song_key);
  const std::string mine = head_by_actor(state.document, state.document.actor);
  // The item has two heads: `some` names one of them, `stale` names both and an unknown id. Both
  // lists are refused, so neither a part of the heads nor a larger set will do.
  json::Value some = json::Value::array({heads[0]});
  json::Value stale = heads;
  stale.push_back(std::string(64, 'b'));
  const struct {
    json::Value request;
    std::string message;
  } cases[] = {
      {json::Value{{"id", song_key}, {"revision", mine}, {"heads", json::Value::array()}}, changed},
      {json::Value{{"id", song_key}, {"revision", mine}, {"heads", some}}, changed},
      {json::Value{{"id", song_key}, {"revision", mine}, {"heads", stale}}, changed},
      {json::Value{{"id", "song:x"}, {"revision", mine}, {"heads", heads}}, changed},
      {json::Value{{"id", song_key}, {"revision", std::string(64, 'c')}, {"heads", heads}},
       "Deze versie hoort niet bij het huidige conflict"},
      {json::Value{{"id", song_key}, {"revision", mine}, {"heads", heads}, {"opmerking", "x"}},
       "Kies een versie en lees zo nodig de versies opnieuw"},
      {json::Value{{"id", song_key}, {"revision", mine}}, "Kies een versie en lees zo nodig de versies opnieuw"},
      {json::Value{{"id", song_key}, {"revision", mine}, {"heads", json::Value::array({1})}},
       "Kies een versie en lees zo nodig de versies opnieuw"},
      {json::Value::array({song_key, mine}), "Kies een versie en lees zo nodig de versies opnieuw"},
  };
  // The cases share one state, so the store is compared after each of them; a change made by one
  // would also spoil the next.
  const std::string before = store_to_text(state.document.store);
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(resolve(state, c.request, nullptr, 50)), c.message) << c.request.dump();
    EXPECT_EQ(store_to_text(state.document.store), before);
  }
  // The same request as an array of id, revision and heads is accepted. It comes last because it
  // resolves the conflict, after which `heads` is out of date.
  EXPECT_TRUE(resolve(state, json::Value::array({song_key, mine, heads}), nullptr, 50).ok());
}

// A change of the heads after the user read them refuses the old request.
TEST(Resolve, HeadsChangedMeanwhile) {
  library::LibraryState state = in_conflict();
  const json::Value seen = heads_of(state.document, song_key);
  const std::string mine = head_by_actor(state.document, state.document.actor);
  // The store now has three heads while `seen` has two. `mine` is still a current head, so the
  // list alone causes the refusal.
  put(state.document.store, song_key, titled("Derde"), "phone:w12-0");
  const json::Value request{{"id", song_key}, {"revision", mine}, {"heads", seen}};
  EXPECT_EQ(message_of(resolve(state, request, nullptr, 50)), changed);
}

// A member given twice in the request text is refused.
TEST(Resolve, RepeatedMember) {
  library::LibraryState state = in_conflict();
  const std::string mine = head_by_actor(state.document, state.document.actor);
  // Written as text because the id has to occur twice. Both times it has the same value, so it is
  // the repetition that is refused and not a contradiction.
  const std::string text = R"({"id":")" + song_key + R"(","id":")" + song_key + R"(","revision":")" + mine +
                           R"(","heads":)" + heads_of(state.document, song_key).dump() + "}";
  const auto document = json::read_document(text, core::testing::fixture_json_bytes);
  // Reading the text succeeds; the refusal comes from resolve, which is given the reader's notes.
  // Requests built directly as values have no notes and pass nullptr.
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(message_of(resolve(state, document->value, &document->notes, 50)),
            "Kies een versie en lees zo nodig de versies opnieuw");
}

// A failed save keeps the item in conflict in the live document.
TEST(Resolve, FailedSave) {
  library::LibraryState state = in_conflict();
  state.no_file = false;
  // A path without a folder part, which leaves the save no folder to write in.
  state.path = "library.json";
  const std::string mine = head_by_actor(state.document, state.document.actor);
  const json::Value request{{"id", song_key}, {"revision", mine}, {"heads", heads_of(state.document, song_key)}};
  EXPECT_EQ(message_of(resolve(state, request, nullptr, 50)), "Opslagmap ontbreekt");
  EXPECT_EQ(item_heads(state.document.store.revisions(), song_key).size(), 2u);
}

// A personal variant in conflict is resolved in the scope store.
TEST(Resolve, ScopeStore) {
  library::LibraryState state{scoped_document(), "", true};
  const auto a = layer_of(scopes::personal_word, profile_id, json::Value{{"key", "D"}});
  const auto b = layer_of(scopes::personal_word, profile_id, json::Value{{"key", "E"}});
  const std::string key = layer_key(a, false);
  put(state.document.scopes.store, key, layer_to_value(a), "a:w1-0");
  // `b` goes under the key made from `a`. The two differ in the field "key", D against E, and
  // become two heads of one item.
  put(state.document.scopes.store, key, layer_to_value(b), "b:w1-0");
  const json::Value heads = heads_of(state.document, key);
  const auto result = resolve(state, json::Value{{"id", key}, {"revision", heads[0]}, {"heads", heads}}, nullptr, 50);
  ASSERT_TRUE(result.ok()) << message_of(result);
  EXPECT_EQ(item_heads(state.document.scopes.store.revisions(), key).size(), 1u);
  // The resolved variant must not turn up in the library store as well.
  EXPECT_EQ(state.document.store.revisions().count(key), 0u);
}

}  // namespace
}  // namespace core::conflicts

namespace core::sync {
namespace {

// The device part is the text before the last ":w" only when a clock follows.
TEST(ActorDevice, ClockDecides) {
  // "a:wb:w1-+2" is cut at its last ":w", because "1-+2" reads as a clock, and leaves "a:wb".
  // "pc-1:wx-0" has no number after the ":w" and "pc-1:w25" lacks the second part, so both stay
  // whole.
  const struct {
    const char* actor;
    const char* device;
  } cases[] = {
      {"pc-1:w25-0", "pc-1"}, {"a:wb:w1-+2", "a:wb"},   {"pc-1:wx-0", "pc-1:wx-0"},
      {"pc-1", "pc-1"},       {"pc-1:w25", "pc-1:w25"}, {"divadi-identical-merge-1", "divadi-identical-merge-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(actor_device(c.actor), c.device) << c.actor;
}

}  // namespace
}  // namespace core::sync
