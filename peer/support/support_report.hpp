#pragma once
// The band support report for an administrator: which band members run an
// outdated app of the suite, and for how many reachable band devices no
// recent diagnosis is at hand. Built from the answered diagnostics requests
// and the peer table; it only reads.

#include <array>
#include <optional>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer::support {

// The apps of the suite that the report looks at, by their exact names.
inline constexpr std::array<std::string_view, 3> reported_apps{"zezododa", "recorder", "mixlane"};

// Three dot-separated parts, each an optional "+" and decimal digits without
// a leading zero (except "0") that fit 64 bits; none otherwise.
[[nodiscard]] std::optional<std::array<std::uint64_t, 3>> read_version(std::string_view text);

// {"outdated": [{app, member, version}...], "unknown_count": n}, the entries
// in order of member, app, version; "Herstart de bandapp" when the
// band-state lock is poisoned. Holds that lock throughout.
[[nodiscard]] core::Result<core::json::Value> support_report(PeerShared& shared, Clock::time_point now);

}  // namespace peer::support
