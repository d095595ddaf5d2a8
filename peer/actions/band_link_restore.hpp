#pragma once
// Putting a new band key into the settings of a device that is still linked
// to an older one, after an online sign-in delivered the band code and the
// id of the device that leads the band. The old `peer.json` is kept first as
// "peer.voor-aanmelden-<random UUID>.json" beside it (0600, like the file:
// it holds the old band key).
//
// Locks: the action lock throughout; the band-state lock for the checks and
// again for the save, let go in between while the output is switched off
// (the role moves); the library lock inside it for each short step.

#include <string_view>

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// True when the band link was replaced: the new key, following any leader
// (`auto_follow`), no stamp, `leader` the root holder of the MIDI role and
// the library's old binding gone. False, with nothing written, when the
// device has no band key or already has this one. Refused, with the
// settings and the library as they were, while the stored settings need an
// administrator's check, the band link is off, the device leads or follows
// nobody, the output cannot be switched off (its own message) or the backup
// cannot be made; a backup stays when a later step fails. `steps` are the
// file system calls (tests make one fail).
[[nodiscard]] core::Result<bool> restore_band_link(
    PeerShared& shared, std::string_view code, std::string_view leader,
    const core::files::FileSteps& steps = core::files::system_file_steps());

}  // namespace peer
