#pragma once
// Show leadership between devices: whose song choice the band follows. Each
// session carries the stamps both hold with the address where the leader
// listens; a device takes a peer's stamp unless its own is newer, and a
// device that follows or leads turns to the new leader.

#include <memory>
#include <optional>

#include "core/result.hpp"
#include "peer/band_state.hpp"
#include "peer/live/frames.hpp"
#include "peer/live/peer_table_step.hpp"
#include "peer/steps/session_step.hpp"

namespace peer {

// A peer-table entry that a relayed endpoint made counts as heard this long
// ago, so that it is not live until the device is heard itself.
inline constexpr std::chrono::seconds relayed_entry_age{9};

// One spelling of a device id, so that a braced or upper-case id still
// matches this device and the peer table; a text that is no UUID stays.
[[nodiscard]] std::string canonical_id(const std::string& id);

// The follow part of `settings`, which already hold the new stamp, turned
// to its leader; "Zelf bedienen" keeps its mode.
void follow_new_leader(Config& settings, const std::string& own_id);

// Whether a device would take `endpoint` for the leader `leader`: the same
// id, a private address with a port from 1024, a name the band can show.
[[nodiscard]] bool acceptable_endpoint(const live::Endpoint& endpoint, const std::string& leader);

// Takes a peer's stamp (and its leader's endpoint into the peer table)
// unless the stored one is newer; true when the settings changed. The
// leader's id is kept in the lower-case hyphenated form.
[[nodiscard]] core::Result<bool> apply_show_leadership(PeerShared& band, std::uint64_t link_generation,
                                                       Leadership stamp, std::optional<live::Endpoint> endpoint);

[[nodiscard]] std::unique_ptr<SessionStep> make_show_leadership_step();

}  // namespace peer
