#pragma once
// The band's MIDI gear of a BandHelper export as library devices and
// presets: the port destinations the user chose, the `midi_device` rows and
// the `midi_preset` rows with their OSC targets. A device, destination or
// preset that breaks the library's rules ends the import; a preset whose
// cue cannot be converted is imported blocked, with a warning.

#include <string>
#include <string_view>
#include <vector>

#include "core/bandhelper/context.hpp"
#include "core/bandhelper/tables.hpp"
#include "core/json/value.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/result.hpp"

namespace core::bandhelper {

inline constexpr std::size_t max_port_destinations = 128;

// At most 128 entries; in port name order each name 1 to 160 characters and
// neither "All Ports" nor "0", each destination valid, and one destination
// id never with two different destinations.
[[nodiscard]] Result<void> check_port_destinations(const Context& context);

// One device per taken `midi_device` row, in row key order, each checked;
// then every port destination must name the port of an imported device.
// Appends the warnings about unlinked named ports and All Ports.
// The table's texts are moved out of `exported`.
[[nodiscard]] Result<std::vector<presets::Device>> import_devices(json::Value& exported, const Context& context,
                                                                  std::vector<std::string>& warnings);

struct ImportedPresets {
  std::vector<presets::Preset> presets;  // in row key order
  RowIds preset_map;                     // the taken `midi_preset` rows' keys and preset ids
};

// One checked preset per taken `midi_preset` row, with its links, pairing
// and cue; appends each row's warnings in row order. The `midi_preset`
// table's texts are moved out of `exported`.
[[nodiscard]] Result<ImportedPresets> import_presets(json::Value& exported, const std::vector<presets::Device>& devices,
                                                     const Context& context, std::vector<std::string>& warnings);

// Appends each of `found` as "Preset <key>: <warning>".
void add_preset_warnings(const std::vector<std::string>& found, std::string_view key,
                         std::vector<std::string>& warnings);

// The preset ids of the pieces of `list` (split at commas, untrimmed) that
// are keys of the preset map `presets` indexes, in order, repeats kept.
[[nodiscard]] std::vector<std::string> linked_preset_ids(std::string_view list, const IdIndex& presets);

}  // namespace core::bandhelper
