#pragma once
// Trigger settings, cue plan previews and MIDI proof runs.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult midi_settings(live::ActionCall& call);
[[nodiscard]] live::ActionResult midi_trigger_preview(live::ActionCall& call);
[[nodiscard]] live::ActionResult midi_navigate_preview(live::ActionCall& call);
[[nodiscard]] live::ActionResult midi_preview(live::ActionCall& call);
[[nodiscard]] live::ActionResult midi_simulate(live::ActionCall& call);

}  // namespace core::actions
