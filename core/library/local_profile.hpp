#pragma once
// A device's local settings profile as an import carries it: trigger
// settings and device controls that belong to this device only and never
// travel by library sync, with a text that says where they came from.

#include <optional>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/presets/controls.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/result.hpp"

namespace core::library {

inline constexpr std::size_t max_profile_provenance_chars = 160;

struct LocalProfile {
  std::optional<presets::TriggerSettings> settings;
  std::optional<presets::Controls> controls;
  std::string provenance;

  friend bool operator==(const LocalProfile&, const LocalProfile&) = default;
};

// Null gives none. Otherwise the object (`provenance` required, `settings`
// and `controls` absent or null for none; unknown members refused, and
// members given twice when `notes` are given) or the array of the three
// values in that order. The provenance text is not judged here.
[[nodiscard]] json::Read<std::optional<LocalProfile>> local_profile_from_value(
    const json::Value& value, const json::Annotations* notes = nullptr);

// Nothing, or the first failure in this order: a provenance of 1 to 160
// characters without control characters ("Lokaal bronprofiel ongeldig"); the
// settings' own check, and no selection MIDI switched on by an import
// ("Bronimport activeert geen selectie-MIDI"); at least settings or controls
// ("Lokaal bronprofiel ongeldig"); the controls' own check.
[[nodiscard]] Result<void> validate_local_profile(const LocalProfile& profile);

}  // namespace core::library
