/*
 * Parses and writes dates and date-times, with day numbers since 1970-01-01 as the common ground.
 * Parsing checks the fixed positions first, then the ranges, and only then computes; a date-time
 * ends as a UTC minute with its second and fraction kept apart. Writing goes the other way, from
 * seconds to a day number, to a calendar date, to digits. The arithmetic does no checking of its
 * own and relies on dates that are already valid.
 */
#include "core/text/date_time.hpp"

#include <string>

namespace core::text {
namespace {

bool is_char(std::string_view text, std::size_t at, char lower, char upper) {
  return at < text.size() && (text[at] == lower || text[at] == upper);
}

// The offset east of UTC in minutes of "Z" or "±HH:MM" filling all of `text`.
std::optional<int> parse_offset(std::string_view text) {
  if (text.size() == 1 && is_char(text, 0, 'z', 'Z')) return 0;
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
  const int hours = digits_at(text, 1, 2);
  const int minutes = digits_at(text, 4, 2);
  // digits_at answers -1 for anything but digits, so the tests below zero also refuse malformed
  // text.
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
  const int offset = hours * 60 + minutes;
  return text[0] == '-' ? -offset : offset;
}

// Writes exactly `count` digits: 7 with count 2 gives "07", and higher digits are dropped. `n`
// must not be negative, or the characters fall outside the digits.
void append_digits(std::string& out, std::int64_t n, int count) {
  for (int i = count - 1; i >= 0; --i) {
    std::int64_t power = 1;
    for (int k = 0; k < i; ++k) power *= 10;
    out.push_back(static_cast<char>('0' + (n / power) % 10));
  }
}

}  // namespace

int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int n = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

// Counts years from 1 March, so a leap day is the last day of its year and shifts no month. Every
// 400 years form an era of 146097 days. For 1970-01-01 the year is 1969, era 4, year of era 369,
// day of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468 = 0.
std::int64_t days_since_epoch(const CalendarDate& date) {
  const int year = date.month <= 2 ? date.year - 1 : date.year;
  // Division truncates towards zero, so negative years are shifted first to round down: January of
  // year 0 belongs to year -1, which gives era -1 and year of era 399.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int year_of_era = year - era * 400;
  // March is month 0 here. Five months from March take 153 days, and the rounding spreads them
  // right: April starts at (153 + 2) / 5 = 31.
  const int day_of_year = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
}

CalendarDate date_of_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto day_of_era = static_cast<int>(z - era * 146097);
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999, which gives year 399 and not 400.
  const int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Reverses the month formula: day 30 gives 152 / 153 = 0, still March, and day 31 gives 157 /
  // 153 = 1, April.
  const int shifted_month = (5 * day_of_year + 2) / 153;
  const int day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const int month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const int year = static_cast<int>(year_of_era + era * 400) + (month <= 2 ? 1 : 0);
  return CalendarDate{year, month, day};
}

std::string calendar_date_text(const CalendarDate& date) {
  std::string out;
  append_digits(out, date.year, 4);
  out.push_back('-');
  append_digits(out, date.month, 2);
  out.push_back('-');
  append_digits(out, date.day, 2);
  return out;
}

std::string utc_date_time_text(std::int64_t seconds) {
  // Rounds down for times before 1970: -1 gives day -1 and 86399 seconds into it, so
  // 1969-12-31T23:59:59Z.
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t of_day = seconds - days * 86400;
  std::string out = calendar_date_text(date_of_days(days));
  out.push_back('T');
  append_digits(out, of_day / 3600, 2);
  out.push_back(':');
  append_digits(out, of_day / 60 % 60, 2);
  out.push_back(':');
  append_digits(out, of_day % 60, 2);
  out.push_back('Z');
  return out;
}

std::optional<CalendarDate> parse_calendar_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const CalendarDate date{digits_at(text, 0, 4), digits_at(text, 5, 2), digits_at(text, 8, 2)};
  // The month has to be checked before days_in_month, which uses it as a table index.
  if (date.year < 0 || date.month < 1 || date.month > 12) return std::nullopt;
  if (date.day < 1 || date.day > days_in_month(date.year, date.month)) return std::nullopt;
  return date;
}

std::optional<Instant> parse_date_time(std::string_view text) {
  // The shortest form has 19 characters and a "Z", so the fixed positions read below, up to
  // text[19], exist.
  if (text.size() < 20 || !is_char(text, 10, 't', 'T')) return std::nullopt;
  const auto date = parse_calendar_date(text.substr(0, 10));
  if (!date || text[13] != ':' || text[16] != ':') return std::nullopt;
  const int hour = digits_at(text, 11, 2);
  const int minute = digits_at(text, 14, 2);
  const int second = digits_at(text, 17, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return std::nullopt;

  std::size_t at = 19;
  std::string fraction;
  if (text[at] == '.') {
    const std::size_t first = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == first) return std::nullopt;
    fraction = text.substr(first, at - first);
    // Makes ".50" and ".5" equal. For all zeros the search gives npos, npos + 1 wraps to 0, and
    // the whole fraction goes.
    fraction.erase(fraction.find_last_not_of('0') + 1);
  }
  const auto offset = parse_offset(text.substr(at));
  if (!offset) return std::nullopt;

  // The offset is east of UTC and is therefore subtracted: 12:00+02:00 is 10:00Z. The second stays
  // out of the sum, so a second 60 does not merge with the next minute.
  const std::int64_t local_minute = days_since_epoch(*date) * 1440 + hour * 60 + minute;
  return Instant{local_minute - *offset, second, std::move(fraction)};
}

}  // namespace core::text
