/*
 * Checks the conversion of a BandHelper request, given as JSON, into a bundle with warnings. Most
 * tests take a small request that passes, change one member, and compare either the outcome or the
 * one refusal message, where an empty message stands for success. request_from_json covers reading
 * alone, convert_request gives the answer as JSON, and import_request gives the outcome as
 * records, which outcome_to_json turns into that answer. The last two tests hold these routes
 * together, with and without a runner for the songs.
 */
#include "core/bandhelper/import_export.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/reader.hpp"
#include "core/library/bundle.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/tests/bandhelper/export_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/import_samples.hpp"
#include "core/tests/library/step_runners.hpp"

namespace core::bandhelper {
namespace {

using json::Value;
using testing::message_of;

// The time is an argument of the conversion, so a test that converts a request twice passes the
// same one and can compare both outcomes whole.
constexpr std::uint64_t now = 1'714'000'000;

// The default context names a project and a user because the conversion refuses a request without
// them; with both present a case fails only on the member it changes. Songs start empty and are
// set by the tests that need them.
Value body(Value exported = Value::object(), Value context = {{"project", "Band"}, {"user", "Bas"}}) {
  return {{"export", std::move(exported)}, {"songs", Value::array()}, {"context", std::move(context)}};
}

std::string convert_message(const Value& request) { return message_of(convert_request(request, nullptr, now)); }

// What the request reader refuses, whatever the cause, is one message.
TEST(BandhelperRequest, Reading) {
  // A request reads as an object with named members or as an array by position: three elements are
  // enough and seven are accepted, while two or eight are refused. The named form takes no unknown
  // or repeated member. A default_song_seconds of -1 or 65536 falls just outside an unsigned
  // sixteen-bit number, and 1.5 is not whole.
  const struct {
    const char* text;
    bool reads;
  } cases[] = {
      {R"({"export":{},"songs":[],"context":{}})", true},
      {R"([{},[],{}])", true},
      {R"([{},[],[],{},null,null,{}])", true},
      {R"([{},[],[],{},null,null,{},1])", false},
      {R"([{},[]])", false},
      {R"({"export":{},"songs":[]})", false},
      {R"({"export":{},"songs":[],"context":{},"extra":1})", false},
      {R"({"export":{},"songs":[],"context":{},"context":{}})", false},
      {R"({"export":{},"songs":[],"context":{"project":null}})", false},
      {R"({"export":{},"songs":[],"context":{"default_song_seconds":1.5}})", false},
      {R"({"export":{},"songs":[],"context":{"default_song_seconds":-1}})", false},
      {R"({"export":{},"songs":[],"context":{"default_song_seconds":65536}})", false},
      {R"({"export":{},"songs":[],"context":{"include_inactive":1}})", false},
      {R"({"export":{},"songs":[],"context":{"existing_set_ids":{"a":1}}})", false},
      {R"({"export":{},"songs":[],"context":{"port_destinations":{"a":{"id":"x"}}}})", false},
      {R"({"export":{},"songs":[],"context":["P","U",1,2,3,4,5,true,{},{},0]})", false},
      {R"({"export":{},"songs":[{"id":"x"}],"context":{}})", false},
      {R"({"export":{},"songs":[],"context":{},"device_preferences":{"a":1}})", false},
      {R"({"export":{},"songs":[],"context":{},"heads":{"song:a":"r1"}})", false},
      {R"({"export":{},"songs":[],"context":{},"source_device":7})", false},
  };
  for (const auto& c : cases) {
    auto read = json::read_document(c.text, 1 << 20);
    ASSERT_TRUE(read.ok()) << c.text;
    EXPECT_EQ(request_from_json(read->value, &read->notes).ok(), c.reads) << c.text;
  }
  EXPECT_EQ(convert_message(Value{{"export", Value::object()}}), "BandHelper-import ongeldig");
}

// Sets or replaces one member beside a valid project and user, so the same helper can also blank
// the project.
Value context_with(const char* member, Value value) {
  Value c{{"project", "Band"}, {"user", "Bas"}};
  c[member] = std::move(value);
  return c;
}

// All entries share one identity, which the check allows: only their number matters. A bad text
// replaces that of L0, so count must be at least 1 for the size to stay as asked.
Value set_ids(int count, const char* bad = nullptr) {
  Value ids = Value::object();
  for (int i = 0; i < count; ++i) ids["L" + std::to_string(i)] = "5e7a11c0-0000-4000-8000-000000000001";
  if (bad != nullptr) ids["L0"] = bad;
  return ids;
}

// The checks before any row is read, each at its limit.
TEST(BandhelperImport, ChecksOfTheChoices) {
  const std::string invalid_ids = "Ongeldige bestaande zezododa-identiteit";
  const std::string choose = "Kies expliciet project en brongebruikersnaam voor import";
  // The export limit counts its JSON text: {"x":""} takes 8 characters, so 6 * 1024 * 1024 - 8
  // letters make exactly 6291456 and pass, and one more is refused. An identity may be in capitals
  // and braces. A project of blanks counts as none. An export that has a smart_list row but no
  // songs is refused, while an empty export without songs passes.
  const struct {
    Value request;
    std::string message;
  } cases[] = {
      {body(Value::array()), "Export ongeldig of te groot"},
      {body(Value{{"x", std::string(6 * 1024 * 1024 - 8, 'a')}}), ""},
      {body(Value{{"x", std::string(6 * 1024 * 1024 - 7, 'a')}}), "Export ongeldig of te groot"},
      {body(Value::object(), context_with("existing_set_ids", set_ids(300))), ""},
      {body(Value::object(), context_with("existing_set_ids", set_ids(301))), invalid_ids},
      {body(Value::object(), context_with("existing_set_ids", set_ids(1, "geen"))), invalid_ids},
      {body(Value::object(), context_with("existing_set_ids", set_ids(1, "{5E7A11C0-0000-4000-8000-000000000001}"))),
       ""},
      {body(Value::object(), context_with("project", "  ")), choose},
      {body(Value::object(), Value{{"project", "Band"}}), choose},
      {body(Value::object(), context_with("default_pause_seconds", 10800)), ""},
      {body(Value::object(), context_with("default_pause_seconds", 10801)), "Ongeldige standaardduur"},
      {body(Value::object(),
            context_with("port_destinations", {{"0", {{"id", "x"}, {"name", "n"}, {"transport", "t"}}}})),
       "Koppel een benoemde bronpoort, geen broadcast"},
      {body(Value{{"smart_list", {{"S", {{"name", "Alles"}}}}}}),
       "Lege songexport: voeg de apart verzamelde nummergegevens toe"},
  };
  for (const auto& c : cases) EXPECT_EQ(convert_message(c.request), c.message) << c.message;
}

Value settings(bool selection_action = false) {
  presets::TriggerSettings s = presets::default_trigger_settings();
  s.wrap = true;
  s.selection_action = selection_action;
  return presets::trigger_settings_to_value(s);
}

// Trigger defaults, provenance, the local profile and their warnings.
TEST(BandhelperImport, SettingsAndLocalProfile) {
  const std::string unconfirmed =
      "Accountverzendinstellingen niet bevestigd; triggerinstellingen gebruiken statische standaarden";
  const std::string profile_warning =
      "Dit bronverzoek bevat een lokaal profiel; toestelacties worden niet via bibliotheeksync gedeeld";

  // The whole answer is compared, which also fixes what a bare request leaves out: the bundle has
  // no local_profile member, and layouts is null, not an empty object.
  const auto bare = convert_request(body(), nullptr, now);
  ASSERT_TRUE(bare.ok()) << message_of(bare);
  EXPECT_EQ(*bare, (Value{{"bundle",
                           {{"songs", Value::array()},
                            {"sets", Value::array()},
                            {"devices", Value::array()},
                            {"presets", Value::array()},
                            {"source_layouts", Value::array()},
                            {"heads", Value::object()}}},
                          {"warnings", {unconfirmed}},
                          {"layouts", nullptr},
                          {"trigger_defaults", presets::trigger_settings_to_value(presets::default_trigger_settings())},
                          {"settings_provenance", "static_defaults_device_unverified"}}));

  Value confirmed = body();
  // Confirmed settings take the place of the static defaults, so the unconfirmed warning goes, but
  // they also make a local profile, which brings its own warning. Its controls stay null because
  // no device preferences were sent.
  confirmed["confirmed_midi_settings"] = settings();
  const auto with_settings = convert_request(confirmed, nullptr, now);
  ASSERT_TRUE(with_settings.ok()) << message_of(with_settings);
  EXPECT_EQ((*with_settings)["warnings"], Value{profile_warning});
  EXPECT_EQ((*with_settings)["settings_provenance"], "r3_ui_confirmed_account");
  EXPECT_EQ((*with_settings)["trigger_defaults"], settings());
  EXPECT_EQ(
      (*with_settings)["bundle"]["local_profile"],
      (Value{{"settings", settings()}, {"controls", nullptr}, {"provenance", "r3_ui_confirmed_account_and_device"}}));

  Value device = body();
  device["source_device"] = "iPad";
  // Device preferences alone make a local profile too, with null settings, and do not confirm the
  // account's settings: both warnings appear, the unconfirmed one first.
  device["device_preferences"] = {{"midiInput1", "6"}};
  const auto with_device = convert_request(device, nullptr, now);
  ASSERT_TRUE(with_device.ok()) << message_of(with_device);
  EXPECT_EQ((*with_device)["warnings"], (Value{unconfirmed, profile_warning}));
  EXPECT_EQ((*with_device)["bundle"]["local_profile"]["provenance"], "device_preferences_only");
  EXPECT_EQ((*with_device)["bundle"]["local_profile"]["settings"], nullptr);

  // Both requests passed above, so the one changed member is the cause of each refusal.
  confirmed["confirmed_midi_settings"] = settings(true);
  EXPECT_EQ(convert_message(confirmed), "Bronimport activeert geen selectie-MIDI");
  device["device_preferences"] = {{"midiButtonStyle", "3"}};
  EXPECT_EQ(convert_message(device), "Onbekende MIDI-knopstijl");
}

// Layouts go to the bundle and, as sent, to the outcome; heads pass on sorted.
TEST(BandhelperImport, LayoutsAndHeads) {
  // The layout belongs to project Ander while the request chose Band, and is still kept; preset
  // rows are filtered by project, layouts are not.
  Value request = body(Value{{"layout", {{"L", {{"name", "Tekst"}, {"projects", "Ander"}}}}}});
  request["heads"] = {{"song:a", {"r2", "r1", "r2"}}};
  const auto out = convert_request(request, nullptr, now);
  ASSERT_TRUE(out.ok()) << message_of(out);
  EXPECT_EQ((*out)["layouts"], (Value{{"L", {{"name", "Tekst"}, {"projects", "Ander"}}}}));
  EXPECT_EQ((*out)["bundle"]["source_layouts"].size(), 1u);
  // Sorting also drops repeats: r2, r1, r2 becomes r1, r2.
  EXPECT_EQ((*out)["bundle"]["heads"], (Value{{"song:a", {"r1", "r2"}}}));
  EXPECT_EQ(convert_message(body(Value{{"layout", {{"L", 1}}}})),
            "Ongeldige exporttabel layout: stringvelden verwacht");
}

// The id and title follow from i and the source id is given apart, so two rows can be different
// songs with the same source id. The presets are a comma-separated list of preset keys, where an
// empty text means no links.
Value song_row(int i, const char* source, const char* presets) {
  return {{"id", testing::song_id(i)},
          {"title", "Nummer " + std::to_string(i)},
          {"source_id", source},
          {"source_fields", {{"midi_presets", presets}}}};
}

// The edges of the rows: empty and absent tables, rows without the fields
// read from them, inactive rows and rows of another project, links to
// presets that are not imported, repeated source ids and texts that are no
// UTF-8, each with the songs' links, the set lists and the warnings, or the
// one message, that the conversion gives.
TEST(BandhelperImport, EdgesOfTheRows) {
  const Value one_preset{{"P1", {{"name", "Een"}}}};
  // For a case with a message the counts are not compared, so they stay empty or zero. Links to
  // presets that are left out or absent disappear: P1,P2,P3 with P1 inactive and P3 absent leaves
  // one link. In a projects field the byte FF only makes the name differ from Band, so the row is
  // left out, while in a preset or set name it refuses the import.
  const struct {
    Value exported;
    Value songs;
    const char* message;
    std::vector<std::size_t> song_presets;  // per song
    std::size_t presets;
    std::size_t sets;
  } cases[] = {
      {Value{{"midi_preset", Value::object()}, {"set_list", Value::object()}, {"osc_device", nullptr}},
       {song_row(1, "s1", "P1")}, "", {0}, 0, 0},
      {Value{{"midi_preset", one_preset}, {"set_list", {{"L", {{"name", "Set"}}}}}}, {song_row(1, "s1", "P1,P9")}, "",
       {1}, 1, 1},
      {Value{{"midi_preset", {{"P1", {{"name", "Een"}, {"active", "0"}}}, {"P2", {{"name", "Twee"}}}}}},
       {song_row(1, "s1", "P1,P2,P3"), song_row(2, "s2", "P3")}, "", {1, 0}, 1, 0},
      {Value{{"midi_preset", {{"P1", {{"name", "Een"}, {"projects", "Ander"}}}}}}, {song_row(1, "s1", "P1")}, "", {0},
       0, 0},
      {Value{{"midi_preset", {{"P1", {{"name", "Een"}, {"projects", "Band\xff"}}}}}}, {song_row(1, "s1", "P1")}, "",
       {0}, 0, 0},
      {Value{{"midi_preset", {{"P1", Value::object()}}}}, {song_row(1, "s1", "")}, "Ongeldig MIDI-preset", {}, 0, 0},
      {Value{{"midi_preset", {{"P1", {{"name", "E\xffn"}}}}}}, {song_row(1, "s1", "")}, "Ongeldig MIDI-preset", {}, 0,
       0},
      {Value{{"set_list", {{"L", {{"name", "Set"}, {"songs", "s1,s\xff"}}}}}}, {song_row(1, "s1", "")},
       "Zezododa verwijst naar een nummer zonder bevestigde bron-ID-mapping", {}, 0, 0},
      {Value{{"set_list", {{"L", {{"name", "S\xff"}, {"songs", "s1"}}}}}}, {song_row(1, "s1", "")},
       "Zezododagegevens ongeldig", {}, 0, 0},
      {Value{{"midi_preset", one_preset}}, {song_row(1, "s1", "P1"), song_row(2, "s2", ""), song_row(3, "s1", "P1")},
       "Dubbel bronnummer-id", {}, 0, 0},
      {Value{{"midi_preset", one_preset}, {"set_list", {{"L", {{"songs", "s2,/,s1"}, {"active", "0"}}}}}},
       {song_row(1, "s1", "P1"), song_row(2, "s2", "")}, "", {1, 0}, 1, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    Value request = body(c.exported);
    request["songs"] = c.songs;
    const auto out = import_request(std::move(request), nullptr, now);
    // By place: an export that is no UTF-8 cannot be printed.
    EXPECT_EQ(message_of(out), c.message) << "case " << i;
    if (!out.ok()) continue;
    std::vector<std::size_t> song_presets;
    // The counts are taken in the order of the songs, so a link that lands on the wrong song fails
    // the case.
    for (const records::Song& song : out->bundle.songs) song_presets.push_back(song.presets.size());
    EXPECT_EQ(song_presets, c.song_presets) << "case " << i;
    EXPECT_EQ(out->bundle.presets.size(), c.presets) << "case " << i;
    EXPECT_EQ(out->bundle.sets.size(), c.sets) << "case " << i;
    EXPECT_EQ(out->warnings.size(), 1u) << "case " << i;  // the unconfirmed settings only
  }
}

// An import takes the outcome's records as they stand, without writing its
// bundle out and reading it back: they must be the records that the
// answer's bundle reads as, every kind and the local profile and heads too.
TEST(BandhelperImport, RecordsAreWhatTheAnswerReadsAs) {
  Value profile = body(Value{{"layout", {{"L", {{"name", "Tekst"}, {"projects", "Band"}}}}}});
  profile["confirmed_midi_settings"] = settings();
  profile["source_device"] = "iPad";
  profile["device_preferences"] = {{"midiInput1", "6"}};
  profile["heads"] = {{"song:a", {"r2", "r1"}}};
  auto sample = json::read_document(testing::bandhelper_sample_request(), 1 << 24);
  ASSERT_TRUE(sample.ok());
  for (const Value& request : {profile, sample->value}) {
    // A copy is handed over because the same request is converted once more below.
    const auto outcome = import_request(Value(request), nullptr, now);
    ASSERT_TRUE(outcome.ok()) << message_of(outcome);
    const auto read = library::bundle_from_json(outcome_to_json(*outcome)["bundle"]);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, outcome->bundle);
    EXPECT_EQ(outcome_to_json(*outcome), *convert_request(request, nullptr, now));
  }
}

// The songs read on a runner beside the conversion of the export, however
// that runner comes round to them (at once, only when waited for, never, or
// on a thread of its own), give what the conversion gives without one: the
// outcome, or the one message, in the same order of refusals. Songs that do
// not read refuse the request before the export's or the choices' faults,
// and a request that does not read starts nothing beside.
TEST(BandhelperImport, SongsReadBesideGiveTheSameOutcome) {
  auto sample = json::read_document(testing::bandhelper_sample_request(), 1 << 24);
  ASSERT_TRUE(sample.ok());
  Value bad_song = body();
  // The second song is a number, not a row, so the songs do not read. The two variants below add
  // another fault, an export that is no object or a blank project, to see which refusal wins.
  bad_song["songs"] = Value::array({song_row(1, "s1", ""), 1});
  Value not_utf8 = body(Value{{"midi_preset", {{"P1", Value::object()}}}});
  not_utf8["songs"] = Value::array({song_row(1, "s1", "")});
  // The title ends in a lone byte E9, which is not valid UTF-8, and the export has a nameless
  // preset as well, so two faults compete.
  not_utf8["songs"][0]["title"] = std::string("Caf\xe9");
  Value bad_song_bad_export = bad_song;
  bad_song_bad_export["export"] = Value::array();
  Value bad_song_no_choice = bad_song;
  bad_song_no_choice["context"]["project"] = "  ";
  Value bad_preset = body(Value{{"midi_preset", {{"P1", Value::object()}}}});
  bad_preset["songs"] = Value::array({song_row(1, "s1", "")});
  Value repeated_source = body(Value{{"midi_preset", {{"P1", {{"name", "Een"}}}}}});
  repeated_source["songs"] = Value::array({song_row(1, "s1", "P1"), song_row(2, "s1", "")});
  Value unknown_member = body();
  unknown_member["extra"] = 1;
  const Value requests[] = {sample->value, bad_song,        bad_song_bad_export, bad_song_no_choice,  not_utf8,
                            bad_preset,    repeated_source, unknown_member,      body(Value::array())};
  testing::AtOnce at_once;
  testing::HeldSteps held;
  testing::Unstarted unstarted;
  testing::OwnThread own_thread;
  // The runners serve all requests in turn, so anything a refused request left behind in one would
  // meet the next.
  library::SaveRunner* const runners[] = {&at_once, &held, &unstarted, &own_thread};
  for (std::size_t i = 0; i < std::size(requests); ++i) {
    const auto alone = import_request(Value(requests[i]), &sample->notes, now);
    for (library::SaveRunner* runner : runners) {
      const auto beside = import_request(Value(requests[i]), &sample->notes, now, runner);
      // Equal messages mean that beside succeeded whenever alone did, so it can be dereferenced
      // below; a difference must stop the test.
      ASSERT_EQ(message_of(beside), message_of(alone)) << "case " << i;
      if (alone.ok()) {
        EXPECT_EQ(outcome_to_json(*beside), outcome_to_json(*alone)) << "case " << i;
      }
      // No step may be left waiting once the call returns, also when the request was refused.
      EXPECT_FALSE(held.holding());
    }
  }
  // This is the message of a request that does not read, not the one about choosing a project:
  // unreadable songs win over the blank choice.
  EXPECT_EQ(message_of(import_request(Value(bad_song_no_choice), nullptr, now)), "BandHelper-import ongeldig");
  // This runner has already served the requests above, so the count is compared with its value
  // here and not with zero.
  const int started = unstarted.started;
  (void)import_request(Value(unknown_member), nullptr, now, &unstarted);
  EXPECT_EQ(unstarted.started, started);
}

}  // namespace
}  // namespace core::bandhelper
