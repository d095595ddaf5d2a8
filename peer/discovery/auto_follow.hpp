#pragma once
// The automatic follow choice: with `auto_follow` set, the one device of the
// peer table that publishes its show position and was heard within 8 s
// becomes the followed device once it has stayed the only one for 2 s.
//
// Thread rule: the service thread, under the band-state lock, which it
// keeps while `peer.json` is written.

#include "peer/band_state.hpp"
#include "peer/discovery/messages.hpp"

namespace peer {

// One pass of the choice. True when a device was adopted and saved: the
// band link moved on, so the running listener cycle ends.
bool auto_follow_step(PeerShared& shared, BandState& band, Clock::time_point now);

}  // namespace peer
