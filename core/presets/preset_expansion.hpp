#pragma once
// How one preset unfolds into timed plan events: its components in the
// order of the trigger settings, the pauses after them, the presets it links
// and the route of each step. Presets and devices are found by linear search
// over the lists of the context, which callers take from the library
// listings.

#include <span>
#include <string_view>

#include "core/presets/preset.hpp"
#include "core/presets/trigger_plan.hpp"
#include "core/result.hpp"

namespace core::presets {

// The first preset whose id is byte-equal to `id`, or nullptr.
[[nodiscard]] const Preset* find_preset(std::span<const Preset> presets, std::string_view id);

// Plans the preset `id`, with the presets it links inside it, into
// `context`. `id` must stay valid for the call.
[[nodiscard]] Result<void> expand_preset(PlanContext& context, std::string_view id);

// Whether `preset`, or a preset it links (not through inactive ones), has a
// step for an accompany device that is listed and switched on.
[[nodiscard]] bool reaches_accompany_devices(const PlanContext& context, const Preset& preset);

}  // namespace core::presets
