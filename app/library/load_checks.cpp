/*
 * Goes through a library document part by part and stops at the first check that fails, whose
 * message becomes the answer. Optional fields are checked only when present. The recorded
 * rehearsals come last: first their number, then for each run its ids, texts, sizes and step
 * timing, and then whether its request id was already seen.
 */
#include "app/library/load_checks.hpp"

#include <set>

#include "app/messages.hpp"
#include "core/agenda/check.hpp"
#include "core/agenda/feed_url.hpp"
#include "core/agenda/messages.hpp"
#include "core/records/cue_binding_check.hpp"
#include "core/records/identity_check.hpp"
#include "core/presets/device_controls_check.hpp"
#include "core/presets/midi_message_check.hpp"
#include "core/presets/trigger_settings_check.hpp"
#include "core/scopes/scope_check.hpp"
#include "core/library/item_check.hpp"
#include "core/text/date_time.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace app {
namespace {

constexpr std::size_t max_rehearsals = 32;
constexpr std::size_t max_steps = 256;
constexpr std::size_t max_run_bytes = 16'384;
constexpr std::uint32_t max_step_gap_ms = 10'000;

core::Result<void> check_run(const core::records::Rehearsal& run) {
  std::size_t bytes = 0;
  // Summed over the whole run before the test below: 256 steps of 64 bytes come to exactly 16,384
  // and pass, one byte more fails.
  for (const auto& step : run.steps) bytes += step.bytes.size();
  if (!core::text::is_uuid_text(run.request_id) || !core::text::is_uuid_text(run.song_id) ||
      !core::text::valid_text(run.title, 1, 80) || run.steps.size() > max_steps || bytes > max_run_bytes)
    return core::fail(message::proof_history_invalid);
  // Starting from 0 puts the first step under the gap rule too: it may come at 10,000 ms at the
  // latest.
  std::uint32_t previous = 0;
  for (const auto& step : run.steps) {
    // The order test must stand before the subtraction, which is unsigned: after a step at 500,
    // one at 400 would wrap to a huge gap. Equal times pass.
    if (!core::text::is_uuid_text(step.preset_id) || !core::text::valid_text(step.preset_name, 1, 80) ||
        !core::text::valid_text(step.device, 1, 80) || step.at_ms < previous || step.at_ms - previous > max_step_gap_ms)
      return core::fail(message::proof_step_invalid);
    CORE_CHECK(core::presets::validate_midi_message(core::presets::Message{core::presets::Message::Raw{step.bytes}}));
    previous = step.at_ms;
  }
  return core::ok();
}

core::Result<void> check_rehearsals(const std::vector<core::records::Rehearsal>& runs) {
  if (runs.size() > max_rehearsals) return core::fail(message::proof_history_too_large);
  // Holds views into the ids in `runs`, which outlives the set and does not change meanwhile.
  std::set<std::string_view> seen;
  for (const auto& run : runs) {
    CORE_CHECK(check_run(run));
    if (!seen.insert(run.request_id).second) return core::fail(message::duplicate_proof_identity);
  }
  return core::ok();
}

}  // namespace

core::Result<void> check_loaded_document(const core::library::Data& d) {
  if (d.cue_binding) CORE_CHECK(core::records::validate_cue_binding(*d.cue_binding));
  CORE_CHECK(core::library::import_values(d.store));
  CORE_CHECK(core::scopes::validate_scopes(d.scopes));
  if (d.agenda_feed_url) CORE_CHECK(core::agenda::check_feed_url(*d.agenda_feed_url));
  if (d.agenda_refreshed_at && !core::text::parse_date_time(*d.agenda_refreshed_at))
    return core::fail(core::agenda::messages::agenda_version_invalid);
  if (d.online_agenda) CORE_CHECK(core::agenda::validate_agenda_cache(*d.online_agenda));
  CORE_CHECK(core::presets::validate_trigger_settings(d.trigger_settings));
  CORE_CHECK(core::presets::validate_device_controls(d.device_controls));
  CORE_CHECK(core::records::validate_identity(d.identity));
  if (d.profile_provenance && !core::text::valid_text(*d.profile_provenance, 1, 160))
    return core::fail(message::profile_provenance_invalid);
  if (!core::text::is_uuid_text(d.actor)) return core::fail(message::device_identity_invalid);
  return check_rehearsals(d.rehearsals);
}

}  // namespace app
