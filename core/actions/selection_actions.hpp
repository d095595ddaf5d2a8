#pragma once
// Choosing the song played now and the set list the show steps through.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/live/action_call.hpp"

namespace core::actions {

// Makes the song `id` current, at `index` of the current song list when one
// is given (which must still name that song there). A new choice is saved,
// becomes a selection event and goes to the title link; the same choice
// again saves nothing and only moves the show-time counters. Replies
// `{state, warning}`.
[[nodiscard]] live::ActionResult select_song(live::ActionCall& call, std::string_view id,
                                             std::optional<std::uint64_t> index);

[[nodiscard]] live::ActionResult song_select(live::ActionCall& call);
[[nodiscard]] live::ActionResult song_step(live::ActionCall& call);
[[nodiscard]] live::ActionResult set_select(live::ActionCall& call);

}  // namespace core::actions
