#pragma once
// Planning a song's cues: which of its presets go out, in which order, and
// the share of the accompany devices.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/song.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/presets/trigger_plan.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/result.hpp"

namespace core::presets {

// The presets that `ids` name and that are active and pinned nowhere, in the
// order of `ids` (an id given twice gives its preset twice); ids without a
// preset are passed over. The pointers point into `presets`.
[[nodiscard]] std::vector<const Preset*> song_attached_presets(std::span<const std::string> ids,
                                                               std::span<const Preset> presets);

// The plan of the song's automatic cues, or with `preset_id` of that preset
// alone (the caller makes sure the song links it). Every id of the song's
// preset list must name one of `presets`, whatever its options.
[[nodiscard]] Result<Plan> song_trigger_steps(const records::Song& song, std::span<const Preset> presets,
                                              std::span<const Device> devices, const TriggerSettings& settings,
                                              std::optional<std::string_view> preset_id = std::nullopt);

}  // namespace core::presets
