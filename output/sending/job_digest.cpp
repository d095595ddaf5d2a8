/*
 * Hashes the parts of the live library that a planned job depends on into one comparable text.
 */
#include "output/sending/job_digest.hpp"

#include "core/crypto/sha256.hpp"
#include "core/following/library_digest.hpp"
#include "core/json/canonical.hpp"
#include "core/presets/trigger_settings.hpp"

namespace output {

std::string compute_digest(const core::live::LiveLibrary& live) {
  const auto& d = live.document();
  // An array with fixed places: a missing part is stored as null, so the others never shift.
  core::json::Value input = core::json::Value::array();
  input.push_back(core::following::library_digest(d));
  input.push_back(core::json::text_or_null(d.current));
  // Index 0 stays 0 and differs from null, which means no index.
  input.push_back(d.current_index ? core::json::Value(*d.current_index) : core::json::Value());
  input.push_back(core::json::text_or_null(d.active_set));
  input.push_back(core::presets::trigger_settings_to_value(d.trigger_settings));
  input.push_back(live.events.empty() ? core::json::Value() : core::json::Value(live.events.back().event_id));
  return core::crypto::sha256_hex(core::json::canonical_text(input));
}

}  // namespace output
