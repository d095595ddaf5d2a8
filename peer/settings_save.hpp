#pragma once
// Saving the peer settings whole: the library's band binding brought in line,
// `peer.json` replaced through `peer.tmp` (0600, flushed, renamed, folder
// flushed), an unusable old file moved aside, then a new band link.

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// Replaces `band.settings` with `next`. The caller holds the band-state lock
// (`band`) for the whole call; the library lock is taken inside, after it.
// On failure the band state, `peer.json` and the library's binding are as
// they were, and the message says why. `steps` are the file system calls
// (tests make one fail).
[[nodiscard]] core::Result<void> save_settings(PeerShared& shared, BandState& band, Config next,
                                               const core::files::FileSteps& steps = core::files::system_file_steps());

}  // namespace peer
