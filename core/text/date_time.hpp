#pragma once
// Calendar dates and RFC 3339 date-times as texts of records: parsing and
// ordering only. No clock and no time-zone database are involved.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::text {

struct CalendarDate {
  int year = 0;   // 0 to 9999
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the length of the month

  auto operator<=>(const CalendarDate&) const = default;
};

// The number written by the `count` decimal digits at `at`, or -1 when any
// of them is missing or not a digit.
[[nodiscard]] int digits_at(std::string_view text, std::size_t at, std::size_t count);

[[nodiscard]] bool is_leap_year(int year);
// 28 to 31; `month` 1 to 12.
[[nodiscard]] int days_in_month(int year, int month);
// Days from 1970-01-01 to the date (proleptic Gregorian, negative before).
[[nodiscard]] std::int64_t days_since_epoch(const CalendarDate& date);
// The date `days` after 1970-01-01; the inverse of days_since_epoch.
[[nodiscard]] CalendarDate date_of_days(std::int64_t days);

// "YYYY-MM-DD"; the year must lie in 0 to 9999.
[[nodiscard]] std::string calendar_date_text(const CalendarDate& date);
// "YYYY-MM-DDTHH:MM:SSZ" of seconds since 1970-01-01T00:00:00Z, for instants
// of the years 0 to 9999.
[[nodiscard]] std::string utc_date_time_text(std::int64_t seconds);

// "YYYY-MM-DD" with exactly these digits, a day that exists in its month
// (proleptic Gregorian calendar); nothing else.
[[nodiscard]] std::optional<CalendarDate> parse_calendar_date(std::string_view text);

// A point in UTC as an RFC 3339 date-time names it. Ordered as time runs,
// with a leap second (second 60) after second 59 of its minute and the
// fraction compared digit by digit, so no precision is lost.
struct Instant {
  std::int64_t minute = 0;  // whole minutes since 1970-01-01T00:00Z
  int second = 0;           // 0 to 60
  std::string fraction;     // decimal digits after the point, no trailing zero

  bool operator==(const Instant&) const = default;
  // Written out: the browser build's standard library has no <=> for strings.
  std::strong_ordering operator<=>(const Instant& other) const {
    if (const auto c = minute <=> other.minute; c != 0) return c;
    if (const auto c = second <=> other.second; c != 0) return c;
    return fraction.compare(other.fraction) <=> 0;
  }
};

// "YYYY-MM-DDTHH:MM:SS", an optional fraction of one or more digits, then
// "Z" or "+HH:MM" / "-HH:MM"; "T" and "Z" may be lower case. Hours 00-23,
// minutes 00-59, seconds 00-60; offsets up to 23:59.
[[nodiscard]] std::optional<Instant> parse_date_time(std::string_view text);

}  // namespace core::text
