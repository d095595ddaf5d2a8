#pragma once
// The diagnostics step of a band session without I/O: what this device
// offers the peer, and what it does with the peer's message. The caller
// moves the texts: the dialer sends its offer first, the answerer receives
// first. A failed send or receive ends the step without `settle`, so that
// nothing is removed or merged and the entries wait for a later session.
//
// Each call takes the band-state lock of the session's link `generation` for
// itself and holds it only while it touches the store.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "peer/band_state.hpp"
#include "peer/base/diagnostics_store.hpp"

namespace peer::support {

struct DiagnosisOffer {
  Frame frame;
  std::string text;  // the frame as it goes out
};

// Ages the store, then offers the first pending request made here for `peer`
// and the first answer for it; "Peerdiagnosebericht ongeldig of te groot"
// when that frame fails the check (nothing is sent then).
[[nodiscard]] core::Result<DiagnosisOffer> offer_diagnostics(PeerShared& shared, std::uint64_t generation,
                                                             std::string_view peer, Clock::time_point now);

// The peer's message text after both transfers succeeded: an unreadable one
// ends the step quietly; one that fails the frame check ends the session
// with the check's message; otherwise the answers `sent` count as delivered
// and the peer's message is merged. `own` is this device's id.
[[nodiscard]] core::Result<void> settle_diagnostics(PeerShared& shared, std::uint64_t generation, const Frame& sent,
                                                    std::string_view received, std::string_view own,
                                                    std::string_view peer, Clock::time_point now);

}  // namespace peer::support
