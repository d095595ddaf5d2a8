#pragma once
// DTSTART and DTEND of an event in the form the agenda stores: a calendar
// date "YYYY-MM-DD" for all-day events, else the UTC instant as
// "YYYY-MM-DDTHH:MM:SSZ".

#include <string>

#include "core/agenda/ics/content_line.hpp"
#include "core/agenda/zone_rules.hpp"
#include "core/result.hpp"

namespace core::agenda {

struct EventTime {
  std::string text;
  bool all_day = false;
};

// A date (VALUE=DATE, or 8 bytes without VALUE) or a date-time, read as
// UTC when it ends in "Z", else as local time of its TZID or, without one,
// of `calendar_zone`. A local time must name exactly one instant.
[[nodiscard]] Result<EventTime> parse_event_time(const ics::Property& property, const ZoneRow& calendar_zone);

// The all-day end of an event without DTEND: the day after `start`.
[[nodiscard]] Result<std::string> next_day(const std::string& start);

}  // namespace core::agenda
