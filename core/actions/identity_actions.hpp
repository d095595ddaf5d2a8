#pragma once
// The paths under "device/": naming this device and its platform and model.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult device_action(live::ActionCall& call);

}  // namespace core::actions
