#pragma once
// Deleting a song after a preview of the set lists it stands in.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult song_delete_preview(ActionCall& call);
[[nodiscard]] ActionResult song_delete(ActionCall& call);

}  // namespace core::actions
