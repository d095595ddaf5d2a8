/*
 * Checks the trigger settings as they go from defaults to JSON and back. Small helpers read
 * settings from JSON text, write them to text and build a set that differs from the defaults in
 * every member. The tests cover the name-to-position lookup, reading objects and arrays, refused
 * input, and the two written forms, which must agree on what they leave out and read back
 * unchanged.
 */
#include "core/presets/trigger_settings.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "test_support.hpp"

namespace core {
namespace {

using testing::read_text;

// Goes through the shared fixture so the reader also gets the document's annotations; without them
// a member given twice could not be refused.
json::Read<presets::TriggerSettings> read_settings(std::string_view text) {
  return read_text(text, presets::trigger_settings_from_value);
}

std::string text_of(const presets::TriggerSettings& s) {
  std::string out;
  presets::append_trigger_settings_text(out, s);
  return out;
}

// All twelve members differ from their defaults, so a writer or reader that drops one shows up in
// the comparisons. The set is meant for reading and writing only: the validator's tests refuse
// all_presets together with devices_only, pauses above 10000 and device ids that are not UUIDs.
presets::TriggerSettings changed_settings() {
  presets::TriggerSettings s;
  s.all_presets = true;
  s.external_sampler = false;
  s.sample_device_audio = true;
  s.accompany_devices = {"6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60", "b"};
  s.devices_only = true;
  s.between_presets_ms = 4294967295u;
  s.component_order = {6, 5, 4, 3, 2, 1};
  s.after_component_ms = 10;
  s.serial_queue = true;
  s.wrap = true;
  s.song_select = true;
  s.selection_action = true;
  return s;
}

// The defaults: only the external sampler on, no pauses, order 1, 4, 6, 2, 3, 5.
TEST(DefaultTriggerSettings, Values) {
  const auto d = presets::default_trigger_settings();
  EXPECT_FALSE(d.all_presets);
  EXPECT_TRUE(d.external_sampler);
  EXPECT_FALSE(d.sample_device_audio || d.devices_only || d.serial_queue || d.wrap || d.song_select ||
               d.selection_action);
  EXPECT_TRUE(d.accompany_devices.empty());
  EXPECT_EQ(d.between_presets_ms, 0u);
  EXPECT_EQ(d.after_component_ms, 0u);
  EXPECT_EQ(d.component_order, (std::vector<std::uint8_t>{1, 4, 6, 2, 3, 5}));
}

// Member names map to their declared positions, exactly and case-sensitively.
TEST(TriggerSettingsField, Positions) {
  // Positions count from zero in declared order, so the twelve members run from 0 to 11; the array
  // form of the settings relies on the same order.
  EXPECT_EQ(presets::trigger_settings_field("all_presets").value(), 0u);
  EXPECT_EQ(presets::trigger_settings_field("component_order").value(), 6u);
  EXPECT_EQ(presets::trigger_settings_field("selection_action").value(), 11u);
  // Camel case, a capital, a trailing space and the empty name are each refused, so names are
  // neither trimmed nor folded.
  for (const char* name : {"selectionAction", "Wrap", "wrap ", "", "enabled"}) {
    const auto field = presets::trigger_settings_field(name);
    ASSERT_FALSE(field.ok()) << name;
    // The error text lists the accepted names in backticks, starting in declared order.
    EXPECT_NE(field.error().what.find("`all_presets`, `external_sampler`"), std::string::npos);
  }
}

// An empty object or array reads as the defaults; given members replace them.
TEST(TriggerSettingsRead, MissingMembersTakeDefaults) {
  EXPECT_EQ(read_settings("{}").value(), presets::default_trigger_settings());
  EXPECT_EQ(read_settings("[]").value(), presets::default_trigger_settings());
  // Reading checks types and ranges only: an empty component order is kept as given, though the
  // validator refuses it, and 4294967295 is the largest value 32 unsigned bits can hold.
  const auto some = read_settings(R"({"wrap":true,"component_order":[],"between_presets_ms":4294967295})");
  ASSERT_TRUE(some.ok()) << some.error().describe();
  EXPECT_TRUE(some->wrap);
  EXPECT_TRUE(some->external_sampler);
  EXPECT_TRUE(some->component_order.empty());
  EXPECT_EQ(some->between_presets_ms, 4294967295u);
  // An array fills members by position, so true goes to all_presets and false to external_sampler,
  // and the members after them keep their defaults.
  const auto positional = read_settings(R"([true, false])");
  ASSERT_TRUE(positional.ok());
  EXPECT_TRUE(positional->all_presets);
  EXPECT_FALSE(positional->external_sampler);
}

// Members the reader refuses.
TEST(TriggerSettingsRead, Refused) {
  // The numeric rows sit just outside the type: 4294967296 is one past 32 bits and 256 one past 8
  // bits. Null is refused even for members that may be absent. The long array has thirteen
  // elements, the first twelve of them fitting their positions, so only the extra one is at fault.
  const char* cases[] = {
      R"({"enabled":true})",
      R"({"allPresets":true})",
      R"({"wrap":true,"wrap":false})",
      R"({"wrap":null})",
      R"({"wrap":1})",
      R"({"between_presets_ms":-1})",
      R"({"between_presets_ms":2.5})",
      R"({"between_presets_ms":4294967296})",
      R"({"after_component_ms":"0"})",
      R"({"component_order":[1,2,3,4,5,256]})",
      R"({"component_order":null})",
      R"({"component_order":"1,4,6"})",
      R"({"accompany_devices":[1]})",
      R"({"accompany_devices":null})",
      R"([false, true, false, [], false, 0, [1,4,6,2,3,5], 0, false, false, false, false, false])",
      R"(null)",
  };
  for (const char* text : cases) EXPECT_FALSE(read_settings(text).ok()) << text;
}

// The text form keeps declared order and leaves out the three members that are at their defaults.
TEST(TriggerSettingsWrite, TextInDeclaredOrder) {
  // Missing here are sample_device_audio, accompany_devices and devices_only; the other nine are
  // written even when they hold their defaults.
  EXPECT_EQ(
      text_of(presets::default_trigger_settings()),
      R"({"all_presets":false,"external_sampler":true,"between_presets_ms":0,"component_order":[1,4,6,2,3,5],)"
      R"("after_component_ms":0,"serial_queue":false,"wrap":false,"song_select":false,"selection_action":false})");
  EXPECT_EQ(text_of(changed_settings()),
            R"({"all_presets":true,"external_sampler":false,"sample_device_audio":true,)"
            R"("accompany_devices":["6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60","b"],"devices_only":true,)"
            R"("between_presets_ms":4294967295,"component_order":[6,5,4,3,2,1],"after_component_ms":10,)"
            R"("serial_queue":true,"wrap":true,"song_select":true,"selection_action":true})");
}

// The value form holds the same members as the text form, ordered by key.
TEST(TriggerSettingsWrite, ValueLeavesOutTheSameMembers) {
  EXPECT_EQ(
      json::canonical_text(presets::trigger_settings_to_value(presets::default_trigger_settings())),
      R"({"after_component_ms":0,"all_presets":false,"between_presets_ms":0,"component_order":[1,4,6,2,3,5],)"
      R"("external_sampler":true,"selection_action":false,"serial_queue":false,"song_select":false,"wrap":false})");
  // Away from their defaults, the three optional members are written too, giving twelve instead of
  // nine.
  EXPECT_EQ(presets::trigger_settings_to_value(changed_settings()).size(), 12u);
}

// Both writers read back to the same settings.
TEST(TriggerSettingsWrite, RoundTrips) {
  // The defaults test that left-out members come back through the reader's defaults, and the
  // changed set tests that each written member is read back.
  for (const auto& s : {presets::default_trigger_settings(), changed_settings()}) {
    EXPECT_EQ(read_settings(text_of(s)).value(), s);
    // This path skips the JSON text and hands the value straight to the reader, without
    // annotations.
    EXPECT_EQ(presets::trigger_settings_from_value(presets::trigger_settings_to_value(s)).value(), s);
  }
}

}  // namespace
}  // namespace core
