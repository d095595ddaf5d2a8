/*
 * Turns one DTSTART or DTEND property into the text the agenda stores. parse_event_time first
 * settles whether the value is a date or a date-time, then hands it to date_of or date_time_of. A
 * date stays a calendar date without any zone, while a date-time becomes a wall clock in seconds,
 * then a UTC instant, then text. Each step stops at the first failure with a Dutch message.
 */
#include "core/agenda/ics/event_time.hpp"

#include <optional>
#include <string_view>

#include "core/agenda/ics/messages.hpp"
#include "core/agenda/ics/properties.hpp"
#include "core/text/ascii.hpp"
#include "core/text/date_time.hpp"

namespace core::agenda {
namespace {

using text::ascii::equal_ignoring_case;

constexpr std::int64_t seconds_per_day = 86'400;
// 0000-01-01T00:00:00Z and 10000-01-01T00:00:00Z: the years a stored time may name.
constexpr std::int64_t first_instant = -62'167'219'200;
// Exclusive: 9999-12-31T23:59:59Z is 253,402,300,799 and still passes.
constexpr std::int64_t end_of_instants = 253'402'300'800;

// YYYYMMDD, a date that exists.
std::optional<text::CalendarDate> read_date(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  const int year = text::digits_at(text, 0, 4);
  const int month = text::digits_at(text, 4, 2);
  const int day = text::digits_at(text, 6, 2);
  // The month is checked before days_in_month is asked about it; 20230229 fails on the day.
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > text::days_in_month(year, month)) return std::nullopt;
  return text::CalendarDate{year, month, day};
}

// YYYYMMDDTHHMMSS as seconds of a wall clock read as if it stood at UTC.
std::optional<std::int64_t> read_wall_clock(std::string_view text) {
  // The length check comes first, so that text[8] and the fixed offsets below lie inside the text.
  if (text.size() != 15 || text[8] != 'T') return std::nullopt;
  const auto date = read_date(text.substr(0, 8));
  const int hour = text::digits_at(text, 9, 2);
  const int minute = text::digits_at(text, 11, 2);
  const int second = text::digits_at(text, 13, 2);
  if (!date || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  // For example, 19700102T013000 gives 1 * 86,400 + 1 * 3,600 + 30 * 60 = 91,800.
  return text::days_since_epoch(*date) * seconds_per_day + hour * 3'600 + minute * 60 + second;
}

// The property must have a value, which parse_event_time checks beforehand.
Result<bool> is_date_form(const ics::Property& property) {
  CORE_TRY(const auto type, find_parameter(property, "VALUE"));
  // Without VALUE the length alone decides: 20240501 is a date, 20240501T100000 is not.
  if (!type) return property.value->size() == 8;
  if (equal_ignoring_case(*type, "DATE")) return true;
  if (equal_ignoring_case(*type, "DATE-TIME")) return false;
  return fail(ics::messages::unknown_value_type);
}

Result<EventTime> date_of(const ics::Property& property) {
  CORE_TRY(const auto zone, find_parameter(property, "TZID"));
  if (zone) return fail(ics::messages::date_with_zone);
  const auto date = read_date(*property.value);
  if (!date) return fail(ics::messages::bad_date);
  return EventTime{text::calendar_date_text(*date), true};
}

Result<EventTime> date_time_of(const ics::Property& property, const ZoneRow& calendar_zone) {
  std::string_view value = *property.value;
  const bool utc = value.ends_with('Z');
  while (value.ends_with('Z')) value.remove_suffix(1);
  const auto wall_clock = read_wall_clock(value);
  if (!wall_clock) return fail(ics::messages::bad_time);
  CORE_TRY(const auto zone_name, find_parameter(property, "TZID"));
  std::optional<std::int64_t> instant = wall_clock;
  if (utc) {
    if (zone_name) return fail(ics::messages::utc_with_zone);
  } else {
    // Most times name the calendar's own zone, found already.
    const ZoneRow* zone = !zone_name || *zone_name == calendar_zone.name ? &calendar_zone : find_zone(*zone_name);
    if (zone == nullptr) return fail(ics::messages::unknown_zone);
    // Gives nothing for a local time that a clock change skips or repeats, so the import refuses
    // it rather than choose an instant.
    instant = unique_instant(*zone, *wall_clock);
    if (!instant) return fail(ics::messages::no_single_instant);
  }
  // A local time of the first or last day may lie outside them in UTC.
  if (*instant < first_instant || *instant >= end_of_instants) return fail(ics::messages::bad_time);
  return EventTime{text::utc_date_time_text(*instant), false};
}

}  // namespace

Result<EventTime> parse_event_time(const ics::Property& property, const ZoneRow& calendar_zone) {
  if (!property.value) return fail(ics::messages::no_time_value);
  CORE_TRY(const bool date, is_date_form(property));
  return date ? date_of(property) : date_time_of(property, calendar_zone);
}

// `start` must be a date text such as date_of makes. The day is counted in days since the epoch,
// so month and year ends carry over: 2024-02-29 gives 2024-03-01. 9999-12-31 is refused, as the
// next year has five digits.
Result<std::string> next_day(const std::string& start) {
  const auto date = text::parse_calendar_date(start);
  if (date->year == 9999 && date->month == 12 && date->day == 31) return fail(ics::messages::date_out_of_range);
  return text::calendar_date_text(text::date_of_days(text::days_since_epoch(*date) + 1));
}

}  // namespace core::agenda
