/*
 * Unfolds one preset into timed events by recursion. expand_preset guards against cycles and
 * overlong walks, validates the preset and hands it to plan_components, which runs the configured
 * components in turn: steps and OSC messages become events, while links lead back into
 * expand_preset. All of them share the PlanContext, whose running time dates each new event and
 * whose path holds the presets still being expanded. A failure returns at once without undoing
 * anything, so a context that has failed keeps its events and open path entries.
 * reaches_accompany_devices is a separate walk that only reads.
 */
#include "core/presets/preset_expansion.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/presets/messages.hpp"
#include "core/presets/midi_message_check.hpp"
#include "core/presets/preset_check.hpp"
#include "core/presets/route.hpp"
#include "core/text/uuid.hpp"

namespace core::presets {
namespace {

// The component codes of the trigger settings' order.
constexpr std::uint8_t linked_component = 3;
constexpr std::uint8_t osc_component = 6;

// The component a step's message belongs to; nothing belongs to 5 (MIDI file).
std::uint8_t component_of(const Message& message) {
  // A step's component follows from its message kind alone. As 5 is never returned, a 5 in the
  // component order matches no step, produces nothing and so adds no pause.
  if (std::holds_alternative<Message::Raw>(message.kind)) return 2;
  if (std::holds_alternative<Message::Control>(message.kind)) return 4;
  return 1;
}

const Device* find_device(std::span<const Device> devices, std::string_view id) {
  const auto it = std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.id == id; });
  return it == devices.end() ? nullptr : &*it;
}

bool is_accompany_device(const TriggerSettings& settings, std::string_view device) {
  const auto& ids = settings.accompany_devices;
  return std::find(ids.begin(), ids.end(), device) != ids.end();
}

// A listed device by its route; a UUID text that lists no device was meant
// as one; any other text names a port. None: the step takes no part.
Result<std::optional<Route>> route_of_step(const PlanContext& context, std::string_view device) {
  // A listed device decides here even when its route is none, so a device that is switched off is
  // skipped and never reinterpreted as a port name.
  if (const Device* listed = find_device(context.devices, device)) return route_of_device(*listed, context.settings);
  if (text::is_uuid_text(device)) return fail(messages::midi_route_missing_or_conflict);
  if (device == "All Ports") return std::optional<Route>(Route{Route::AllPorts{}});
  if (device == "port:0") return std::optional<Route>();
  // "port:5" and "5" both name the port "5". The test for "port:0" has to come first, or that text
  // would end up as a port named "0".
  if (device.starts_with("port:")) device.remove_prefix(5);
  return std::optional<Route>(Route{Route::Named{std::string(device)}});
}

// Plans the steps of one component and tells whether any became an event. A step's delay runs
// before its own event, and a skipped step adds none: with delays of 20 and 30 ms and the first
// step on "port:0", the second is sent after 30 ms, not 50.
Result<bool> plan_steps(PlanContext& context, const Preset& preset, std::uint8_t component) {
  bool produced = false;
  for (const Step& step : preset.steps) {
    if (component_of(step.message) != component) continue;
    if (context.accompany && !is_accompany_device(context.settings, step.device)) continue;
    CORE_TRY(std::optional<Route> route, route_of_step(context, step.device));
    if (!route) continue;
    CORE_CHECK(advance_plan_time(context, step.delay_ms));
    CORE_TRY(std::vector<std::uint8_t> bytes, validate_midi_message(step.message));
    CORE_CHECK(push_plan_event(context, preset.id, std::move(*route), std::move(bytes), std::nullopt));
    produced = true;
  }
  return produced;
}

Result<bool> plan_linked(PlanContext& context, const Preset& preset) {
  // Every link is looked up before the first is expanded, so a missing one fails before this
  // component adds events. Inactive presets drop out here, which keeps them from costing a pause
  // between presets.
  std::vector<const Preset*> linked;
  for (const std::string& id : preset.trigger.attached) {
    const Preset* found = find_preset(context.presets, id);
    if (found == nullptr) return fail(messages::linked_preset_missing);
    if (found->trigger.active) linked.push_back(found);
  }
  for (std::size_t i = 0; i < linked.size(); ++i) {
    if (i > 0) CORE_CHECK(advance_plan_time(context, context.settings.between_presets_ms));
    CORE_CHECK(expand_preset(context, linked[i]->id));
  }
  // An active link counts as produced even if its own expansion added no event, so the component
  // pause still follows.
  return !linked.empty();
}

Result<bool> plan_osc(PlanContext& context, const Preset& preset) {
  // The clock does not move between these messages, so they all share one moment.
  for (const Osc& osc : preset.trigger.osc)
    CORE_CHECK(push_plan_event(context, preset.id, Route{Route::Named{osc.device}}, {}, osc));
  return !preset.trigger.osc.empty();
}

Result<bool> plan_component(PlanContext& context, const Preset& preset, std::uint8_t component) {
  if (component == linked_component) return plan_linked(context, preset);
  if (component == osc_component) return plan_osc(context, preset);
  return plan_steps(context, preset, component);
}

// The components in order, each that produced something followed by the
// pause; then the trailing pauses are taken back: all but a 10 ms gap, or
// with a serial queue only the last one.
Result<void> plan_components(PlanContext& context, const Preset& preset) {
  const std::uint32_t pause = context.settings.after_component_ms;
  // Counted in 64 bits so that the product with the pause below cannot overflow 32 bits.
  std::uint64_t paused = 0;
  for (const std::uint8_t component : context.settings.component_order) {
    if (context.accompany && component == osc_component) continue;
    CORE_TRY(const bool produced, plan_component(context, preset, component));
    if (!produced) continue;
    CORE_CHECK(advance_plan_time(context, pause));
    ++paused;
  }
  if (paused == 0 || pause == 0) return ok();
  // With a pause of 50 ms and two producing components without delays, events fall at 0 and 50 and
  // the clock stands at 100. A serial queue goes back to 50; otherwise the clock returns to 0 and
  // then moves to 10, so a following preset can get events earlier than the one at 50. Planning
  // order is therefore not time order.
  const std::uint64_t taken_back = context.settings.serial_queue ? pause : paused * pause;
  // Each counted pause was added to the clock above, and a nested expansion takes back only its
  // own pauses, so the subtraction cannot wrap.
  assert(taken_back <= context.time_ms);
  context.time_ms -= static_cast<std::uint32_t>(taken_back);
  if (context.settings.serial_queue) return ok();
  return advance_plan_time(context, 10);
}

}  // namespace

const Preset* find_preset(std::span<const Preset> presets, std::string_view id) {
  const auto it = std::find_if(presets.begin(), presets.end(), [&](const Preset& p) { return p.id == id; });
  return it == presets.end() ? nullptr : &*it;
}

Result<void> expand_preset(PlanContext& context, std::string_view id) {
  // Only accompany planning skips a preset it has already expanded; otherwise a preset linked from
  // two places is planned twice.
  if (context.accompany && context.done.contains(id)) return ok();
  // Counts expansions over the whole context, repeated ones included, which also bounds the
  // recursion depth.
  if (++context.expansions > max_preset_expansions) return fail(messages::cyclic_links);
  if (!context.path.emplace(id).second) return fail(messages::cyclic_links);
  const Preset* preset = find_preset(context.presets, id);
  if (preset == nullptr) return fail(messages::preset_missing_or_conflict);
  CORE_CHECK(validate_preset(*preset));
  // Tested before the blocked reason, so an inactive preset that is blocked is passed over instead
  // of failing the plan.
  if (!preset->trigger.active) {
    context.path.erase(context.path.find(id));
    return ok();
  }
  if (preset->blocked_reason) return fail(messages::preset_blocked);
  CORE_CHECK(plan_components(context, *preset));
  // Leaving the path lets a sibling link the same preset again; only an id still open higher up is
  // a cycle.
  context.path.erase(context.path.find(id));
  context.done.emplace(id);
  return ok();
}

bool reaches_accompany_devices(const PlanContext& context, const Preset& preset) {
  const auto switched_on = [&](std::string_view id) {
    return std::any_of(context.devices.begin(), context.devices.end(),
                       [&](const Device& d) { return d.id == id && device_is_on(d); });
  };
  // Walked with a stack of its own: link chains may run as long as the
  // library, deeper than the browser core's call stack allows.
  std::set<std::string_view> visited;
  std::vector<const Preset*> pending{&preset};
  while (!pending.empty()) {
    const Preset* next = pending.back();
    pending.pop_back();
    if (!next->trigger.active || !visited.insert(next->id).second) continue;
    for (const Step& step : next->steps)
      if (is_accompany_device(context.settings, step.device) && switched_on(step.device)) return true;
    // Pushed in reverse so that the first link is popped first. Links to presets that are not
    // found are ignored here, whereas expansion fails on them.
    for (auto id = next->trigger.attached.rbegin(); id != next->trigger.attached.rend(); ++id)
      if (const Preset* linked = find_preset(context.presets, *id)) pending.push_back(linked);
  }
  return false;
}

}  // namespace core::presets
