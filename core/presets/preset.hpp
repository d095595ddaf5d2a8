#pragma once
// Presets: named cues of timed MIDI steps, OSC messages and links to other
// presets, stored as the `preset:` items of the library. Reading takes shapes
// and number widths only; the preset check (core/presets/preset_check.hpp)
// judges the values.

#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/presets/message.hpp"
#include "core/presets/osc.hpp"
#include "core/records/source_fields.hpp"

namespace core::presets {

// When a preset takes part in planning. Only a preset that is active and
// pinned nowhere is planned for a song on its own accord; pinned presets go
// out when asked for by id.
struct PresetOptions {
  bool active = true;                 // an inactive preset is never planned, not even linked
  bool pinned = false;                // at songs
  bool pinned_breaks = false;         // at set markers
  bool pinned_pauses = false;         // at pauses
  std::vector<std::string> attached;  // ids of presets planned inside this one, in order
  std::vector<Osc> osc;

  bool operator==(const PresetOptions&) const = default;
};

struct Preset {
  std::string id;
  std::string name;
  std::vector<Step> steps;  // in sending order
  std::optional<std::string> source_id;
  // The field "divadi.paired_preset" names the preset's off-preset.
  records::SourceFields source_fields;
  // When set, planning refuses the preset and the text says why.
  std::optional<std::string> blocked_reason;
  PresetOptions trigger;

  bool operator==(const Preset&) const = default;
};

// The object of the six options (each may be missing and takes its
// default) or the array of up to six values; unknown members refused.
[[nodiscard]] json::Read<PresetOptions> preset_options_from_value(const json::Value& value,
                                                                  const json::Annotations* notes = nullptr);

// The object of the seven members (`id`, `name` and `steps` required, a
// missing `trigger` gives the default options, null there is refused) or the
// array of their values, of which the first three are required. Unknown
// members and members given twice are refused.
[[nodiscard]] json::Read<Preset> preset_from_value(const json::Value& value, const json::Annotations* notes = nullptr);

[[nodiscard]] json::Value preset_trigger_to_value(const PresetOptions& trigger);
// All seven members; `source_id` and `blocked_reason` as null when absent.
[[nodiscard]] json::Value preset_to_value(const Preset& preset);
// The canonical texts of the two values above, written without them.
void append_preset_trigger_text(std::string& out, const PresetOptions& trigger);
void append_preset_text(std::string& out, const Preset& preset);

}  // namespace core::presets
