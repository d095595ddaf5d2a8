#pragma once
// What the bridge's browsers ask of the peer side about leading and
// following: which show position a browser shows, and whether this device
// still leads with the very stamp a request was made under. Read under the
// band-state lock (the library lock inside it, briefly); nothing changes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/following/leader_stamp.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"
#include "peer/band_state.hpp"

namespace peer {

// The device whose song choice a browser shows, and where it stands.
struct FollowedPosition {
  std::string device;
  core::show::StampedPosition position;
  bool operator==(const FollowedPosition&) const = default;
};

// With the link off: this device's own position without a band key, none
// with one. Else the followed device's, or, with a stored stamp, this
// device's own while it leads and otherwise the stamp's leader's; else its
// own while it leads, without a band key, and none in a band. Another
// device counts only while it publishes, has a position and was heard
// fewer than 8 whole seconds before `now`.
[[nodiscard]] core::Result<std::optional<FollowedPosition>> followed_position(PeerShared& shared,
                                                                              Clock::time_point now);

// Success only when the settings are sound, the link on and this device
// leads (`publish`), the stored stamp names `own_id` as leader and
// `choice` as its choice, and `presented` equals it; otherwise "Een ander
// heeft de leiding overgenomen. ..." For callers holding the band-state lock.
[[nodiscard]] core::Result<void> check_still_leader(const BandState& band, std::string_view own_id,
                                                    std::string_view choice,
                                                    const std::optional<core::following::Leader>& presented);

// `check_still_leader` under the band-state lock, with this device's id
// read from the library.
[[nodiscard]] core::Result<void> ensure_still_leader(PeerShared& shared, std::string_view choice,
                                                     const std::optional<core::following::Leader>& presented);

// Runs `select` under the peer actions' lock while this device leads the
// band under `presented` (see `PeerService::select_song_as_leader`); the
// band-state lock is held only for the check. "Dit toestel leidt niet meer;
// nummerkeuze niet uitgevoerd" when it does not; "Herstart de bandapp" for
// a poisoned lock.
[[nodiscard]] core::Result<core::json::Value> select_as_leader(
    PeerShared& shared, const core::following::Leader& presented,
    const std::function<core::Result<core::json::Value>()>& select);

}  // namespace peer
