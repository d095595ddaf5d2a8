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
// `peer/status` take only the band-state lock. A mode change on behalf of a
// browser (with its web device id) is not taken here.

#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// The answer of `path`: {"code": ...} for `peer/code`, the peer status for
// `peer/status`, otherwise the network view after the saved change. Every
// failure leaves the live settings and `peer.json` as they were.
[[nodiscard]] core::Result<core::json::Value> network_action(PeerShared& shared, std::string_view path,
                                                             const core::json::Value& body);

}  // namespace peer
