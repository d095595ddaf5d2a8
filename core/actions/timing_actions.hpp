#pragma once
// How long a set list, the rest of it or its current block lasts.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult set_plan(ActionCall& call);
[[nodiscard]] ActionResult set_duration(ActionCall& call);

}  // namespace core::actions
