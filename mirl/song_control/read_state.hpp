#pragma once
// The song-control view of the companion mixer app: whether this device may
// choose songs for the band now, which songs can be chosen (with their place
// in the play order), where the show stands, and a proof of that state that
// a later choice must hand back unchanged.
//
// Read fresh from the combined status object on every call; it never fails:
// a missing or malformed member gives `enabled` false, empty lists and null
// copies. The device may choose only when its peer service is configured,
// enabled and publishing, it follows nobody in any way, and it is the
// leader named in `network.leadership`. A play-order entry that the display
// list lacks is left out, but still counts for the indexes of later entries.

#include "core/json/value.hpp"

namespace mirl::song_control {

// {"enabled", "songs": [{"id", "index", "title"}], "current",
// "current_index", "proof": {"digest", "leader", "set", "current", "index"}}
[[nodiscard]] core::json::Value read_state(const core::json::Value& status);

}  // namespace mirl::song_control
