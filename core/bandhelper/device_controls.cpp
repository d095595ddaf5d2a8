/*
 * Builds a device's controls from its text preferences and writes a local profile as JSON. The
 * button style is settled first, then the input preferences become bindings. The first bad value
 * ends the conversion, and the finished controls are checked as a whole before they are returned.
 */
#include "core/bandhelper/device_controls.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "core/bandhelper/messages.hpp"
#include "core/presets/device_controls_check.hpp"
#include "core/presets/source_number.hpp"
#include "core/presets/trigger_settings.hpp"

namespace core::bandhelper {
namespace {

constexpr std::array<std::string_view, 4> input_prefixes = {"layoutInput", "bluetoothInput", "midiInput", "flicInput"};

// Matches by prefix and letter case, so midiInput12 counts and MidiInput does not.
bool is_input(std::string_view key) {
  for (const std::string_view prefix : input_prefixes)
    if (key.starts_with(prefix)) return true;
  return false;
}

}  // namespace

Result<presets::Controls> device_controls(const std::string& source_device, const TextMap& preferences) {
  presets::Controls controls;
  controls.source_device = source_device;
  // Without this preference the style keeps the default of Controls.
  if (const auto style = preferences.find("midiButtonStyle"); style != preferences.end()) {
    if (style->second == "1") controls.button_style = "momentary";
    else if (style->second == "2") controls.button_style = "latch";
    else return fail(messages::button_style_unknown);
  }
  for (const auto& [key, value] : preferences) {
    if (!is_input(key)) continue;
    const auto read = presets::plain_number(value, UINT16_MAX);
    if (!read) return fail(messages::device_action_not_an_id);
    // Skipped only after parsing, so an unreadable value still fails.
    if (*read == 0) continue;
    const auto code = static_cast<std::uint16_t>(*read);
    const auto action = presets::action_for_code(code);
    // A code without a known action is still bound, with the action left empty, so the number is
    // not lost.
    controls.bindings.push_back(
        {presets::binding_key_for_source(key), key, code, action ? std::optional<std::string>(*action) : std::nullopt});
  }
  CORE_CHECK(presets::validate_device_controls(controls));
  return controls;
}

json::Value local_profile_to_json(const library::LocalProfile& profile) {
  return {{"settings", profile.settings ? presets::trigger_settings_to_value(*profile.settings) : json::Value()},
          {"controls", profile.controls ? presets::device_controls_to_value(*profile.controls) : json::Value()},
          {"provenance", profile.provenance}};
}

}  // namespace core::bandhelper
