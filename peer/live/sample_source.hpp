#pragma once
// Which sample-source choice this device holds and takes: the leading
// device (and a device alone, without band or leader) makes its own from the
// library's sample route; every other device passes on the stored choice
// while it belongs to its band and its leader stamp, so a choice also
// travels from one follower to the next.

#include <cstdint>
#include <optional>

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"
#include "network/sample_choice/store.hpp"
#include "peer/band_state.hpp"

namespace peer::sample_source {

using network::sample_choice::Choice;
using network::sample_choice::Stored;

// The device's name in a choice: the library identity's name, the settings'
// name when that is empty, "Dit toestel" when blank; at most its first 40
// characters, white space included.
[[nodiscard]] std::string choice_name(std::string_view identity_name, std::string_view settings_name);

// The caller holds the band-state lock (`band`). An own choice that differs
// from the stored one gets a new revision and is stored (through `steps`);
// the store's messages and "Leiderkeuze ongeldig" end it, the library's lock
// message too. The library lock is held only to read the library's facts,
// never while the file is written, so the library stays usable meanwhile.
[[nodiscard]] core::Result<std::optional<Choice>> apply_choice(
    PeerShared& shared, BandState& band, const core::files::FileSteps& steps = core::files::system_file_steps());

// Takes a peer's choice when it is valid ("Ongeldige samplekeuze van de
// leider" otherwise), of this band, under the stamp this device holds, not
// this leading device's own, and newer than the stored one.
[[nodiscard]] core::Result<Stored> exchange(PeerShared& shared, std::uint64_t generation, Choice choice);

}  // namespace peer::sample_source
