#pragma once
// The digest that binds a job to the library state it was planned from, so
// that a cue prepared for one state is never sent in another.

#include <string>

#include "core/live/live_library.hpp"

namespace output {

// The lower-case hex SHA-256 of the canonical text of [library digest,
// current song or null, current index or null, active set or null, trigger
// settings, newest selection event id or null]. It changes with every new
// head revision, show position, trigger setting and song choice, even of
// the same song.
[[nodiscard]] std::string compute_digest(const core::live::LiveLibrary& live);

}  // namespace output
