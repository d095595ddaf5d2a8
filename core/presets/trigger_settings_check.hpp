#pragma once
// The check of the trigger settings before they are taken in: by the settings
// action, at start, by imports and before every plan.

#include "core/presets/trigger_settings.hpp"
#include "core/result.hpp"

namespace core::presets {

// Nothing, or "Ongeldige triggerinstellingen" when `devices_only` and
// `all_presets` are both on, when the accompany devices are more than 128,
// not all UUID texts or not all different, when a pause is above 10,000 ms,
// or when the component order is not 1 to 6, each once. Whether the
// accompany devices exist is for planning to find out.
[[nodiscard]] Result<void> validate_trigger_settings(const TriggerSettings& settings);

}  // namespace core::presets
