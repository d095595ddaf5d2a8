#pragma once
// The online agenda: the band's iCalendar text from the web service, handed
// to the library's online agenda store. A round fetches it at most once per
// 300 s (the time counts from the start of a fetch, failed ones included);
// the on-demand refresh always fetches. A link change during the fetch
// discards what was fetched.

#include <cstdint>

#include "cloud/shared_state.hpp"
#include "core/result.hpp"

namespace cloud {

// True when an agenda was fetched and applied; false when the link is off
// or unlinked (no request) or the service has none.
[[nodiscard]] core::Result<bool> refresh_agenda(SharedState& shared);

// One fetch under `settings` and `generation`. The library notifier is told
// when the stored appointments changed.
[[nodiscard]] core::Result<bool> fetch_agenda(SharedState& shared, const Config& settings, std::uint64_t generation,
                                              bool on_demand);

}  // namespace cloud
