#pragma once
// The soundcheck of the companion app carried between band devices: the
// local input from the companion, with the view it gets back, and the
// soundcheck step of a session without I/O (the answerer sends its offer
// first; a failed send or receive ends the step without `settle_soundcheck`).
// `now` is the monotonic clock. Each call takes its locks one at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer::soundcheck {

// Stores the input as this device's entry and answers the soundcheck view:
// this device's entry and every peer's fresh report, with their ages.
[[nodiscard]] core::Result<core::json::Value> handle_local_input(PeerShared& shared,
                                                                 const std::optional<core::json::Value>& exchange,
                                                                 std::string_view member,
                                                                 std::chrono::steady_clock::time_point now);

// The frame this device sends: its entry while fresh (younger than 6 s),
// nulls otherwise.
[[nodiscard]] core::Result<std::string> offer_soundcheck(PeerShared& shared, std::uint64_t generation,
                                                         std::chrono::steady_clock::time_point now);

// Keeps the peer's frame in its peer-table entry, or empties the entry's
// report for a frame without a member; a frame that is unreadable or fails
// a check changes nothing. Only the lock can fail.
[[nodiscard]] core::Result<void> settle_soundcheck(PeerShared& shared, std::uint64_t generation, std::string_view peer,
                                                   std::string_view received,
                                                   std::chrono::steady_clock::time_point now);

}  // namespace peer::soundcheck
