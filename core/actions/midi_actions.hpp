#pragma once
// Trigger settings, cue plan previews and MIDI proof runs.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult midi_settings(ActionCall& call);
[[nodiscard]] ActionResult midi_trigger_preview(ActionCall& call);
[[nodiscard]] ActionResult midi_navigate_preview(ActionCall& call);
[[nodiscard]] ActionResult midi_preview(ActionCall& call);
[[nodiscard]] ActionResult midi_simulate(ActionCall& call);

}  // namespace core::actions
