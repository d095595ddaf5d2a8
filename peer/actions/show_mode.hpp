#pragma once
// Show mode from a LAN browser that leads this device: it picks the show
// position the band follows, but only while this device still leads with
// that browser as the stamp's choice and the very stamp the browser
// presents, so that a stale view never moves the band.
//
// Locks: the action lock, the band-state lock, the library lock inside it;
// the changed flag is raised after the band-state lock is let go.

#include <string_view>

#include "core/following/leader_stamp.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"
#include "peer/band_state.hpp"

namespace peer {

// Takes `position` over into the library and answers {"leadership": the
// stored stamp, "position": the stamped position after it}. Refusals: a
// presented stamp that is no valid stamp ("Leidende nummerkeuze ongeldig",
// before any lock), a stale one ("Een ander heeft de leiding overgenomen.
// ..."), the library's own when the position does not apply; each changes
// nothing and leaves the changed flag as it was.
[[nodiscard]] core::Result<core::json::Value> show_mode(PeerShared& shared, std::string_view web_device,
                                                        const core::following::Leader& presented,
                                                        const core::show::ShowPosition& position);

}  // namespace peer
