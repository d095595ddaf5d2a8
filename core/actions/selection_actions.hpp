#pragma once
// Choosing the song played now and the set list the show steps through.

#include "core/actions/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult song_select(ActionCall& call);
[[nodiscard]] ActionResult song_step(ActionCall& call);
[[nodiscard]] ActionResult set_select(ActionCall& call);

}  // namespace core::actions
