/*
 * Adds events to a plan context and moves its clock, both within fixed limits, and writes a
 * finished plan as JSON. Both limit checks come before any change, so a refused call leaves the
 * context as it was.
 */
#include "core/presets/trigger_plan.hpp"

#include <utility>

#include "core/presets/messages.hpp"

namespace core::presets {

Result<void> push_plan_event(PlanContext& context, std::optional<std::string_view> preset_id, Route route,
                             std::vector<std::uint8_t> bytes, std::optional<Osc> osc) {
  // The byte total never exceeds its maximum, so the subtraction cannot wrap, as adding first
  // might.
  if (context.events.size() >= max_plan_events || bytes.size() > max_plan_midi_bytes - context.midi_bytes)
    return fail(messages::trigger_plan_too_large);
  context.midi_bytes += bytes.size();
  std::optional<std::string> id;
  if (preset_id) id.emplace(*preset_id);
  context.events.push_back(
      PlanEvent{context.time_ms, std::move(id), std::move(route), std::move(bytes), std::move(osc)});
  return ok();
}

Result<void> advance_plan_time(PlanContext& context, std::uint64_t ms) {
  // At 3,599,995 ms only 5 ms are left, so a pause of 10 fails; whatever passes also fits the
  // 32-bit clock.
  if (ms > max_plan_ms - context.time_ms) return fail(messages::trigger_plan_too_long);
  context.time_ms += static_cast<std::uint32_t>(ms);
  return ok();
}

json::Value plan_to_value(const Plan& plan) {
  json::Value events = json::Value::array();
  for (const PlanEvent& event : plan.events)
    events.push_back({{"at_ms", event.at_ms},
                      {"preset_id", json::text_or_null(event.preset_id)},
                      {"route", route_to_value(event.route)},
                      {"bytes", event.bytes},
                      {"osc", event.osc ? osc_to_value(*event.osc) : json::Value()}});
  return {{"song_id", plan.song_id}, {"events", std::move(events)}, {"mode", plan.mode}};
}

}  // namespace core::presets
