#pragma once
// Creating, changing and deleting single songs, set lists and presets, and
// switching the title link to the mixer app.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult song_edit(live::ActionCall& call);
[[nodiscard]] live::ActionResult song_presets(live::ActionCall& call);
[[nodiscard]] live::ActionResult set_save(live::ActionCall& call);
[[nodiscard]] live::ActionResult set_delete(live::ActionCall& call);
[[nodiscard]] live::ActionResult preset_save(live::ActionCall& call);
[[nodiscard]] live::ActionResult link_set(live::ActionCall& call);

}  // namespace core::actions
