#pragma once
// What the output asks of the peer side before it sends: whether this
// device's band mode lets it drive the gear, whether it holds the MIDI role,
// and whether it follows a leader that is live now. Each answer is read
// anew under the band-state lock (the library lock inside it); nothing is
// changed.

#include <chrono>
#include <memory>
#include <optional>

#include "core/result.hpp"
#include "output/state/peer_gate.hpp"
#include "peer/band_state.hpp"

namespace peer {

// True when this device may not drive outputs in its band mode: the
// settings could not be read at the start; in a band, the link switched off
// or a mode other than "Mij volgen"; in no band, a MIDI role still stored in
// the library.
[[nodiscard]] core::Result<bool> output_blocked_by_mode(PeerShared& shared);

// Success when this device holds the MIDI role or is in no band without a
// stored role; otherwise why it may not send.
[[nodiscard]] core::Result<void> check_midi_role(PeerShared& shared);

// True while the device named by `follow` publishes and was heard fewer
// than 8 whole seconds before `now`, the link is on and nobody sleeps.
[[nodiscard]] bool follows_live_leader(const PeerShared& shared, const BandState& band, Clock::time_point now);
[[nodiscard]] core::Result<bool> device_recently_seen(PeerShared& shared);

// Whose song the title thread announces: its own without a band key or
// while it publishes; in a band otherwise the stamped position of the
// followed device (or the stored leader), only while that device publishes
// and was heard fewer than 8 whole seconds before `now`; a broken lock
// announces nothing.
[[nodiscard]] output::FollowedShow followed_show(PeerShared& shared, Clock::time_point now);

// The stored sample-source choice as the recorder app is told it; none
// without a choice or when the band state cannot be read.
[[nodiscard]] std::optional<core::json::Value> sample_source_choice(PeerShared& shared);

// The output's view of the peer service. Holds the shared record, never the
// output, so the two services can go in any order.
[[nodiscard]] std::shared_ptr<output::PeerGate> output_gate(std::shared_ptr<PeerShared> shared);

}  // namespace peer
