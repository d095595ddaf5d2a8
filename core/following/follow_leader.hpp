#pragma once
// A following device takes the leader's show position over into its own
// library, as long as this library holds the songs and the list the
// position names. The caller holds the library lock throughout.

#include <cstdint>

#include "core/live/live_library.hpp"
#include "core/show/position_records.hpp"
#include "core/show/song_list.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/result.hpp"

namespace core::following {

// Sets the document's current song, active set list and current index to
// the leader's and saves; gives true when the position changed, false when
// it was this device's position already (nothing is written then). A taken
// position counts as a song selection and ends the old song's preset
// navigation. `now` (seconds since 1970 UTC) evaluates smart lists. Refusals:
// "Nummer van de leider ontbreekt of heeft een conflict", "Zezododa van de
// leider ontbreekt of heeft een conflict", "Nummerpositie van de leider is
// gewijzigd", or the save's message; each leaves everything as it was.
// `current` gives this device's kept song list (`show::named_song_list`).
[[nodiscard]] Result<bool> follow_leader_position(live::LiveLibrary& live, const show::ShowPosition& leader,
                                                  std::uint64_t now, const show::CurrentList& current = {});

// The same, and then either a new follow id (`renew`) or, when the position
// was this device's already, one more selection all the same: the leader
// choosing its song again counts here too.
[[nodiscard]] Result<bool> follow_leader(live::LiveLibrary& live, const show::ShowPosition& leader, bool renew,
                                         text::PlatformInputs& platform, const show::CurrentList& current = {});

}  // namespace core::following
