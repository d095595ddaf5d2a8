#pragma once
// Joining a band with what a band device handed over: its band code and the
// id of the device whose song choice this one is to follow. The first pass
// couples the device through `peer/join`; the second makes the leading
// device the root holder of the MIDI role, so that the new device starts
// with a known holder. It never replaces a band link or a role record that
// is already there.
//
// Locks: the action lock, then the band-state lock, then the library lock;
// the action lock is let go before `peer/join`, which takes it itself, and
// the band-state lock while the output is switched off.

#include <string_view>

#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// Success also when nothing changes: damaged settings, blocked
// bootstrapping, a link to another band or a role record already stored.
// Refused when `leader` is no UUID ("Leidend apparaat ongeldig", before any
// lock), when the code lacks its prefix ("Bandcode ongeldig") or its key
// does not read; the messages of `peer/join`, of the output and of the save
// pass on unchanged.
[[nodiscard]] core::Result<void> join_band(PeerShared& shared, std::string_view code, std::string_view leader);

}  // namespace peer
