/*
 * Turns a song's linked presets and the trigger settings into one list of timed events.
 * `song_trigger_steps` checks the settings and the preset ids first, then lets each step add to
 * one shared `PlanContext`, which carries the events, the presets already done and the accompany
 * flag. The steps run in a fixed order: the Song Select, the presets planned in full, then the
 * accompany devices' share. A failure in one of them ends the planning without a plan. Sorting by
 * time comes last, over the events of all steps together.
 */
#include "core/presets/trigger_steps.hpp"

#include <algorithm>
#include <cstdint>

#include "core/presets/messages.hpp"
#include "core/presets/preset_expansion.hpp"
#include "core/presets/source_number.hpp"
#include "core/presets/trigger_settings_check.hpp"
#include "core/text/unicode.hpp"

namespace core::presets {
namespace {

bool in_plain_attached_state(const PresetOptions& options) {
  return options.active && !options.pinned && !options.pinned_breaks && !options.pinned_pauses;
}

// A MIDI Song Select at the start, from the song's imported song number.
Result<void> plan_song_select(PlanContext& context, const records::Song& song) {
  if (!context.settings.song_select || context.settings.devices_only) return ok();
  auto field = song.source_fields.find("midiSong");
  // `midi_song` is looked up only when `midiSong` is absent. A `midiSong` that is present but
  // blank ends the search, and no Song Select goes out.
  if (field == song.source_fields.end()) field = song.source_fields.find("midi_song");
  if (field == song.source_fields.end() || text::unicode::is_blank(field->second)) return ok();
  CORE_TRY(const std::int64_t number, parse_numbers(field->second));
  // Song Select is the status byte 0xF3 with one data byte of seven bits, so 127 goes out as F3 7F
  // and 128 fails the whole plan.
  if (number < 0 || number > 127) return fail(messages::midi_source_value_range);
  return push_plan_event(context, std::nullopt, Route{Route::AllPorts{}}, {0xF3, static_cast<std::uint8_t>(number)},
                         std::nullopt);
}

// Each accompany device gets the steps of every attached preset that reaches
// it and has not been planned in full already.
Result<void> plan_accompany_share(PlanContext& context, const std::vector<const Preset*>& attached) {
  // All ids are looked up before the first share is planned, so one unlisted device fails the
  // plan, also when no attached preset would have reached it.
  for (const std::string& id : context.settings.accompany_devices) {
    const bool listed = std::any_of(context.devices.begin(), context.devices.end(),
                                    [&](const Device& device) { return device.id == id; });
    if (!listed) return fail(messages::extra_midi_device_missing);
  }
  // The flag is off while presets are planned in full and goes on here for the share; with
  // `devices_only` it has been on from the start.
  context.accompany = true;
  for (const Preset* preset : attached) {
    if (context.done.contains(preset->id) || !reaches_accompany_devices(context, *preset)) continue;
    // The pause separates this preset from earlier events, so it is left out while the plan is
    // still empty.
    if (!context.events.empty()) CORE_CHECK(advance_plan_time(context, context.settings.between_presets_ms));
    CORE_CHECK(expand_preset(context, preset->id));
  }
  return ok();
}

Result<void> plan_song_cues(PlanContext& context, const records::Song& song) {
  const TriggerSettings& settings = context.settings;
  context.accompany = settings.devices_only;
  CORE_CHECK(plan_song_select(context, song));
  const auto attached = song_attached_presets(song.presets, context.presets);
  std::size_t planned = 0;
  // With three attached presets and `all_presets` off, one is planned in full and the other two
  // are left to the accompany share. With `devices_only` the count stays 0, and with no attached
  // preset it is 0 as well.
  if (!settings.devices_only)
    planned = settings.all_presets ? attached.size() : std::min<std::size_t>(attached.size(), 1);
  for (std::size_t i = 0; i < planned; ++i) {
    if (i > 0) CORE_CHECK(advance_plan_time(context, settings.between_presets_ms));
    CORE_CHECK(expand_preset(context, attached[i]->id));
  }
  // Once every attached preset has been planned in full, there is no share left to add.
  if (settings.accompany_devices.empty() || (settings.all_presets && !settings.devices_only)) return ok();
  return plan_accompany_share(context, attached);
}

}  // namespace

std::vector<const Preset*> song_attached_presets(std::span<const std::string> ids, std::span<const Preset> presets) {
  std::vector<const Preset*> attached;
  for (const std::string& id : ids) {
    const Preset* preset = find_preset(presets, id);
    if (preset != nullptr && in_plain_attached_state(preset->trigger)) attached.push_back(preset);
  }
  return attached;
}

Result<Plan> song_trigger_steps(const records::Song& song, std::span<const Preset> presets,
                                std::span<const Device> devices, const TriggerSettings& settings,
                                std::optional<std::string_view> preset_id) {
  if (!validate_trigger_settings(settings).ok()) return fail(messages::invalid_trigger_settings);
  for (const std::string& id : song.presets)
    if (find_preset(presets, id) == nullptr) return fail(messages::linked_preset_missing_or_conflict);
  PlanContext context{presets, devices, settings};
  // A single preset goes round `plan_song_cues`: no Song Select, no filter on attached presets and
  // no separate accompany share.
  if (preset_id) {
    CORE_CHECK(expand_preset(context, *preset_id));
  } else {
    CORE_CHECK(plan_song_cues(context, song));
  }
  // The sort must be stable: events with the same `at_ms` keep the order in which they were
  // planned, and with it the order of presets and components.
  std::stable_sort(context.events.begin(), context.events.end(),
                   [](const PlanEvent& a, const PlanEvent& b) { return a.at_ms < b.at_ms; });
  return Plan{song.id, std::move(context.events)};
}

}  // namespace core::presets
