/*
 * Checks the preset reader, the reader of its trigger options and the two preset writers. Texts go
 * through read_preset or read_options to the converter and are compared with records built by
 * position; in the other direction, written() runs both the text writer and the value writer and
 * requires the same bytes. The round trip joins reader and value writer. Reading settles shape,
 * defaults and number width, and leaves rules such as the UUID form of attached ids to
 * validate_preset.
 */
#include "core/presets/preset.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "test_support.hpp"

namespace core {
namespace {

using testing::read_text;

// Shared by the field test and the round trip. The preset's optional members are set and the four
// trigger flags are the reverse of their defaults, so a member dropped on the way shows up as a
// difference.
constexpr const char* full_preset = R"({
  "id": "6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60", "name": "Intro",
  "steps": [{"device": "d-1", "delay_ms": 0, "message": {"kind": "program", "channel": 1, "program": 10}},
            {"device": "d-2", "delay_ms": 50, "message": {"kind": "raw", "bytes": [144, 60, 100]}}],
  "source_id": "p1", "source_fields": {"divadi.paired_preset": "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9"},
  "blocked_reason": "Onbekend apparaat",
  "trigger": {"active": false, "pinned": true, "pinned_breaks": true, "pinned_pauses": true,
              "attached": ["a", "b"], "osc": [{"device": "Mixer", "address": "/go"}]}
})";

json::Read<presets::Preset> read_preset(std::string_view text) { return read_text(text, presets::preset_from_value); }
json::Read<presets::PresetOptions> read_options(std::string_view text) {
  return read_text(text, presets::preset_options_from_value);
}

// Every member of the object form lands in its field.
TEST(PresetRead, ObjectFormFillsEveryField) {
  const auto p = read_preset(full_preset);
  ASSERT_TRUE(p.ok()) << p.error().describe();
  EXPECT_EQ(p->name, "Intro");
  ASSERT_EQ(p->steps.size(), 2u);
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(p->steps[1].message, (presets::Message{presets::Message::Raw{{144, 60, 100}}}));
  EXPECT_EQ(p->source_id, std::optional<std::string>("p1"));
  EXPECT_EQ(p->blocked_reason, std::optional<std::string>("Onbekend apparaat"));
  EXPECT_EQ(p->trigger, (presets::PresetOptions{
                            false, true, true, true, {"a", "b"}, {presets::Osc{"Mixer", "/go", std::nullopt, {}}}}));
}

// A preset without trigger, source pair or block reason takes their defaults, in both forms.
TEST(PresetRead, MissingMembersTakeDefaults) {
  for (const char* text :
       {R"({"id":"p","name":"n","steps":[]})", R"(["p", "n", []])", R"(["p", "n", [], null, {}, null])"}) {
    const auto p = read_preset(text);
    ASSERT_TRUE(p.ok()) << text << ": " << p.error().describe();
    EXPECT_EQ(*p, (presets::Preset{"p", "n", {}, std::nullopt, {}, std::nullopt, presets::PresetOptions{}})) << text;
    // Stated outright because the comparison above uses a default PresetOptions and would still
    // hold if the default of active changed.
    EXPECT_TRUE(p->trigger.active);
  }
  // The seventh array place is the trigger, itself in array form; [false] sets active and leaves
  // the rest at their defaults.
  const auto from_array = read_preset(R"(["p", "n", [], null, {}, null, [false]])");
  ASSERT_TRUE(from_array.ok());
  EXPECT_FALSE(from_array->trigger.active);
}

// Shapes the preset reader refuses, its parts included.
TEST(PresetRead, RefusesBadShapes) {
  // Left out and null differ: trigger may be missing but not null, while source_id and
  // blocked_reason accept null. A delay of 65536 is one more than 16 bits hold; the stricter limit
  // of 10000 belongs to validate_preset. The array form runs from three to seven places, so two
  // and eight are refused.
  const char* cases[] = {
      R"({"name":"n","steps":[]})",
      R"({"id":"p","steps":[]})",
      R"({"id":"p","name":"n"})",
      R"({"id":"p","name":"n","steps":null})",
      R"({"id":"p","name":"n","steps":{}})",
      R"({"id":"p","name":"n","steps":[],"color":"rood"})",
      R"({"id":"p","name":"n","name":"m","steps":[]})",
      R"({"id":"p","name":"n","steps":[],"trigger":null})",
      R"({"id":"p","name":"n","steps":[],"trigger":{"pinnedBreaks":true}})",
      R"({"id":"p","name":"n","steps":[],"source_fields":{"a":null}})",
      R"({"id":"p","name":"n","steps":[{"device":"d","delay_ms":65536,"message":["raw",[248]]}]})",
      R"({"id":"p","name":"n","steps":[{"device":"d","delay_ms":0,"color":1,"message":["raw",[248]]}]})",
      R"({"id":"p","name":"n","steps":[],"blocked_reason":false})",
      R"(["p", "n"])",
      R"(["p", "n", [], null, {}, null, {}, 1])",
  };
  for (const char* text : cases) EXPECT_FALSE(read_preset(text).ok()) << text;
}

// Trigger options: missing members and trailing array values take their defaults.
TEST(PresetOptionsRead, Defaults) {
  const struct {
    const char* text;
    // What is not given keeps its default, true for active and false for the three pinned flags,
    // so {} and [] mean the same.
    presets::PresetOptions expected;
  } cases[] = {
      {"{}", presets::PresetOptions{}},
      {"[]", presets::PresetOptions{}},
      {R"({"active":false})", presets::PresetOptions{false, false, false, false, {}, {}}},
      {"[false]", presets::PresetOptions{false, false, false, false, {}, {}}},
      {R"({"pinned_pauses":true,"attached":["x"]})", presets::PresetOptions{true, false, false, true, {"x"}, {}}},
      {R"([true, false, true, false, ["x", "y"], []])",
       presets::PresetOptions{true, false, true, false, {"x", "y"}, {}}},
  };
  for (const auto& c : cases) {
    const auto o = read_options(c.text);
    ASSERT_TRUE(o.ok()) << c.text << ": " << o.error().describe();
    EXPECT_EQ(*o, c.expected) << c.text;
  }
}

// Trigger options the reader refuses; an unknown name lists the six accepted ones.
TEST(PresetOptionsRead, Refused) {
  // A member such as active or attached may be left out but not be null, and 1 is no substitute
  // for a boolean. Six array places are the most, so a seventh is refused.
  const char* cases[] = {
      R"({"active":null})",
      R"({"attached":null})",
      R"({"osc":null})",
      R"({"active":1})",
      R"({"attached":[1]})",
      R"({"osc":[{"device":"M"}]})",
      R"({"midiPresets":[]})",
      R"([true, false, false, false, [], [], 1])",
      R"(null)",
      R"(true)",
  };
  for (const char* text : cases) EXPECT_FALSE(read_options(text).ok()) << text;

  const auto unknown = read_options(R"({"pinnedBreaks":true})");
  ASSERT_FALSE(unknown.ok());
  // Searches for the list of names within the message, so the words around it may change while the
  // names and their order may not.
  EXPECT_NE(unknown.error().what.find("`active`, `pinned`, `pinned_breaks`, `pinned_pauses`, `attached` or `osc`"),
            std::string::npos)
      << unknown.error().what;
}

// The preset's canonical text, which the text writer must give byte for byte
// as the value writer's.
std::string written(const presets::Preset& p) {
  std::string text;
  presets::append_preset_text(text, p);
  // Each test that calls written() thereby compares the two writers before it compares with a
  // literal.
  EXPECT_EQ(text, json::canonical_text(presets::preset_to_value(p)));
  return text;
}

// The writer gives all seven members, nulls for absent texts, and the full trigger.
TEST(PresetWrite, WritesEveryMember) {
  const presets::Preset p{"p", "n", {}, std::nullopt, {}, std::nullopt, presets::PresetOptions{}};
  // Absent texts and empty lists of the preset are written out, unlike `extra` in an OSC message,
  // which is left out when empty.
  EXPECT_EQ(
      written(p),
      R"({"blocked_reason":null,"id":"p","name":"n","source_fields":{},"source_id":null,"steps":[],)"
      R"("trigger":{"active":true,"attached":[],"osc":[],"pinned":false,"pinned_breaks":false,"pinned_pauses":false}})");
}

// A preset with every optional member set and each number at its widest:
// every member in name order, every integer as an integer.
TEST(PresetWrite, WritesAFullPresetExactly) {
  using presets::Message;
  presets::Preset p{"p", "n", {}, "src", {{"b", "2"}, {"a", "1"}}, "kapot", presets::PresetOptions{}};
  // Channel 255 and program 255 are not valid MIDI, but the writer does not check; they test the
  // width of the fields. Bank{1, std::nullopt, 0} tells an absent half, written as null, from a
  // half that is 0.
  p.steps = {{"d", 65535, Message{Message::Program{16, 0, 127, 255}}},
             {"e", 0, Message{Message::Bank{1, std::nullopt, 0}}},
             {"f", 1, Message{Message::Control{255, 0, 127}}},
             {"g", 2, Message{Message::Raw{{0, 255}}}}};
  p.trigger = {false, true, true, true, {"x", "y"}, {presets::Osc{"o", "/go", presets::OscValue{std::int32_t{-1}}, {}}}};
  EXPECT_EQ(written(p),
            R"({"blocked_reason":"kapot","id":"p","name":"n","source_fields":{"a":"1","b":"2"},"source_id":"src",)"
            R"("steps":[{"delay_ms":65535,"device":"d","message":{"bank_lsb":127,"bank_msb":0,"channel":16,)"
            R"("kind":"program","program":255}},{"delay_ms":0,"device":"e","message":{"bank_lsb":0,"bank_msb":null,)"
            R"("channel":1,"kind":"bank"}},{"delay_ms":1,"device":"f","message":{"channel":255,"controller":0,)"
            R"("kind":"control","value":127}},{"delay_ms":2,"device":"g","message":{"bytes":[0,255],"kind":"raw"}}],)"
            R"("trigger":{"active":false,"attached":["x","y"],"osc":[{"address":"/go","device":"o",)"
            R"("value":{"type":"integer","value":-1}}],"pinned":true,"pinned_breaks":true,"pinned_pauses":true}})");
}

// Reading what the writer wrote gives the same preset.
TEST(PresetWrite, RoundTrips) {
  const auto p = read_preset(full_preset);
  ASSERT_TRUE(p.ok());
  // The value goes back to the reader without passing through text, so this checks the two
  // converters and not parsing or number formatting.
  const auto again = presets::preset_from_value(presets::preset_to_value(*p));
  ASSERT_TRUE(again.ok()) << again.error().describe();
  EXPECT_EQ(*again, *p);
}

}  // namespace
}  // namespace core
