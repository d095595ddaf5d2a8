/*
 * Lays a song's presets out as one list of timed MIDI messages and keeps the history of such runs
 * bounded. rehearsal_plan takes the song's entries in order and hands each checked preset to
 * plan_preset, which appends its steps to the shared run. Totals carries time and size from one
 * preset to the next, so the limits hold for the whole run, and the first failure discards it.
 */
#include "core/actions/rehearsal_plan.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "core/actions/messages.hpp"
#include "core/presets/messages.hpp"
#include "core/presets/midi_message_check.hpp"
#include "core/presets/preset_check.hpp"
#include "core/presets/preset_expansion.hpp"

namespace core::actions {
namespace {

constexpr std::size_t max_steps = 256;
constexpr std::size_t max_midi_bytes = 16'384;

struct Totals {
  std::uint64_t time_ms = 0;
  std::size_t bytes = 0;
};

Result<void> plan_preset(records::Rehearsal& run, Totals& totals, const std::string& entry,
                         const presets::Preset& preset) {
  for (const presets::Step& step : preset.steps) {
    // Delays of 100 and 50 ms, then 25 ms in the next preset, give steps at 100, 150 and 175 ms.
    totals.time_ms += step.delay_ms;
    // Summed in 64 bits and tested here, so the cast to 32 bits below loses nothing.
    if (totals.time_ms > std::numeric_limits<std::uint32_t>::max()) return fail(messages::preset_order_too_long);
    CORE_TRY(std::vector<std::uint8_t> bytes, presets::validate_midi_message(step.message));
    // `totals.bytes` never exceeds the limit, so the subtraction cannot wrap below zero.
    if (run.steps.size() >= max_steps || bytes.size() > max_midi_bytes - totals.bytes)
      return fail(messages::proof_too_large);
    totals.bytes += bytes.size();
    run.steps.push_back(records::PlannedStep{entry, preset.name, step.device,
                                             static_cast<std::uint32_t>(totals.time_ms), std::move(bytes)});
  }
  return ok();
}

}  // namespace

Result<records::Rehearsal> rehearsal_plan(std::string request_id, const records::Song& song,
                                          std::span<const presets::Preset> presets) {
  records::Rehearsal run{std::move(request_id), song.id, song.title, {}};
  Totals totals;
  for (const std::string& entry : song.presets) {
    const presets::Preset* preset = presets::find_preset(presets, entry);
    if (preset == nullptr) return fail(presets::messages::linked_preset_missing_or_conflict);
    CORE_CHECK(presets::validate_preset(*preset));
    if (preset->blocked_reason) return fail(messages::preset_blocked_named(preset->name, *preset->blocked_reason));
    CORE_CHECK(plan_preset(run, totals, entry, *preset));
  }
  return run;
}

void append_rehearsal(std::vector<records::Rehearsal>& history, records::Rehearsal run) {
  history.push_back(std::move(run));
  // With 33 runs this erases just the first, the oldest.
  if (history.size() > max_rehearsals) history.erase(history.begin(), history.end() - max_rehearsals);
}

}  // namespace core::actions
