/*
 * Checks the parsing of calendar dates and of date-times with an offset: which texts are accepted,
 * how the results order, and which minute since the Unix epoch an instant holds. The order tests
 * parse both sides first, so they rest on the forms tested before them.
 */
#include "core/text/date_time.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// Only four-, two- and two-digit dates that exist in the Gregorian calendar.
TEST(CalendarDate, Forms) {
  // 2000 is a leap year and 1900 is not, because a century year needs to divide by 400.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2024-05-01", true},  {"2024-02-29", true},   {"2000-02-29", true},   {"0000-01-01", true},
      {"9999-12-31", true},  {"2023-02-29", false},  {"1900-02-29", false},  {"2024-04-31", false},
      {"2024-13-01", false}, {"2024-00-10", false},  {"2024-05-00", false},  {"2024-5-01", false},
      {"2024/05/01", false}, {"+2024-05-01", false}, {" 2024-05-01", false}, {"2024-05-01T00:00:00Z", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::parse_calendar_date(c.text).has_value(), c.valid) << c.text;
}

// Dates order by year, then month, then day.
TEST(CalendarDate, Order) {
  // Dereferences without a check, so pass only dates that parse.
  const auto date = [](const char* text) { return *text::parse_calendar_date(text); };
  EXPECT_LT(date("2024-12-31"), date("2025-01-01"));
  EXPECT_LT(date("2024-01-31"), date("2024-02-01"));
  EXPECT_EQ(date("2024-05-01"), date("2024-05-01"));
}

// The RFC 3339 date-time grammar: a full date, a full time, an optional
// fraction and a required offset.
TEST(DateTime, Forms) {
  // Second 60 is accepted as a leap second and 61 is not. An offset needs its colon and ends at
  // 23:59, and a decimal point needs at least one digit after it.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2024-05-01T20:00:00Z", true},
      {"2024-05-01t20:00:00z", true},
      {"2024-05-01T20:00:00+02:00", true},
      {"2024-05-01T20:00:00-00:00", true},
      {"2024-05-01T20:00:00.5Z", true},
      {"2024-05-01T20:00:00.123456789+05:30", true},
      {"2016-12-31T23:59:60Z", true},
      {"2024-05-01T23:59:59+23:59", true},
      {"2024-05-01T20:00:00", false},
      {"2024-05-01T20:00Z", false},
      {"2024-05-01 20:00:00Z", false},
      {"2024-05-01T20:00:00+0200", false},
      {"2024-05-01T20:00:00+02", false},
      {"2024-05-01T20:00:00+24:00", false},
      {"2024-05-01T20:00:00+02:60", false},
      {"2024-05-01T24:00:00Z", false},
      {"2024-05-01T20:60:00Z", false},
      {"2024-05-01T20:00:61Z", false},
      {"2024-05-01T20:00:00.Z", false},
      {"2024-05-01T20:00:00,5Z", false},
      {"2024-05-01T20:00:00ZZ", false},
      {"2023-02-29T20:00:00Z", false},
      {"2024-05-01", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::parse_date_time(c.text).has_value(), c.valid) << c.text;
}

// Instants compare in UTC, across offsets, days and fractions of any length.
TEST(DateTime, Order) {
  // ASSERT_TRUE returns without a value and so cannot stand in a lambda that returns an Instant. A
  // failed parse is reported here, and a default Instant lets the test go on.
  const auto at = [](const char* text) {
    const auto instant = text::parse_date_time(text);
    EXPECT_TRUE(instant) << text;
    return instant.value_or(text::Instant{});
  };
  EXPECT_EQ(at("2024-05-01T20:00:00+02:00"), at("2024-05-01T18:00:00Z"));
  EXPECT_LT(at("2024-05-01T17:59:59Z"), at("2024-05-01T20:00:00+02:00"));
  // Taking off the hour crosses midnight and a month's end, back to 29 February in a leap year.
  EXPECT_EQ(at("2024-03-01T00:30:00+01:00"), at("2024-02-29T23:30:00Z"));
  // A negative offset is added to reach UTC: 06:00 plus 5:30 is 11:30.
  EXPECT_EQ(at("2024-05-01T06:00:00-05:30"), at("2024-05-01T11:30:00Z"));
  // Fractions compare by decimal place, not as whole numbers: 49 is more than 5, yet .49 is less
  // than .5.
  EXPECT_LT(at("2024-05-01T20:00:00.49Z"), at("2024-05-01T20:00:00.5Z"));
  EXPECT_EQ(at("2024-05-01T20:00:00.500Z"), at("2024-05-01T20:00:00.5Z"));
  EXPECT_EQ(at("2024-05-01T20:00:00.000Z"), at("2024-05-01T20:00:00Z"));
  // Twelve digits against eleven: a fraction cut to nanoseconds would make both zero and the two
  // instants equal.
  EXPECT_LT(at("2024-05-01T20:00:00.000000000001Z"), at("2024-05-01T20:00:00.00000000001Z"));
  // The leap second keeps a place of its own, after 23:59:59.9 and before the next midnight.
  // Folding it into either neighbour would break this line or the next.
  EXPECT_LT(at("2016-12-31T23:59:59.9Z"), at("2016-12-31T23:59:60Z"));
  EXPECT_LT(at("2016-12-31T23:59:60Z"), at("2017-01-01T00:00:00Z"));
  EXPECT_LT(at("1969-12-31T23:59:59Z"), at("1970-01-01T00:00:00Z"));
  EXPECT_LT(at("0000-01-01T00:00:00Z"), at("9999-12-31T23:59:59Z"));
}

// Minutes count from the Unix epoch, before it too.
TEST(DateTime, EpochMinutes) {
  EXPECT_EQ(text::parse_date_time("1970-01-01T00:00:00Z")->minute, 0);
  EXPECT_EQ(text::parse_date_time("1969-12-31T23:59:00Z")->minute, -1);
  EXPECT_EQ(text::parse_date_time("2000-03-01T00:00:00Z")->minute, 951868800 / 60);
  // The offset is applied before counting: 20:00 at +02:00 is 18:00 UTC, minute 28576440.
  EXPECT_EQ(text::parse_date_time("2024-05-01T20:00:00+02:00")->minute, 1714586400 / 60);
}

}  // namespace
}  // namespace core
