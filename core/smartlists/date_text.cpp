/*
 * Turns a date text into seconds since 1970 UTC by trying a calendar date, a date-time with offset
 * and a bare timestamp in turn. The first two step through the text with a cursor and must reach
 * its end, so a text that fits only in part falls through to the next reader. Both get their day
 * from one shared calculation.
 */
#include "core/smartlists/date_text.hpp"

#include <charconv>

namespace core::smartlists {
namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::uint64_t least_timestamp = 100'000'000;
constexpr std::uint64_t least_milliseconds = 100'000'000'000;  // exclusive

// Days from 1970-01-01 to a proleptic Gregorian date.
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so a negative year is shifted to round down: year -1 gives era
  // -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // The fraction is the number of days before the month, counted from March: 0 for March, 155 / 5
  // = 31 for April, 308 / 5 = 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 584388 +
  // 135080 - 719468 is 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t earliest = days_from_civil(0, 1, 1) * seconds_per_day;
constexpr std::int64_t latest = (days_from_civil(9999, 12, 31) + 1) * seconds_per_day - 1;

constexpr bool leap_year(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr unsigned days_in_month(unsigned y, unsigned m) {
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// Reads forward through a text. A failed take leaves the position alone, but a failed `digits` has
// already passed the digits it saw.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  [[nodiscard]] bool done() const { return at_ == text_.size(); }
  [[nodiscard]] bool take(char c) {
    if (done() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  [[nodiscard]] bool take_any(std::string_view chars) {
    if (done() || chars.find(text_[at_]) == std::string_view::npos) return false;
    ++at_;
    return true;
  }
  // `least` to `most` decimal digits (as many as there are, up to `most`).
  [[nodiscard]] std::optional<unsigned> digits(std::size_t least, std::size_t most) {
    // Dates and times ask for at most four digits; only the fraction can run longer and wrap, and
    // its value is dropped.
    unsigned n = 0;
    std::size_t count = 0;
    while (count < most && !done() && text_[at_] >= '0' && text_[at_] <= '9') {
      n = n * 10 + static_cast<unsigned>(text_[at_++] - '0');
      ++count;
    }
    if (count < least) return std::nullopt;
    return n;
  }
  [[nodiscard]] char peek() const { return done() ? '\0' : text_[at_]; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A calendar date's first second, when the parts name a real day.
std::optional<std::int64_t> day_start(std::optional<unsigned> y, std::optional<unsigned> m, std::optional<unsigned> d) {
  // The month's range must be tested before `days_in_month` uses it as a table index.
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > days_in_month(*y, *m)) return std::nullopt;
  return days_from_civil(*y, *m, *d) * seconds_per_day;
}

std::optional<std::int64_t> calendar_date(std::string_view text) {
  Cursor c(text);
  const auto y = c.digits(4, 4);
  if (!c.take('-')) return std::nullopt;
  const auto m = c.digits(1, 2);
  if (!c.take('-')) return std::nullopt;
  const auto d = c.digits(1, 2);
  if (!c.done()) return std::nullopt;
  return day_start(y, m, d);
}

// Seconds east of UTC, from "Z", "z" or ±hh:mm.
std::optional<std::int64_t> utc_offset(Cursor& c) {
  if (c.take_any("Zz")) return 0;
  const char sign = c.peek();
  if (!c.take_any("+-")) return std::nullopt;
  const auto h = c.digits(2, 2);
  if (!c.take(':')) return std::nullopt;
  const auto m = c.digits(2, 2);
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  const std::int64_t offset = *h * 3600 + *m * 60;
  return sign == '-' ? -offset : offset;
}

std::optional<std::int64_t> date_time(std::string_view text) {
  Cursor c(text);
  const auto y = c.digits(4, 4);
  const bool dash1 = c.take('-');
  const auto mo = c.digits(2, 2);
  const bool dash2 = c.take('-');
  const auto d = c.digits(2, 2);
  if (!dash1 || !dash2 || !c.take_any("Tt ")) return std::nullopt;
  const auto h = c.digits(2, 2);
  const bool colon1 = c.take(':');
  const auto mi = c.digits(2, 2);
  const bool colon2 = c.take(':');
  const auto s = c.digits(2, 2);
  // Second 60 is let through for leap seconds and counts as the first second of the next minute.
  if (!colon1 || !colon2 || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
  if (c.take('.') && !c.digits(1, std::string_view::npos)) return std::nullopt;
  const auto offset = utc_offset(c);
  const auto day = day_start(y, mo, d);
  if (!offset || !day || !c.done()) return std::nullopt;
  // An offset east is subtracted: 1970-01-02T01:00:00+02:00 is 86400 + 3600 - 7200 = 82800, or
  // 23:00 UTC the day before.
  return *day + *h * 3600 + *mi * 60 + *s - *offset;
}

std::optional<std::int64_t> timestamp(std::string_view text) {
  // `from_chars` accepts no plus sign, so it is removed here.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.front() == '-') return std::nullopt;  // never at or above the least timestamp
    text.remove_prefix(1);
  }
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < least_timestamp) return std::nullopt;
  // 100,000,000,000 itself still counts as seconds; 100,000,000,001 is milliseconds and becomes
  // 100,000,000 seconds.
  if (n > least_milliseconds) n /= 1000;
  if (n > static_cast<std::uint64_t>(latest)) return std::nullopt;
  return static_cast<std::int64_t>(n);
}

}  // namespace

std::optional<std::int64_t> parse_date(std::string_view text) {
  auto seconds = calendar_date(text);
  if (!seconds) seconds = date_time(text);
  if (!seconds) seconds = timestamp(text);
  // An offset can push a valid date out of range: 0000-01-01T00:00:00+01:00 lies an hour before
  // `earliest`.
  if (!seconds || *seconds < earliest || *seconds > latest) return std::nullopt;
  return seconds;
}

}  // namespace core::smartlists
