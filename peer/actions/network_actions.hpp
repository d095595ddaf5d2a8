#pragma once
// The peer actions that read the band code or change this device's band
// link: `peer/code`, `peer/status`, `peer/create`, `peer/join`,
// `peer/settings`, `peer/forget`, the MIDI role hand-over `peer/cue_transfer`
// and the band mode `peer/mode`.
//
// Locks: the action lock, then the band-state lock from the working copy to
// the end of the save, the library lock inside it for one short read; the
// network view is built after the band-state lock is let go. The hand-over
// switches the output off (its hook) after the action lock and before the
// band-state lock. `peer/code` and
// `peer/status` take only the band-state lock; so does a browser's "self".

#include <optional>
#include <string_view>

#include "core/following/leader_stamp.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// The answer of `path`: {"code": ...} for `peer/code`, the peer status for
// `peer/status`, otherwise the network view after the saved change. Every
// failure leaves the live settings and `peer.json` as they were.
[[nodiscard]] core::Result<core::json::Value> network_action(PeerShared& shared, std::string_view path,
                                                             const core::json::Value& body);

// `peer/mode` with {"mode": mode} on behalf of a LAN browser: a web device
// id that is no UUID is refused ("Webtoestel ongeldig"), "self" answers the
// network view and changes nothing, "follow" only while this device still
// leads with the browser as choice and `presented` as stamp, and "lead"
// makes the browser the new stamp's choice.
[[nodiscard]] core::Result<core::json::Value> set_mode(PeerShared& shared, std::string_view web_device,
                                                       std::string_view mode,
                                                       const std::optional<core::following::Leader>& presented);

}  // namespace peer
