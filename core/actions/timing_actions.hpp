#pragma once
// How long a set list, the rest of it or its current block lasts.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult set_plan(live::ActionCall& call);
[[nodiscard]] live::ActionResult set_duration(live::ActionCall& call);

}  // namespace core::actions
