#pragma once
// When the band played each song: the agenda's past appointments linked to
// fixed set lists.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/records/setlist.hpp"

namespace core::smartlists {

// Song id → the starts of its performances in seconds since 1970 UTC,
// ascending. Songs never played have no entry. The ids view the set lists'
// song ids, so the set lists must outlive the map.
using PerformanceDates = std::unordered_map<std::string_view, std::vector<std::int64_t>>;

// The start of `event` when it counts as played by `now`: not cancelled,
// still listed by its source, linked to a set list and started by then.
[[nodiscard]] std::optional<std::int64_t> played_start(const agenda::Event& event, std::uint64_t now);

// An appointment is a performance of every song of its set list when it is
// not cancelled, its source still lists it, its `start` is a date text at or
// before `now` and its `set_id` names a set list of `setlists` that is no
// smart list. A song listed twice in that set list is played once.
[[nodiscard]] PerformanceDates performance_dates_by_song(const std::vector<records::Setlist>& setlists,
                                                         const std::vector<agenda::Event>& events, std::uint64_t now);

}  // namespace core::smartlists
