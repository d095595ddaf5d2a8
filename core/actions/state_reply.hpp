#pragma once
// The reply of most changing actions: the state view of the live library
// after the action, at the wall clock's second.

#include "core/live/action_call.hpp"
#include "core/json/value.hpp"

namespace core::actions {

[[nodiscard]] json::Value state_view(live::ActionCall& call);

}  // namespace core::actions
