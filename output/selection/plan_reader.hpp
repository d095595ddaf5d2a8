#pragma once
// Reading the trigger plan that the library's "midi/trigger_preview" gives
// for a chosen song into the plan records of the library. The output only
// reads what the library wrote, so the plan's own records ignore keys they
// do not know, while the OSC messages and destinations inside are read by
// the library's own strict rules.

#include "core/json/record.hpp"
#include "core/presets/trigger_plan.hpp"

namespace output::selection {

// {song_id, events, mode} or the array of exactly these; each event
// {at_ms, preset_id, route, bytes, osc} or exactly five values; the route
// tagged by `kind` ("all_ports", "named" with `port`, "destination" with
// `destination`) or its array of the kind and its one field. Shapes, kinds
// and ranges only: the codec judges the bytes when packets are built.
[[nodiscard]] core::json::Read<core::presets::Plan> read_plan(const core::json::Value& value);

}  // namespace output::selection
