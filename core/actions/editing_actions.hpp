#pragma once
// Creating, changing and deleting single songs, set lists and presets, and
// switching the title link to the mixer app.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult song_edit(ActionCall& call);
[[nodiscard]] ActionResult song_presets(ActionCall& call);
[[nodiscard]] ActionResult set_save(ActionCall& call);
[[nodiscard]] ActionResult set_delete(ActionCall& call);
[[nodiscard]] ActionResult preset_save(ActionCall& call);
[[nodiscard]] ActionResult link_set(ActionCall& call);

}  // namespace core::actions
