/*
 * Checks how device_controls turns a device's name and its preferences, a map of text to text,
 * into a button style and a list of bindings, and which input it refuses with which message. A
 * binding carries an input key, the preference it came from, the action number and, where one is
 * known, a command. The last test covers the JSON form of a local profile that holds such
 * controls.
 */
#include "core/bandhelper/device_controls.hpp"

#include <gtest/gtest.h>

#include "core/presets/device_controls_check.hpp"
#include "core/tests/helpers.hpp"

namespace core::bandhelper {
namespace {

using testing::message_of;

// Button styles, action codes and the bindings they give.
TEST(DeviceControls, StylesAndBindings) {
  // Numbers may have a plus sign or leading zeros: "+6" is 6 and "00098" is 98. Action 0 gives no
  // binding. MidiInput1 with a capital M and "other" are no input names, so their values are not
  // read as actions and cause no refusal.
  const auto controls = device_controls("iPad", {{"midiButtonStyle", "2"},
                                                 {"layoutInputLeftSwipe", "5"},
                                                 {"midiInputNote60", "+6"},
                                                 {"flicInputA", "00098"},
                                                 {"bluetoothInputSpace", "7"},
                                                 {"midiInputController1", "0"},
                                                 {"MidiInput1", "x"},
                                                 {"other", "y"}});
  ASSERT_TRUE(controls.ok()) << message_of(controls);
  EXPECT_EQ(controls->source_device, "iPad");
  EXPECT_EQ(controls->button_style, "latch");
  // The order counts: bindings follow the preference names, from bluetooth to midi, not the order
  // of the call. Action 7 has no command but keeps its binding.
  EXPECT_EQ(controls->bindings,
            (std::vector<presets::Binding>{
                {"keyboard:Space", "bluetoothInputSpace", 7, std::nullopt},
                {"legacy:device:flicInputA", "flicInputA", 98, "midi:send"},
                {"gesture:swipe_left", "layoutInputLeftSwipe", 5, "song:previous"},
                {presets::binding_key_for_source("midiInputNote60"), "midiInputNote60", 6, "song:next"},
            }));
  EXPECT_EQ(device_controls("iPad", {{"midiButtonStyle", "1"}})->button_style, "momentary");
  const auto bare = device_controls("iPad", {});
  ASSERT_TRUE(bare.ok());
  // A missing style is allowed and stays empty, whereas an empty style text is refused below.
  EXPECT_EQ(bare->button_style, std::nullopt);
  EXPECT_TRUE(bare->bindings.empty());
}

TEST(DeviceControls, Refusals) {
  // The row with style 9 and action "x" has two faults and shows that the style is tested first.
  // An empty action is refused, not read as 0, and 65536 is one past the largest 16-bit number.
  const struct {
    TextMap preferences;
    const char* message;
  } cases[] = {
      {{{"midiButtonStyle", "0"}}, "Onbekende MIDI-knopstijl"},
      {{{"midiButtonStyle", "latch"}}, "Onbekende MIDI-knopstijl"},
      {{{"midiButtonStyle", ""}}, "Onbekende MIDI-knopstijl"},
      {{{"midiButtonStyle", "9"}, {"midiInput1", "x"}}, "Onbekende MIDI-knopstijl"},
      {{{"midiInput1", "-6"}}, "Toestelactie moet een actie-ID zijn"},
      {{{"midiInput1", "6 "}}, "Toestelactie moet een actie-ID zijn"},
      {{{"midiInput1", "65536"}}, "Toestelactie moet een actie-ID zijn"},
      {{{"midiInput1", ""}}, "Toestelactie moet een actie-ID zijn"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(device_controls("iPad", c.preferences)), c.message) << c.message;
  // There are no preferences here, so the name of 81 characters alone causes the refusal.
  EXPECT_EQ(message_of(device_controls(std::string(81, 'x'), {})), "Ongeldige lokale toestelacties");
}

// 256 bindings pass the limit, 257 do not.
TEST(DeviceControls, BindingLimit) {
  TextMap preferences;
  // Action 6 matters: with "0" the entries would give no bindings and the limit would not be
  // reached.
  for (int i = 0; i < 256; ++i) preferences["bluetoothInputKey" + std::to_string(i)] = "6";
  EXPECT_TRUE(device_controls("iPad", preferences).ok());
  // A new name, so the map grows to 257 entries instead of replacing one.
  preferences["bluetoothInputKey256"] = "6";
  EXPECT_EQ(message_of(device_controls("iPad", preferences)), "Ongeldige lokale toestelacties");
}

// All three members, always, an absent part as null.
TEST(LocalProfileJson, Members) {
  const library::LocalProfile profile{std::nullopt, presets::Controls{"iPad", std::nullopt, {}}, "bron"};
  // The absent style becomes null, but the empty list of bindings stays an empty array.
  EXPECT_EQ(local_profile_to_json(profile),
            (json::Value{{"settings", nullptr},
                         {"controls",
                          {{"source_device", "iPad"}, {"button_style", nullptr}, {"bindings", json::Value::array()}}},
                         {"provenance", "bron"}}));
}

}  // namespace
}  // namespace core::bandhelper
