#pragma once
// The reply of most changing actions: the state view of the live library
// after the action, at the wall clock's second.

#include <cstdint>
#include <string>
#include <vector>

#include "core/live/action_call.hpp"
#include "core/json/value.hpp"

namespace core::actions {

[[nodiscard]] json::Value state_view(live::ActionCall& call);
// The same at `now`, made as `inputs` say.
[[nodiscard]] json::Value state_view(const live::LiveLibrary& live, live::ActionInputs& inputs, std::uint64_t now);

// The current song list at `now` (`current_song_position`), made as `inputs`
// say.
[[nodiscard]] std::vector<std::string> song_position(live::ActionCall& call, std::uint64_t now);

}  // namespace core::actions
