#pragma once
// The device-local choices of how a song's cues are planned: which presets,
// which extra devices, in which order the kinds of message go out and with
// which pauses. Kept in the library document, never synchronised.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::presets {

struct TriggerSettings {
  // Plan every attached preset of a song, not only the first.
  bool all_presets = false;
  // Samples come from an external MIDI sampler; off leaves its steps out.
  bool external_sampler = true;
  // This device plays the samples itself.
  bool sample_device_audio = false;
  // Device ids that get the steps of all the song's presets besides the plan.
  std::vector<std::string> accompany_devices;
  // Plan only the accompany devices' share.
  bool devices_only = false;
  std::uint32_t between_presets_ms = 0;
  // The codes of the six preset components in planning order: 1 program and
  // bank, 2 raw, 3 linked presets, 4 control changes, 5 MIDI file, 6 OSC.
  std::vector<std::uint8_t> component_order{1, 4, 6, 2, 3, 5};
  std::uint32_t after_component_ms = 0;
  bool serial_queue = false;
  // Previous/next preset navigation wraps around the song's presets.
  bool wrap = false;
  bool song_select = false;
  // A song chosen on this device sends its cues at once while output is on.
  bool selection_action = false;

  bool operator==(const TriggerSettings&) const = default;
};

[[nodiscard]] TriggerSettings default_trigger_settings();

// The position 0 to 11 of a member name in declared order, or the
// unknown-member error that names the twelve members.
[[nodiscard]] json::Read<std::size_t> trigger_settings_field(std::string_view name);

// Every member may be missing and then takes its default; unknown members and
// members given twice are refused. Also the array of the values in declared
// order, trailing ones left off.
[[nodiscard]] json::Read<TriggerSettings> trigger_settings_from_value(const json::Value& value,
                                                                      const json::Annotations* notes = nullptr);

// Both writers leave out `sample_device_audio` and `devices_only` when false
// and `accompany_devices` when empty; they read back as those defaults.
[[nodiscard]] json::Value trigger_settings_to_value(const TriggerSettings& settings);
// The compact object text in declared member order, as the library file
// holds it.
void append_trigger_settings_text(std::string& out, const TriggerSettings& settings);

}  // namespace core::presets
