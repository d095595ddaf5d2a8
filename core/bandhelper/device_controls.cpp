#include "core/bandhelper/device_controls.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "core/bandhelper/messages.hpp"
#include "core/presets/device_controls_check.hpp"
#include "core/presets/trigger_settings.hpp"

namespace core::bandhelper {
namespace {

constexpr std::array<std::string_view, 4> input_prefixes = {"layoutInput", "bluetoothInput", "midiInput", "flicInput"};

bool is_input(std::string_view key) {
  for (const std::string_view prefix : input_prefixes)
    if (key.starts_with(prefix)) return true;
  return false;
}

// An optional plus sign and one or more digits, 0 to 65535.
std::optional<std::uint16_t> action_code(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > UINT16_MAX) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

Result<presets::Controls> device_controls(const std::string& source_device, const TextMap& preferences) {
  presets::Controls controls;
  controls.source_device = source_device;
  if (const auto style = preferences.find("midiButtonStyle"); style != preferences.end()) {
    if (style->second == "1") controls.button_style = "momentary";
    else if (style->second == "2") controls.button_style = "latch";
    else return fail(messages::button_style_unknown);
  }
  for (const auto& [key, value] : preferences) {
    if (!is_input(key)) continue;
    const auto code = action_code(value);
    if (!code) return fail(messages::device_action_not_an_id);
    if (*code == 0) continue;
    const auto action = presets::action_for_code(*code);
    controls.bindings.push_back({presets::binding_key_for_source(key), key, *code,
                                 action ? std::optional<std::string>(*action) : std::nullopt});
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
