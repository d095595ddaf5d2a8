// Every record whose members are declared in a table, through its public
// reader and writers: a record with every member set is written and read
// back equal, and a member given twice, of the wrong type or missing is
// refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json/canonical.hpp"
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
#include "core/scopes/records.hpp"
#include "core/show/position_records.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"

namespace core::json {
namespace {

using namespace core::presets;
using namespace core::records;
using core::scopes::Definition;
using core::scopes::Layer;
using core::show::ShowPosition;

// True when the text reads as the record the reader was made for.
using ReadsAs = std::function<Read<bool>(std::string_view text)>;

struct Table {
  std::string_view record;
  // A record with every member set, as each of its writers writes it.
  std::vector<std::string> written;
  ReadsAs reads_sample;
  // A member that must be given; empty when every member may be missing.
  std::string_view required;
  // A member to give twice and to give a value of the wrong type.
  std::string_view member;
  // For a record of optional members only: an empty object reads as this.
  ReadsAs reads_default;
};

template <class R, class ReadRecord>
ReadsAs reads_as(R expected, ReadRecord read) {
  return [expected, read](std::string_view text) -> Read<bool> {
    CORE_TRY(const auto document, read_document(text, text.size()));
    CORE_TRY(const auto got, read(document.value, &document.notes));
    return got == expected;
  };
}

// A record that is read only inside another: the text is put between
// `before` and `after`, read by `read`, and `pick` takes the record out.
template <class R, class ReadOuter, class Pick>
ReadsAs reads_within(R expected, ReadOuter read, std::string before, std::string after, Pick pick) {
  return [=](std::string_view text) -> Read<bool> {
    const std::string outer = before + std::string(text) + after;
    CORE_TRY(const auto document, read_document(outer, outer.size()));
    CORE_TRY(const auto got, read(document.value, &document.notes));
    return pick(got) == expected;
  };
}

// A record that is read only as an item of its list.
template <class R, class ReadList>
ReadsAs reads_item_as(R expected, ReadList read_list) {
  return reads_within(std::vector<R>{std::move(expected)}, read_list, "[", "]", [](const auto& list) { return list; });
}

template <class R, class ReadOptional>
ReadsAs reads_present_as(R expected, ReadOptional read) {
  return reads_as(std::optional<R>(std::move(expected)), read);
}

template <class R, class Append>
std::string text_of(const R& record, Append append) {
  std::string out;
  append(out, record);
  return out;
}

const Destination destination{"dest-1", "Zaal", "rtp_midi"};
const Device device{"dev-1", "Synth", 3, "one_based", "USB 1", destination, false, "src-9", {{"merk", "Acme"}}};
const Step step{"dev-1", 250, Message{Message::Control{2, 7, 100}}};
const Osc osc{"licht", "/scene", OscValue{std::int32_t{4}}, {OscValue{std::string("rood")}, OscValue{0.5f}}};
const PresetOptions options{false, true, true, true, {"preset-2"}, {osc}};
const Preset preset{"preset-1", "Intro", {step}, "src-1", {{"map", "A"}}, "geen poort", options};
const TriggerSettings settings{true, false, true, {"dev-1", "dev-2"}, true, 40, {6, 5, 4, 3, 2, 1}, 20, true,
                               true, true,  true};
const Binding binding{"pedal.left", "Left", 12, "next_song"};
const Controls controls{"pedalboard", "large", {binding, Binding{"pedal.right", "Right", 13, std::nullopt}}};
const Transfer transfer{"t-1", "member-a", "member-b"};
const Ownership ownership{"member-a", {transfer}, true};
const CueBinding cue_binding{"0123456789abcdef0123456789abcdef", ownership};
const PlannedStep planned{"preset-1", "Intro", "dev-1", 1500, {0xb0, 7, 100}};
const Rehearsal rehearsal{"req-1", "song-1", "Intro", {planned}};
const Song song{"song-1", "Intro", "De Band", false, {"preset-1"}, "la la",          "C G", "rustig", "C", 120,
                200,      "4/4",   3,         180,   "src-3",      {{"bron", "oud"}}};
const SetBreak set_break{2, "pause", "Pauze", 900, true, "src-4", {{"zaal", "groot"}}};
const Timing timing{10, 5, 240, {1}, {0, 2}};
const Setlist setlist{"set-1", "Zomer", {"song-1", "song-1"}, {set_break}, timing, "src-5", {{"plaats", "Hal"}}};
const Identity identity{"Podiumtablet", "android", "Tab 9"};
const Entry entry{"Intro", "De Band", "la la"};
const SourceLayout layout{"6f1c3a1d-0b8e-4e2b-9f00-aabbccddeeff", "src-6", {{"kolom", "3"}}};
const Definition definition{"def-1", "Zangers"};
const Layer layer{"layer-1", "song-1", "member-a", Value{{"key", "D"}}};
const ShowPosition position{"song-1", "set-1", 4};
// A set list around a break or a timing record.
const std::string set_head = R"({"id":"set-1","name":"Zomer","songs":[],)";

// The first item of list member `name` of the record `text`.
std::string first_item(const std::string& text, const char* name) {
  const auto value = read(text, text.size());
  return value ? canonical_text((*value)[name][0]) : std::string();
}

std::string without_brackets(const std::string& list) { return list.substr(1, list.size() - 2); }

std::vector<Table> tables() {
  Controls with_binding;
  with_binding.bindings = {binding};
  const std::string rehearsals_text = text_of(std::vector<Rehearsal>{rehearsal}, append_rehearsals_text);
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

// `text` with the first member `name` given once more, just before the end.
std::string with_member_twice(const std::string& text, std::string_view name) {
  const auto value = read(text, text.size());
  const std::string again = "\"" + std::string(name) + "\":" + canonical_text((*value)[std::string(name)]);
  return text.substr(0, text.size() - 1) + "," + again + "}";
}

TEST(RecordTables, EveryTableReadsWhatItWritesAndRefusesBrokenMembers) {
  for (const Table& t : tables()) {
    SCOPED_TRACE(std::string(t.record));
    for (const std::string& written : t.written) {
      SCOPED_TRACE(written);
      const auto back = t.reads_sample(written);
      ASSERT_TRUE(back.ok()) << back.error().what;
      EXPECT_TRUE(*back) << "read back differs";
    }
    const std::string& text = t.written.front();
    const auto value = read(text, text.size());
    ASSERT_TRUE(value.ok());
    ASSERT_TRUE(value->contains(t.member)) << "the sample sets " << t.member;

    const auto twice = t.reads_sample(with_member_twice(text, t.member));
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().what, "duplicate field `" + std::string(t.member) + "`");

    Value mistyped = *value;
    mistyped[std::string(t.member)] = mistyped[std::string(t.member)].is_boolean() ? Value("ja") : Value(true);
    EXPECT_FALSE(t.reads_sample(canonical_text(mistyped)).ok()) << "wrong type in " << t.member;

    if (t.required.empty()) {
      const auto empty = t.reads_default("{}");
      ASSERT_TRUE(empty.ok()) << empty.error().what;
      EXPECT_TRUE(*empty) << "an empty object reads as the defaults";
      continue;
    }
    Value without = *value;
    ASSERT_EQ(without.erase(std::string(t.required)), 1u);
    const auto missing = t.reads_sample(canonical_text(without));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().what, "missing field `" + std::string(t.required) + "`");
  }
}

}  // namespace
}  // namespace core::json
