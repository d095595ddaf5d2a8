#pragma once
// The peer status: this device's place in the band network as one JSON
// object, built anew on every call and never stored. It shows the band's
// discovery group, never the band key.
//
// Locks: the band-state lock first (the library lock inside it for the MIDI
// role), released before the library lock is taken for the document's part,
// so the two parts are each consistent but may be a moment apart. Callers
// hold neither lock.

#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// A device counts as heard recently for less than 8 whole seconds.
inline constexpr std::chrono::seconds recently_heard{8};
[[nodiscard]] bool heard_recently(const PeerEntry& entry, Clock::time_point now);

// The members `configured` to `private_browse` from the band state, then
// `id`, `name`, `digest` and `position` from the library document; "Herstart
// de bandapp" when either lock is poisoned.
[[nodiscard]] core::Result<core::json::Value> status_snapshot(PeerShared& shared);

// The library's state view with the status as its member `network`, whose
// `digest` and `position` match the view.
[[nodiscard]] core::Result<core::json::ObjectPieces> status_digest_position(PeerShared& shared);

}  // namespace peer
