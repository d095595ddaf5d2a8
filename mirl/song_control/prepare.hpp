#pragma once
// The song-control tool's proposal: a choice of the mixer app's user,
// checked against the present state. The input holds exactly `action`,
// `id`, `index` and `proof`; the proof must equal the one `read_state`
// gives now (another device took the lead, the list or the current song
// changed: refused). "song" must name an entry of the view at that index;
// "previous" and "next" (with the empty id and a null index) become a
// setlist navigation step. Refusals are Dutch user messages.

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/prepared_action.hpp"

namespace mirl::song_control {

[[nodiscard]] core::Result<PreparedAction> prepare_song_control(const core::json::Value& status,
                                                                const core::json::Value& input);

}  // namespace mirl::song_control
