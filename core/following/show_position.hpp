#pragma once
// Where this device's show stands, and the stamp it sends to the others.
// The show-time fields live in the live library beside the document and are
// never saved; the caller holds the library lock throughout.

#include <cstdint>
#include <string>
#include <vector>

#include "core/live/live_library.hpp"
#include "core/show/position_records.hpp"
#include "core/text/platform_inputs.hpp"

namespace core::following {

// Gives the live library a session id, a follow id and a recorder session
// of its own, three new UUID texts; called once when the library state is
// made.
void start_show_time(live::LiveLibrary& live, text::PlatformInputs& platform);

// The document's current song and active set list, with the current song's
// place in the current song list at `now` (seconds since 1970 UTC).
[[nodiscard]] show::ShowPosition show_position(const library::Data& document, std::uint64_t now);

// The same with the current song list already worked out.
[[nodiscard]] show::ShowPosition show_position(const library::Data& document, const std::vector<std::string>& list);

// The position with this state's session and a sequence number that rises
// (saturating) whenever the position differs from the one stamped last, so
// asking twice without a change gives the same number.
[[nodiscard]] show::StampedPosition stamped_show_position(live::LiveLibrary& live, std::uint64_t now);
[[nodiscard]] show::StampedPosition stamped_show_position(live::LiveLibrary& live, show::ShowPosition position);

}  // namespace core::following
