#pragma once
// The trigger plan of a song: the timed MIDI and OSC events its cues send,
// and the working state of the one call that builds it. A plan sends
// nothing; the output executes it later or the front end shows it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"
#include "core/presets/device.hpp"
#include "core/presets/osc.hpp"
#include "core/presets/preset.hpp"
#include "core/presets/route.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/result.hpp"

namespace core::presets {

// Bounds that keep a plan small enough for the output to journal and send.
inline constexpr std::size_t max_plan_events = 256;
inline constexpr std::size_t max_plan_midi_bytes = 16'384;
inline constexpr std::uint32_t max_plan_ms = 3'600'000;
inline constexpr std::uint64_t max_preset_expansions = 256;

struct PlanEvent {
  std::uint32_t at_ms = 0;               // after the start of the plan
  std::optional<std::string> preset_id;  // none for the song select
  Route route;
  std::vector<std::uint8_t> bytes;  // empty for an OSC event
  std::optional<Osc> osc;

  bool operator==(const PlanEvent&) const = default;
};

struct Plan {
  std::string song_id;
  std::vector<PlanEvent> events;  // by `at_ms`, equal moments in planning order
  std::string mode = "simulation";

  bool operator==(const Plan&) const = default;
};

// The state of one planning call; the presets, devices and settings must
// outlive it.
struct PlanContext {
  PlanContext(std::span<const Preset> presets, std::span<const Device> devices, const TriggerSettings& settings)
      : presets(presets), devices(devices), settings(settings) {}

  std::span<const Preset> presets;
  std::span<const Device> devices;
  const TriggerSettings& settings;
  std::vector<PlanEvent> events;            // in planning order
  std::set<std::string, std::less<>> path;  // ids being expanded, against cycles
  std::set<std::string, std::less<>> done;  // ids expanded completely
  std::uint64_t expansions = 0;
  std::size_t midi_bytes = 0;
  std::uint32_t time_ms = 0;
  bool accompany = false;  // only the accompany devices' steps, no OSC
};

// Appends an event at the running time, or "Triggerplan is te groot" when
// the plan holds 256 events already or its MIDI bytes would pass 16,384.
[[nodiscard]] Result<void> push_plan_event(PlanContext& context, std::optional<std::string_view> preset_id, Route route,
                                           std::vector<std::uint8_t> bytes, std::optional<Osc> osc);

// Moves the running time on, or "Triggerplan duurt te lang" past an hour.
[[nodiscard]] Result<void> advance_plan_time(PlanContext& context, std::uint64_t ms);

[[nodiscard]] json::Value plan_to_value(const Plan& plan);

}  // namespace core::presets
