/*
 * Feeds texts to parse_date and compares the answer, seconds since 1970-01-01 UTC or nullopt, with
 * a fixed expectation. One table covers calendar days, date-times with an offset and bare
 * timestamps; a second test covers both ends of the calendar. No state is shared, so the order of
 * the cases is free.
 */
#include "core/smartlists/date_text.hpp"

#include <gtest/gtest.h>

namespace core::smartlists {
namespace {

// Midnight UTC, 19844 days of 86400 seconds after 1970-01-01.
constexpr std::int64_t may_first_2024 = 1714521600;

// The three forms, their boundaries, and texts that are no date.
TEST(DateText, Forms) {
  // Among the bare numbers, 100000000000 is the last one read as seconds; 100000000001 is read as
  // milliseconds and loses its remainder, giving 100000000.
  const struct {
    const char* text;
    // Nullopt means no date and stays distinct from 0, the valid answer for 1970-01-01.
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"2024-05-01", may_first_2024},
      {"2024-5-1", may_first_2024},
      {"1970-01-01", 0},
      {"2024-02-29", 1709164800},
      {"2023-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-05-32", std::nullopt},
      {"24-05-01", std::nullopt},
      {" 2024-05-01", std::nullopt},
      {"2024-05-01 ", std::nullopt},
      {"2024/05/01", std::nullopt},
      {"mei 2024", std::nullopt},
      {"", std::nullopt},

      {"2024-05-01T20:00:00+02:00", may_first_2024 + 18 * 3600},
      {"2024-05-01T18:00:00Z", may_first_2024 + 18 * 3600},
      {"2024-05-01t18:00:00.999z", may_first_2024 + 18 * 3600},
      {"2024-05-01 18:00:00-00:30", may_first_2024 + 18 * 3600 + 1800},
      {"2016-12-31T23:59:60Z", 1483228800},
      {"2024-05-01T18:00:00", std::nullopt},
      {"2024-05-01T24:00:00Z", std::nullopt},
      {"2024-05-01T18:60:00Z", std::nullopt},
      {"2024-05-01T18:00:00+2:00", std::nullopt},
      {"2024-05-01T18:00:00+24:00", std::nullopt},
      {"2024-05-01T18:00:00.Z", std::nullopt},
      {"2024-5-01T18:00:00Z", std::nullopt},
      {"2024-05-01T18:00Z", std::nullopt},
      {"2024-05-01T18:00:00Zx", std::nullopt},

      {"100000000", 100000000},
      {"+100000000", 100000000},
      {"99999999", std::nullopt},
      {"-100000000", std::nullopt},
      {"-5", std::nullopt},
      {"100000000000", 100000000000},
      {"100000000001", 100000000},
      {"1714521600999", may_first_2024},
      {"1e9", std::nullopt},
      {"+", std::nullopt},
      {"1714 521600", std::nullopt},
      {"18446744073709551616", std::nullopt},
  };
  // The quotes make a leading or trailing space visible in a failure.
  for (const auto& c : cases) EXPECT_EQ(parse_date(c.text), c.seconds) << '"' << c.text << '"';
}

// Years 0000 to 9999 are the calendar; moments outside it are no date.
TEST(DateText, CalendarRange) {
  EXPECT_EQ(parse_date("0000-01-01"), -62167219200);
  EXPECT_EQ(parse_date("9999-12-31T23:59:59Z"), 253402300799);
  // Subtracting the offset of minus one minute adds 60 seconds, which passes the last moment
  // allowed.
  EXPECT_EQ(parse_date("9999-12-31T23:59:59-00:01"), std::nullopt);
  EXPECT_EQ(parse_date("0000-01-01T00:00:00+00:01"), std::nullopt);
  EXPECT_EQ(parse_date("9223372036854775807"), std::nullopt);  // milliseconds beyond 9999
}

}  // namespace
}  // namespace core::smartlists
