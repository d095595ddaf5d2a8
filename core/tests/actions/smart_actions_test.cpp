/*
 * The tests send smart-list previews, saves and freezes through the general action entry and
 * compare the reply, the exact message or the stored set list with what is expected. A fixture
 * fills a small library first, and the first use of the live library hands that document over
 * once, so a test adds its own songs before it runs an action. Refusals are checked by message,
 * and for saves also by a revision count that must not move. Tests of stored results read the set
 * lists back from the live document and skip while the underlying set save is not available.
 */
#include "core/actions/smart_actions.hpp"

#include <gtest/gtest.h>

#include "core/actions/run_action.hpp"
#include "core/library/library_lists.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/read_text.hpp"

namespace core::smartlists {
namespace {

using core::testing::message_of;

using core::testing::song;
using core::testing::song_id;

// The tests that need a stored result compare the reply with this text first and skip on a match,
// before they assert success.
constexpr const char* unbuilt_set_save = "Onbekende zezododaactie";
constexpr const char* smart_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* fixed_id = "1f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* empty_id = "2f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* broken_id = "3f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* damaged_id = "4f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* conflict_id = "5f8fad5b-d9cb-469f-a165-70867728950e";
// SetUp stores nothing under this id, so a save with it creates a list and a freeze with it finds
// none.
constexpr const char* new_id = "6f8fad5b-d9cb-469f-a165-70867728950e";
// Stored as a source field in SetUp; freezing that list must answer with this same text.
constexpr const char* import_error = "Deze slimme lijst kon niet worden omgezet";

records::Setlist setlist(const char* id, const char* name, std::vector<std::string> songs,
                         records::SourceFields fields = {}) {
  records::Setlist s;
  s.id = id;
  s.name = name;
  s.songs = std::move(songs);
  s.source_fields = std::move(fields);
  return s;
}

// The text is stored unparsed, which lets SetUp plant a damaged definition and lets a test compare
// the saved definition character by character.
records::SourceFields smart(std::string definition) { return {{std::string(spec_field), std::move(definition)}}; }

std::string setlist_key(std::string_view id) { return std::string(records::setlist_key_prefix) + std::string(id); }

// Three songs, a smart list of titles with an "a", a fixed set list with a
// song, an empty fixed one, a smart list with a kept import error, one with a
// damaged definition and one in conflict.
class SmartActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Title order differs from id order on purpose: alpha, Bravo, Charlie gives ids 2, 3, 1. The
    // lower-case "alpha" also shows that sorting ignores case, as plain byte order would put it
    // last and give 3, 1, 2.
    fixture.put(song(1, "Charlie"));
    fixture.put(song(2, "alpha"));
    fixture.put(song(3, "Bravo"));
    // All three titles contain an "a", but the stored song list is empty. Songs in a frozen copy
    // can therefore only come from evaluating the definition.
    put(setlist(smart_id, "Met a", {}, smart(R"({"rules":[{"field":1,"operator":1,"value":"a"}]})")));
    put(setlist(fixed_id, "Vast", {song_id(1)}));
    put(setlist(empty_id, "Leeg", {}));
    put(setlist(broken_id, "Import", {}, {{std::string(import_error_field), import_error}}));
    put(setlist(damaged_id, "Stuk", {}, smart("{")));
    put(setlist(conflict_id, "Twee", {}, smart("{}")));
    const auto value = records::setlist_to_value(setlist(conflict_id, "Twee", {}, smart("{}")));
    // Both sides of the fork carry the same value, so the conflict rests on the fork itself and
    // not on differing content.
    fixture.fork(setlist_key(conflict_id), value, value);
  }

  void put(const records::Setlist& s) { fixture.put(setlist_key(s.id), records::setlist_to_value(s)); }

  // Built on the first call and then kept, so every action and lookup in one test works on the
  // same library. Records meant for the actions must be in the fixture before that call.
  live::LiveLibrary& live() {
    if (!live_) {
      live_.emplace();
      live_->library = library::LibraryState{fixture.document, "", true};
    }
    return *live_;
  }

  live::ActionResult run(std::string_view path, json::Value body, const json::Annotations* notes = nullptr) {
    return core::run_action(live(), path, std::move(body), inputs, notes);
  }

  // Sends a body as text, for input that a built value cannot hold, such as one member given
  // twice. The reader's notes go along with the value, since the value alone no longer shows the
  // repetition.
  live::ActionResult run_text(std::string_view path, std::string_view body) {
    auto doc = json::read_document(body, core::testing::fixture_json_bytes);
    EXPECT_TRUE(doc.ok());
    return run(path, std::move(doc->value), &doc->notes);
  }

  // The current heads of a set list, in the form a save body takes. Starting from an explicit
  // array makes an item without heads give [] and not null.
  json::Value heads(std::string_view id) {
    json::Value out = json::Value::array();
    for (const auto& head : sync::item_heads(live().document().store.revisions(), setlist_key(id))) out.push_back(head);
    return out;
  }

  // Returns a copy, so a set list read before an action can be compared with the one read after
  // it.
  [[nodiscard]] std::optional<records::Setlist> stored(std::string_view id) {
    for (auto& s : library::all_setlists(live().document()))
      if (s.id == id) return s;
    return std::nullopt;
  }

  core::testing::LibraryFixture fixture;
  core::testing::FakeInputs platform{1'717'200'000'000};
  // Built from `platform`, which must therefore stay declared above it.
  live::ActionInputs inputs{platform};

 private:
  std::optional<live::LiveLibrary> live_;
};

// Holds exactly the four members a save accepts; the refusal cases drop one, add one or change a
// type.
json::Value save_body(const char* id, const char* name, json::Value spec, json::Value heads) {
  return {{"id", id}, {"name", name}, {"spec", std::move(spec)}, {"heads", std::move(heads)}};
}

// Paths match in full; anything else under "smart/" is no smart-list action.
TEST_F(SmartActions, UnknownPaths) {
  // A trailing space, a longer word, a capital and a trailing slash must all miss, which rules out
  // matching by prefix or without regard to case.
  for (const char* path : {"smart/", "smart/save ", "smart/savex", "smart/Save", "smart/preview/"})
    EXPECT_EQ(message_of(run(path, json::Value::object())), "Onbekende slimme-lijstactie") << path;
}

// An empty definition previews every song, by title; the reply holds the
// count and the ids.
TEST_F(SmartActions, Preview) {
  // The unknown member "other" is ignored here, whereas a save refuses an extra member.
  const auto reply = run("smart/preview", {{"spec", json::Value::object()}, {"other", 1}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*reply, (json::Value{{"count", 3}, {"songs", {song_id(2), song_id(3), song_id(1)}}}));
}

// A preview needs a readable definition, then a valid one.
TEST_F(SmartActions, PreviewRefusals) {
  // The first four bodies fail on reading: no definition, no object, a null definition, an unknown
  // member. The last two read well but hold a logic value or a date that is not valid, and get a
  // message of their own.
  const std::vector<std::pair<json::Value, const char*>> cases{
      {json::Value::object(), "Controleer de filters"},
      {json::Value::array(), "Controleer de filters"},
      {{{"spec", nullptr}}, "Controleer de filters"},
      {{{"spec", {{"sorting", 1}}}}, "Controleer de filters"},
      {{{"spec", {{"logic", 3}}}}, "Ongeldige slimme-lijstinstellingen"},
      {{{"spec", {{"rules", {{{"field", 10}, {"operator", 3}, {"value", "gisteren"}}}}}}},
       "Gebruik voor een datumfilter JJJJ-MM-DD of een bevestigde tijdstempel"},
  };
  for (const auto& [body, message] : cases) EXPECT_EQ(message_of(run("smart/preview", body)), message) << body;
  EXPECT_EQ(message_of(run_text("smart/preview", R"({"spec":{"logic":1,"logic":2}})")), "Controleer de filters");
}

// Every refusal comes before anything is stored.
TEST_F(SmartActions, SaveRefusals) {
  const json::Value spec = json::Value::object();
  const auto no_heads = json::Value{{"id", new_id}, {"name", "Rock"}, {"spec", spec}};
  auto extra = save_body(new_id, "Rock", spec, json::Value::array());
  extra["extra"] = 1;
  auto number_name = save_body(new_id, "Rock", spec, json::Value::array());
  number_name["name"] = 42;
  // The first five bodies fail on form: heads missing, a member too many, a numeric name, a
  // numeric head, a numeric seed. The sixth reads well but has an invalid rule. The last names a
  // fixed list that holds a song, and the answer is about that, although no heads were sent.
  const std::vector<std::pair<json::Value, const char*>> cases{
      {no_heads, "Controleer de slimme lijst"},
      {extra, "Controleer de slimme lijst"},
      {number_name, "Controleer de slimme lijst"},
      {save_body(new_id, "Rock", spec, {1}), "Controleer de slimme lijst"},
      {save_body(new_id, "Rock", {{"seed", 7}}, json::Value::array()), "Controleer de slimme lijst"},
      {save_body(new_id, "Rock", {{"rules", {{{"field", 20}, {"operator", 1}, {"value", ""}}}}}, json::Value::array()),
       "Ongeldig filter in slimme lijst"},
      {save_body(fixed_id, "Vast", spec, json::Value::array()),
       "Maak een nieuwe slimme lijst; een vaste set wordt niet stil vervangen"},
  };
  const auto revisions = live().document().store.revisions().size();
  for (const auto& [body, message] : cases) EXPECT_EQ(message_of(run("smart/save", body)), message) << body;
  EXPECT_EQ(message_of(run_text("smart/save", R"({"id":"x","id":"y","name":"","spec":{},"heads":[]})")),
            "Controleer de slimme lijst");
  EXPECT_EQ(live().document().store.revisions().size(), revisions);
}

// A definition that selects more than 300 songs stores nothing.
TEST_F(SmartActions, SaveOverLimit) {
  // Ids 10 to 310 add 301 songs next to the three from SetUp, so the empty definition selects 304.
  // They must be put before the first call to live().
  for (int i = 10; i < 311; ++i) fixture.put(song(i, "Nummer"));
  const auto revisions = live().document().store.revisions().size();
  EXPECT_EQ(message_of(run("smart/save", save_body(new_id, "Alles", json::Value::object(), json::Value::array()))),
            "Meer dan 300 nummers gevonden. Verfijn de filters of gebruik Alle nummers.");
  EXPECT_EQ(message_of(run("smart/preview", {{"spec", json::Value::object()}})),
            "Meer dan 300 nummers gevonden. Verfijn de filters of gebruik Alle nummers.");
  EXPECT_EQ(live().document().store.revisions().size(), revisions);
}

// Freezing needs a listed smart list that can be evaluated.
TEST_F(SmartActions, FreezeRefusals) {
  // A missing list and one in conflict share a message, and an id that is no text counts as no
  // choice. A kept import error is answered word for word, while a damaged definition gets a
  // general message.
  const std::vector<std::pair<json::Value, std::string>> cases{
      {json::Value::object(), "Kies een slimme lijst"},
      {{{"id", 42}}, "Kies een slimme lijst"},
      {{{"id", new_id}}, "Slimme lijst ontbreekt of heeft een conflict"},
      {{{"id", conflict_id}}, "Slimme lijst ontbreekt of heeft een conflict"},
      {{{"id", fixed_id}}, "Dit is al een vaste zezododa"},
      {{{"id", broken_id}}, import_error},
      {{{"id", damaged_id}}, "Slimme-lijstfilters zijn beschadigd"},
  };
  for (const auto& [body, message] : cases) EXPECT_EQ(message_of(run("smart/freeze", body)), message) << body;
}

// A new smart list takes the trimmed name, the evaluated songs and only the
// definition as source field.
TEST_F(SmartActions, SaveStoresNewSmartList) {
  // The capital "A" must still find "alpha" and "Bravo", so matching ignores case.
  const json::Value spec = {{"rules", {{{"field", 1}, {"operator", 1}, {"value", "A"}}}}};
  const auto reply = run("smart/save", save_body(new_id, " Rock ", spec, json::Value::array()));
  if (message_of(reply) == unbuilt_set_save) GTEST_SKIP() << "set/save is not built yet";
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  const auto saved = stored(new_id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name, "Rock");
  EXPECT_EQ(saved->songs, (std::vector<std::string>{song_id(2), song_id(3), song_id(1)}));
  // Only the rules were sent; the stored text also spells out the defaults in a fixed member
  // order. The value stays "A" as typed.
  EXPECT_EQ(saved->source_fields, smart(R"({"version":1,"logic":1,"rules":[{"field":1,"operator":1,"value":"A"}],)"
                                        R"("sort_field":1,"descending":false,"seed":""})"));
  EXPECT_TRUE(saved->breaks.empty());
}

// Saving over a kept import error drops it; an empty fixed set list may
// become a smart list.
TEST_F(SmartActions, SaveReplacesImportErrorAndEmptyFixedList) {
  for (const char* id : {broken_id, empty_id}) {
    // These lists already exist, so the save sends their current heads. Without rules the
    // definition selects all three songs.
    const auto reply = run("smart/save", save_body(id, "Nieuw", {{"sort_field", 2}}, heads(id)));
    if (message_of(reply) == unbuilt_set_save) GTEST_SKIP() << "set/save is not built yet";
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    const auto saved = stored(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(smart_state_of_setlist(saved->source_fields).kind, SmartState::Kind::smart) << id;
    EXPECT_FALSE(saved->source_fields.contains(import_error_field)) << id;
    EXPECT_EQ(saved->songs.size(), 3U) << id;
  }
}

// Freezing stores a fixed copy with a new id and the same songs; a name
// that is no text leaves the smart list's; the smart list stays as it was.
TEST_F(SmartActions, FreezeStoresFixedCopy) {
  const auto before = stored(smart_id);
  const auto reply = run("smart/freeze", {{"id", smart_id}, {"name", 42}});
  if (message_of(reply) == unbuilt_set_save) GTEST_SKIP() << "set/save is not built yet";
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  const auto all = library::all_setlists(live().document());
  // The copy's id is not known beforehand, so it is found by the inherited name together with an
  // id other than the original's.
  const auto copy = std::find_if(all.begin(), all.end(),
                                 [&](const records::Setlist& s) { return s.name == "Met a" && s.id != smart_id; });
  ASSERT_NE(copy, all.end());
  EXPECT_EQ(copy->songs, (std::vector<std::string>{song_id(2), song_id(3), song_id(1)}));
  EXPECT_TRUE(copy->source_fields.empty());
  EXPECT_EQ(stored(smart_id), before);
}

}  // namespace
}  // namespace core::smartlists
