/*
 * Pins down how device controls travel between JSON, the `Controls` structure and text. The read
 * tests send JSON through `read_controls` or straight to the binding list reader, and compare the
 * result with values built in code. The write tests compare the text writer and the value writer
 * with literal JSON, then feed both outputs back to the reader. `sample_controls` is the shared
 * expectation of both halves, so a change to it must be matched in the JSON literals of the read
 * and write tests.
 */
#include "core/presets/controls.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "test_support.hpp"

namespace core {
namespace {

using testing::read_text;

// Two layers of result: the outer `Read` says whether the JSON was accepted, the inner optional
// whether there were controls at all. Null is therefore a successful read that holds `nullopt`,
// not an error.
json::Read<std::optional<presets::Controls>> read_controls(std::string_view text) {
  return read_text(text, presets::device_controls_from_value);
}

// One binding has an action and one has none, so each test that uses this sample covers both
// cases.
const presets::Controls sample_controls{
    "iPad",
    "latch",
    {presets::Binding{"midi:note:60", "midiInputNote60", 6, "song:next"},
     presets::Binding{"legacy:device:flicInputSingle", "flicInputSingle", 42, std::nullopt}}};

// Null is no controls; an empty object or array is empty controls.
TEST(DeviceControlsRead, NullEmptyAndDefaults) {
  EXPECT_EQ(read_controls("null").value(), std::nullopt);
  // Both forms fill in defaults: members may be left off, `button_style` may be null, and the
  // array gives source device, style and bindings by position.
  for (const char* text : {"{}", "[]", R"({"button_style":null})", R"(["", null, []])"}) {
    const auto c = read_controls(text);
    ASSERT_TRUE(c.ok()) << text << ": " << c.error().describe();
    EXPECT_EQ(*c, std::optional<presets::Controls>(presets::Controls{})) << text;
  }
}

// Bindings in both forms; a missing `action`, or null as the fourth value, is none.
TEST(DeviceControlsRead, Bindings) {
  // The two binding forms are mixed in one list on purpose: the form is chosen for each binding,
  // not for the list.
  const auto c = read_controls(R"({"source_device":"iPad","button_style":"latch","bindings":[
      {"key":"midi:note:60","source_key":"midiInputNote60","source_action_id":6,"action":"song:next"},
      ["legacy:device:flicInputSingle", "flicInputSingle", 42, null]]})");
  ASSERT_TRUE(c.ok()) << c.error().describe();
  EXPECT_EQ(*c, std::optional<presets::Controls>(sample_controls));

  // 65535 is the highest `source_action_id` that reads; the refused cases below try 65536, one
  // past it.
  const auto no_action =
      read_text(R"([{"key":"k","source_key":"s","source_action_id":65535}])", presets::binding_list_from_value);
  ASSERT_TRUE(no_action.ok());
  EXPECT_EQ(no_action->front(), (presets::Binding{"k", "s", 65535, std::nullopt}));
  // The reader looks at shape only. "Latch" is a text, so it reads, although
  // `validate_device_controls` refuses that spelling.
  EXPECT_TRUE(read_controls(R"({"button_style":"Latch"})").ok());
}

// Shapes the readers refuse; an unknown binding member lists the four names.
TEST(DeviceControlsRead, Refused) {
  // Null is refused here for `source_device`, `bindings` and a binding's `key`, while
  // `button_style` may be null. A binding object needs its key, source key and number, and a
  // binding array needs exactly four values, so three and five both fail.
  const char* cases[] = {
      R"({"source_device":null})",
      R"({"bindings":null})",
      R"({"button_style":1})",
      R"({"buttonStyle":"latch"})",
      R"({"source_device":"a","source_device":"b"})",
      R"(["", null, [], 1])",
      R"({"bindings":[{"source_key":"s","source_action_id":1}]})",
      R"({"bindings":[{"key":"k","source_key":"s"}]})",
      R"({"bindings":[{"key":"k","source_key":"s","source_action_id":65536}]})",
      R"({"bindings":[{"key":"k","source_key":"s","source_action_id":-1}]})",
      R"({"bindings":[{"key":"k","source_key":"s","source_action_id":1.5}]})",
      R"({"bindings":[{"key":null,"source_key":"s","source_action_id":1}]})",
      R"({"bindings":[["k", "s", 1]]})",
      R"({"bindings":[["k", "s", 1, null, 2]]})",
      R"({"bindings":[{"key":"k","key":"j","source_key":"s","source_action_id":1}]})",
      R"({"bindings":["k"]})",
      R"(5)",
  };
  for (const char* text : cases) EXPECT_FALSE(read_controls(text).ok()) << text;

  const auto extra =
      read_text(R"([{"key":"k","source_key":"s","source_action_id":1,"note":60}])", presets::binding_list_from_value);
  ASSERT_FALSE(extra.ok());
  EXPECT_NE(extra.error().what.find("`key`, `source_key`, `source_action_id` or `action`"), std::string::npos);
}

// Binding member names map to their positions, exactly.
TEST(BindingField, Positions) {
  // The positions are those of the array form: `["k", "s", 1, null]` has the key at 0 and the
  // action at 3.
  EXPECT_EQ(presets::binding_field("key").value(), 0u);
  EXPECT_EQ(presets::binding_field("action").value(), 3u);
  EXPECT_FALSE(presets::binding_field("sourceKey").ok());
}

// The text form in declared order, absent texts as null, and the value form with the same members.
TEST(DeviceControlsWrite, Forms) {
  std::string text;
  presets::append_device_controls_text(text, presets::Controls{});
  EXPECT_EQ(text, R"({"source_device":"","button_style":null,"bindings":[]})");
  // Emptied so that the next comparison sees only what the second call adds.
  text.clear();
  presets::append_device_controls_text(text, sample_controls);
  EXPECT_EQ(
      text,
      R"({"source_device":"iPad","button_style":"latch","bindings":[)"
      R"({"key":"midi:note:60","source_key":"midiInputNote60","source_action_id":6,"action":"song:next"},)"
      R"({"key":"legacy:device:flicInputSingle","source_key":"flicInputSingle","source_action_id":42,"action":null}]})");
  // Canonical text sorts members by name, so `bindings` comes first here while the text writer
  // above starts with `source_device`.
  EXPECT_EQ(json::canonical_text(presets::device_controls_to_value(presets::Controls{})),
            R"({"bindings":[],"button_style":null,"source_device":""})");
}

// Both writers read back to the same controls.
TEST(DeviceControlsWrite, RoundTrips) {
  std::string text;
  presets::append_device_controls_text(text, sample_controls);
  EXPECT_EQ(read_controls(text).value(), std::optional<presets::Controls>(sample_controls));
  // This trip goes from value to value without any text, so it tests the value writer apart from
  // the text writer and the parser.
  EXPECT_EQ(presets::device_controls_from_value(presets::device_controls_to_value(sample_controls)).value(),
            std::optional<presets::Controls>(sample_controls));
}

}  // namespace
}  // namespace core
