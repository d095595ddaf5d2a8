#pragma once
// The iCalendar import: one calendar of single, non-recurring events turned
// into agenda events, or one Dutch message for the whole text. Accepted:
// at most 2,097,152 bytes and 1,000 events; zones of the IANA database by
// exact name (the calendar's X-WR-TIMEZONE, "Europe/Amsterdam" without it,
// and each time's TZID); VTIMEZONE and other components are passed over.
// Reads nothing else and changes nothing; the same text gives the same
// events on every device.

#include <string_view>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/result.hpp"

namespace core::agenda {

inline constexpr std::size_t max_ics_bytes = 2'097'152;
inline constexpr std::size_t max_ics_events = 1'000;

// The events sorted by start, then id; each passes the event check, with
// `source_present` true and no set list link.
[[nodiscard]] Result<std::vector<Event>> import_ics(std::string_view text);

}  // namespace core::agenda
