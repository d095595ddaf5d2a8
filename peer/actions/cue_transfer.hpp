#pragma once
// Handing the MIDI role from this device to another band device
// (`peer/cue_transfer`). The caller holds the action lock and the band-state
// lock and has already switched the output off, so that no cue goes out
// while the role moves; the library lock is taken inside for short reads.

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// The live settings with one more hand-over, to `to`, in `cue_owner`. Refused
// when the body does not read, the role is not recorded, the caller's view
// of it is no longer the current one, `to` was not heard within 7 whole
// seconds or cannot take the role, or this device does not hold it.
[[nodiscard]] core::Result<Config> hand_over_midi_role(PeerShared& shared, const BandState& band,
                                                       const core::json::Value& body, Clock::time_point now);

}  // namespace peer
