#pragma once
// The setlist tools' proposals, checked against the combined status object:
// - "sync_now" (an empty input): ask the band for a synchronisation;
// - "follow_song" (`enabled`, `reason`): switch song following;
// - "setlist_navigation" (`action`, `id`, `reason`): choose a setlist
//   ("set"; the empty id is all songs) or a song ("song"), or step to the
//   previous or next song of the play order ("previous"/"next" with the
//   empty id), wrapping at both ends. Refused while the device follows live.
// A reason is a text with something besides white space, at most 300
// characters and no control character. Refusals are Dutch user messages.

#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/prepared_action.hpp"

namespace mirl::setlist {

[[nodiscard]] core::Result<PreparedAction> prepare_navigation(const core::json::Value& status, std::string_view tool,
                                                              const core::json::Value& input);

}  // namespace mirl::setlist
