#pragma once
// The reply of most changing actions: the state view of the live library
// after the action, at the wall clock's second.

#include <cstdint>
#include <string>
#include <vector>

#include "core/live/action_call.hpp"
#include "core/json/value.hpp"
#include "core/view/view_cache.hpp"

namespace core::actions {

[[nodiscard]] json::Value state_view(live::ActionCall& call);
// The same at `now`, made as `inputs` say.
[[nodiscard]] json::Value state_view(const live::LiveLibrary& live, live::ActionInputs& inputs, std::uint64_t now);

// The view cache that `inputs` make state views from, for an action to hand
// what it committed (`view::take_committed`); nullptr when they keep none.
[[nodiscard]] view::ViewCache* kept_view_cache(live::ActionInputs& inputs);

// The current song list at `now` (`current_song_position`), made as `inputs`
// say.
[[nodiscard]] std::vector<std::string> song_position(live::ActionCall& call, std::uint64_t now);

}  // namespace core::actions
