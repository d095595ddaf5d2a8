// Every record of core whose members are declared in a table, through its
// public reader and writers (record_table_cases.hpp says what is checked).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/agenda/event_json.hpp"
#include "core/following/leader_stamp.hpp"
#include "core/json/reader.hpp"
#include "core/presets/controls.hpp"
#include "core/presets/device.hpp"
#include "core/presets/message.hpp"
#include "core/presets/osc.hpp"
#include "core/presets/preset.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/records/cue_records.hpp"
#include "core/records/identity.hpp"
#include "core/records/song_import_entry.hpp"
#include "core/records/source_layout.hpp"
#include "core/scopes/local.hpp"
#include "core/scopes/records.hpp"
#include "core/show/position_records.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/tests/json/record_table_cases.hpp"

namespace core::json {
namespace {

using table_cases::reads_as;
using table_cases::reads_item_as;
using table_cases::reads_present_as;
using table_cases::reads_within;
using table_cases::Table;
using table_cases::text_of;

using namespace core::presets;
using namespace core::records;
using core::scopes::Definition;
using core::scopes::Layer;
using core::show::ShowPosition;

// Later samples copy earlier ones: `destination` goes into `device`, `osc` into `options`, and
// `options` into `preset`. Objects at namespace scope in one source file are initialised in the
// order they stand, so a sample moved above one it uses would copy an object that is not built
// yet.
const Destination destination{"dest-1", "Zaal", "rtp_midi"};
// Values are given by position, so a member put in the middle of a record shifts what follows it.
// A member added at the end and not set here would hold its default, and a reader that forgets it
// would still pass the round trip.
const Device device{"dev-1", "Synth", 3, "one_based", "USB 1", destination, false, "src-9", {{"merk", "Acme"}}};
const Step step{"dev-1", 250, Message{Message::Control{2, 7, 100}}};
const Osc osc{"licht", "/scene", OscValue{std::int32_t{4}}, {OscValue{std::string("rood")}, OscValue{0.5f}}};
const PresetOptions options{false, true, true, true, {"preset-2"}, {osc}};
const Preset preset{"preset-1", "Intro", {step}, "src-1", {{"map", "A"}}, "geen poort", options};
const TriggerSettings settings{true, false, true, {"dev-1", "dev-2"}, true, 40, {6, 5, 4, 3, 2, 1}, 20, true,
                               true, true,  true};
const Binding binding{"pedal.left", "Left", 12, "next_song"};
// One binding sets its last member and the other leaves it out, so reading the list back has to
// keep a given action and an absent one apart.
const Controls controls{"pedalboard", "large", {binding, Binding{"pedal.right", "Right", 13, std::nullopt}}};
const Transfer transfer{"t-1", "member-a", "member-b"};
// The row for this record breaks the flag `conflict`: because the value is a boolean, the check
// swaps in the string "ja", where `true` would still be the right type.
const Ownership ownership{"member-a", {transfer}, true};
const CueBinding cue_binding{"0123456789abcdef0123456789abcdef", ownership};
const PlannedStep planned{"preset-1", "Intro", "dev-1", 1500, {0xb0, 7, 100}};
const Rehearsal rehearsal{"req-1", "song-1", "Intro", {planned}};
const Song song{"song-1", "Intro", "De Band", false, {"preset-1"}, "la la",          "C G", "rustig", "C", 120,
                200,      "4/4",   3,         180,   "src-3",      {{"bron", "oud"}}};
const SetBreak set_break{2, "pause", "Pauze", 900, true, "src-4", {{"zaal", "groot"}}};
const Timing timing{10, 5, 240, {1}, {0, 2}};
// `song-1` is listed twice, so a reader that dropped repeated ids would return a shorter list and
// fail the comparison. The SetBreak and Timing rows cut their texts out of this set list, so it
// has to hold a break and a timing.
const Setlist setlist{"set-1", "Zomer", {"song-1", "song-1"}, {set_break}, timing, "src-5", {{"plaats", "Hal"}}};
const Identity identity{"Podiumtablet", "android", "Tab 9"};
// Has to say the same as the text written out by hand in the Entry row; change one and the other
// must follow, or the round trip reports a difference.
const Entry entry{"Intro", "De Band", "la la"};
const SourceLayout layout{"6f1c3a1d-0b8e-4e2b-9f00-aabbccddeeff", "src-6", {{"kolom", "3"}}};
const Definition definition{"def-1", "Zangers"};
// The double braces around one pair make an object, {"key":"D"}, not a list of two strings.
const Layer layer{"layer-1", "song-1", "member-a", Value{{"key", "D"}}};
const ShowPosition position{"song-1", "set-1", 4};
const core::show::StampedPosition stamped{"session-1", 7, position};
// 1'700'000'000'000 is above 4'294'967'295, the largest unsigned 32-bit number, so a reader or
// writer that narrowed it to 32 bits would change it.
const core::following::Leader leader{1, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 1'700'000'000'000, 3,
                                     "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"};
const core::scopes::Context context{"member-a", "project-1"};
// The text writer for events takes the record first and the output second, the reverse of what
// `text_of` passes, so the row wraps it in a lambda that swaps them.
const core::agenda::Event event{"ev-1",
                                "uid-1",
                                "Optreden",
                                "Hal",
                                "Zomerfeest",
                                "2026-07-01T20:00:00Z",
                                "2026-07-01T23:00:00Z",
                                false,
                                "Europe/Amsterdam",
                                true,
                                true,
                                "set-1",
                                {{"bron", "ical"}}};
// A set list around a break or a timing record.
const std::string set_head = R"({"id":"set-1","name":"Zomer","songs":[],)";

// The first item of list member `name` of the record `text`.
std::string first_item(const std::string& text, const char* name) {
  const auto value = read(text, text.size());
  // A text that does not parse gives an empty string, and the row then fails in the checks instead
  // of here. In a text that parses, the list must be there and hold an item, since indexing a
  // const value adds nothing.
  return value ? canonical_text((*value)[name][0]) : std::string();
}

// Drops the first and last character, so [{"a":1}] of 9 characters gives the 7 of {"a":1}. The
// result is one record only when the list holds exactly one.
std::string without_brackets(const std::string& list) { return list.substr(1, list.size() - 2); }

// In a row, the first text of `written` is also the one that is broken to test refusals; further
// texts are only read back. `required` names the member that is taken out, `member` the one that
// is repeated and mistyped, and the sample's text must contain both. A row with an empty
// `required` needs a reader in last place, because the check then calls it on {}; the others pass
// nullptr, which is not called.
std::vector<Table> tables() {
  Controls with_binding;
  with_binding.bindings = {binding};
  // This writer takes a whole list, so a list of one is written and the row cuts off its brackets.
  // What is left must read as the same rehearsal as the text made through the value.
  const std::string rehearsals_text = text_of(std::vector<Rehearsal>{rehearsal}, append_rehearsals_text);
  // The wrapper follows from the reader: `reads_as` for a record on its own, `reads_item_as` for a
  // reader of lists, `reads_present_as` for one that returns an optional. A break or timing is
  // read inside a set list: for Timing the text {} becomes
  // {"id":"set-1","name":"Zomer","songs":[],"timing":{}}, and the lambda takes the timing out
  // again. If no break was read, the SetBreak lambda returns a default one, which differs from the
  // sample, instead of indexing an empty list.
  return {
      {"Destination",
       {canonical_text(destination_to_value(destination))},
       reads_as(destination, destination_from_value),
       "transport",
       "name",
       nullptr},
      {"Device",
       {canonical_text(device_to_value(device))},
       reads_as(device, device_from_value),
       "port",
       "channel",
       nullptr},
      {"Step",
       {canonical_text(step_to_value(step))},
       reads_item_as(step, steps_from_value),
       "delay_ms",
       "device",
       nullptr},
      {"Osc", {canonical_text(osc_to_value(osc))}, reads_as(osc, osc_from_value), "address", "extra", nullptr},
      {"PresetOptions",
       {canonical_text(preset_trigger_to_value(options))},
       reads_as(options, preset_options_from_value),
       "",
       "attached",
       reads_as(PresetOptions{}, preset_options_from_value)},
      {"Preset",
       {canonical_text(preset_to_value(preset))},
       reads_as(preset, preset_from_value),
       "steps",
       "trigger",
       nullptr},
      {"TriggerSettings",
       {canonical_text(trigger_settings_to_value(settings)), text_of(settings, append_trigger_settings_text)},
       reads_as(settings, trigger_settings_from_value),
       "",
       "component_order",
       reads_as(TriggerSettings{}, trigger_settings_from_value)},
      {"Binding",
       {canonical_text(device_controls_to_value(with_binding)["bindings"][0])},
       reads_item_as(binding, binding_list_from_value),
       "source_action_id",
       "key",
       nullptr},
      {"Controls",
       {canonical_text(device_controls_to_value(controls)), text_of(controls, append_device_controls_text)},
       reads_present_as(controls, device_controls_from_value),
       "",
       "bindings",
       reads_present_as(Controls{}, device_controls_from_value)},
      {"Transfer",
       {first_item(text_of(ownership, append_ownership_text), "transfers")},
       reads_item_as(transfer, read_transfers),
       "from",
       "to",
       nullptr},
      {"Ownership",
       {text_of(ownership, append_ownership_text)},
       reads_as(ownership, read_ownership),
       "transfers",
       "conflict",
       nullptr},
      {"CueBinding",
       {text_of(cue_binding, append_cue_binding_text)},
       reads_present_as(cue_binding, read_cue_binding),
       "ownership",
       "group",
       nullptr},
      {"PlannedStep",
       {canonical_text(rehearsal_to_value(rehearsal)["steps"][0])},
       reads_item_as(planned, read_planned_steps),
       "bytes",
       "at_ms",
       nullptr},
      {"Rehearsal",
       {canonical_text(rehearsal_to_value(rehearsal)), without_brackets(rehearsals_text)},
       reads_item_as(rehearsal, read_rehearsals),
       "steps",
       "title",
       nullptr},
      {"Song", {canonical_text(song_to_value(song))}, reads_as(song, song_from_value), "title", "bpm", nullptr},
      {"Setlist",
       {canonical_text(setlist_to_value(setlist))},
       reads_as(setlist, setlist_from_value),
       "songs",
       "timing",
       nullptr},
      {"SetBreak",
       {canonical_text(setlist_to_value(setlist)["breaks"][0])},
       reads_within(set_break, setlist_from_value, set_head + R"("breaks":[)", "]}",
                    [](const Setlist& s) { return s.breaks.empty() ? SetBreak{} : s.breaks[0]; }),
       "duration_seconds",
       "exclude_duration",
       nullptr},
      {"Identity",
       {text_of(identity, append_identity_text)},
       reads_as(identity, read_identity),
       "",
       "model",
       reads_as(Identity{}, read_identity)},
      // Nothing writes an import entry: the text is the importer's own.
      {"Entry",
       {R"({"artist":"De Band","lyrics":"la la","title":"Intro"})"},
       reads_item_as(entry, song_import_from_value),
       "title",
       "lyrics",
       nullptr},
      {"SourceLayout",
       {canonical_text(source_layout_to_value(layout))},
       reads_as(layout, load_source_layout),
       "source_fields",
       "source_id",
       nullptr},
      {"Definition",
       {canonical_text(core::scopes::definition_to_value(definition))},
       reads_as(definition, core::scopes::definition_from_value),
       "name",
       "id",
       nullptr},
      {"Layer",
       {canonical_text(core::scopes::layer_to_value(layer))},
       reads_as(layer, core::scopes::layer_from_value),
       "fields",
       "owner_id",
       nullptr},
      {"ShowPosition",
       {canonical_text(core::show::show_position_to_value(position)),
        text_of(position, core::show::append_show_position_text)},
       reads_as(position, core::show::show_position_from_value),
       "",
       "index",
       reads_as(ShowPosition{}, core::show::show_position_from_value)},
      {"StampedPosition",
       {canonical_text(core::show::stamped_position_to_value(stamped)),
        text_of(stamped, core::show::append_stamped_position_text)},
       reads_as(stamped, core::show::stamped_position_from_value),
       "position",
       "sequence",
       nullptr},
      {"Leader",
       {text_of(leader, core::following::append_leader_text), canonical_text(core::following::leader_to_value(leader))},
       reads_as(leader, core::following::leader_stamp_from_value),
       "leader",
       "milliseconds",
       nullptr},
      {"Context",
       {canonical_text(core::scopes::context_to_value(context))},
       reads_as(context, core::scopes::context_from_json),
       "",
       "user",
       reads_as(core::scopes::Context{}, core::scopes::context_from_json)},
      {"Event",
       {canonical_text(core::agenda::event_to_json(event)),
        text_of(event, [](std::string& out, const auto& e) { core::agenda::event_to_text(e, out); })},
       reads_item_as(event, core::agenda::read_events),
       "zone",
       "cancelled",
       nullptr},
      {"Timing",
       {canonical_text(setlist_to_value(setlist)["timing"])},
       reads_within(timing, setlist_from_value, set_head + R"("timing":)", "}",
                    [](const Setlist& s) { return s.timing; }),
       "",
       "linked",
       reads_within(Timing{}, setlist_from_value, set_head + R"("timing":)", "}",
                    [](const Setlist& s) { return s.timing; })},
  };
}

// The rows share one test. A failed ASSERT leaves `expect_round_trips` at once, so the rows after
// it are not checked in that run, while a failed EXPECT goes on.
TEST(RecordTables, EveryTableReadsWhatItWritesAndRefusesBrokenMembers) { table_cases::expect_round_trips(tables()); }

}  // namespace
}  // namespace core::json
