#pragma once
// The peer table update: the peer's greeting recorded in the band state
// (name, dial address, when it was heard, whether it shares its show
// position), and the position of the device this one follows carried into
// the library. It sends nothing.

#include <chrono>
#include <memory>

#include "core/result.hpp"
#include "peer/steps/session_step.hpp"

namespace peer {

inline constexpr std::size_t max_table_entries = 16;
// A position of a session the peer left is refused this long.
inline constexpr std::chrono::seconds retired_session_memory{60};

// Records `hello`, which came from `peer_address`, under the band-state lock
// of the session's link (the library lock inside it only to follow).
[[nodiscard]] core::Result<void> record_peer(const SessionContext& context, const Hello& hello);

[[nodiscard]] std::unique_ptr<SessionStep> make_peer_table_step();

}  // namespace peer
