#pragma once
// Deleting a song after a preview of the set lists it stands in.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult song_delete_preview(live::ActionCall& call);
[[nodiscard]] live::ActionResult song_delete(live::ActionCall& call);

}  // namespace core::actions
