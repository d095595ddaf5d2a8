/*
 * Reads a local profile from a JSON value and, as a separate step, judges one already built.
 * Reading leaves the length of the provenance and the need for settings or controls to the
 * validator, so a successful read does not yet mean a valid profile.
 */
#include "core/library/local_profile.hpp"

#include <array>
#include <string_view>

#include "core/library/messages.hpp"
#include "core/presets/device_controls_check.hpp"
#include "core/presets/trigger_settings_check.hpp"
#include "core/text/utf8.hpp"

namespace core::library {
namespace {

// Positions into `names`: settings is 0, controls 1 and provenance 2, so both lists must change
// order together.
enum Member : std::size_t { settings, controls, provenance };

constexpr std::array<std::string_view, 3> names = {"settings", "controls", "provenance"};

constexpr json::RecordShape shape{"LocalProfile", names, json::Unknown::refuse, names.size()};

}  // namespace

json::Read<std::optional<LocalProfile>> local_profile_from_value(const json::Value& value,
                                                                 const json::Annotations* notes) {
  // Null counts as a successful read, so a caller must look inside the optional as well as at the
  // result.
  if (value.is_null()) return std::optional<LocalProfile>();
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  LocalProfile p;
  CORE_TRY(p.settings, r.optional_nested<presets::TriggerSettings>(settings, presets::trigger_settings_from_value));
  if (const json::Value* v = r.member(controls)) {
    CORE_TRY(p.controls, presets::device_controls_from_value(*v, r.notes()));
  }
  CORE_TRY(p.provenance, r.text(provenance));
  return std::optional<LocalProfile>(std::move(p));
}

Result<void> validate_local_profile(const LocalProfile& profile) {
  if (!text::valid_text(profile.provenance, 1, max_profile_provenance_chars))
    return fail(messages::local_source_profile_invalid);
  if (profile.settings) {
    CORE_CHECK(presets::validate_trigger_settings(*profile.settings));
    if (profile.settings->selection_action) return fail(messages::source_import_no_selection_midi);
  }
  // Provenance alone is not a profile: a good text with neither part beside it is refused here.
  if (!profile.settings && !profile.controls) return fail(messages::local_source_profile_invalid);
  if (profile.controls) CORE_CHECK(presets::validate_device_controls(*profile.controls));
  return ok();
}

}  // namespace core::library
