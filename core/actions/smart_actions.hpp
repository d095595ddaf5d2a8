#pragma once
// The smart-list actions (paths beginning with "smart/"): saving a smart list,
// freezing it into a fixed set list and previewing its selection.

#include "core/live/action_call.hpp"

namespace core::actions {

// Any other path under "smart/" answers "Onbekende slimme-lijstactie".
[[nodiscard]] live::ActionResult smart_action(live::ActionCall& call);

}  // namespace core::actions
