#pragma once
// The MIDI management actions: saving and deleting devices (paths beginning
// with "midi/device/") and deleting presets ("midi/preset/delete").

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult run_device_action(live::ActionCall& call);

}  // namespace core::actions
