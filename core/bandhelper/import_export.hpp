#pragma once
// A BandHelper import request turned into a library bundle with warnings,
// in one pass that only reads: the checks of the user's choices, then the
// devices, presets, songs, set lists, smart lists, trigger defaults, source
// layouts and the local profile, in that order. The first failing step's
// message is the whole answer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/bandhelper/context.hpp"
#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/bundle.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/result.hpp"

namespace core::library {
class SaveRunner;
}

namespace core::bandhelper {

inline constexpr std::size_t max_export_bytes = 6 * 1024 * 1024;
inline constexpr std::size_t max_existing_set_ids = 300;

inline constexpr std::string_view provenance_confirmed = "r3_ui_confirmed_account";
inline constexpr std::string_view provenance_static = "static_defaults_device_unverified";
inline constexpr std::string_view profile_confirmed = "r3_ui_confirmed_account_and_device";
inline constexpr std::string_view profile_device_only = "device_preferences_only";

struct ImportOutcome {
  std::vector<std::string> warnings;  // in the order the steps added them
  presets::TriggerSettings trigger_defaults;
  std::string settings_provenance;
  library::Bundle bundle;
  json::Value layouts;  // the export's `layout` member as sent, null without one
  // What the conversion read and is done with (the export as sent, the rest
  // of a body handed over): kept with the outcome, so that a caller that
  // frees the outcome after its answer frees these there too.
  std::vector<json::Value> spent;
};

// `now` is the clock in whole seconds since 1970, for the smart lists'
// selections.
[[nodiscard]] Result<ImportOutcome> import_export(Request request, std::uint64_t now);

// Reads the action body as a request ("BandHelper-import ongeldig" when it
// does not read; the reader's own error is not shown) and answers the JSON
// form of its outcome, or the conversion's message. `notes` may be null.
[[nodiscard]] Result<json::Value> convert_request(const json::Value& body, const json::Annotations* notes,
                                                  std::uint64_t now);

// The same conversion of a body handed over, whose export is taken instead
// of copied and whose rest goes to the outcome's `spent` once read (the body
// is left null), answering the outcome itself: its bundle's records need not be written and
// read back to be imported. With `beside` the songs are read on its thread
// while this one converts the export's devices and presets, which take as
// long: the outcome is the same.
[[nodiscard]] Result<ImportOutcome> import_request(json::Value&& body, const json::Annotations* notes,
                                                   std::uint64_t now, library::SaveRunner* beside = nullptr);

// The object of `bundle` (the bundle body: every list, `heads`, and
// `local_profile` when there is one), `warnings`, `layouts`,
// `trigger_defaults` and `settings_provenance`.
[[nodiscard]] json::Value outcome_to_json(ImportOutcome outcome);
// The same, with the value of each of the bundle's items as `values` holds
// it by item key (taken from there, not written again).
[[nodiscard]] json::Value outcome_to_json(ImportOutcome outcome, library::ItemValues&& values);

}  // namespace core::bandhelper
