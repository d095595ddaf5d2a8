#include "core/bandhelper/durations.hpp"

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"

namespace core::bandhelper {
namespace {

using testing::message_of;

// Durations trim and take the default for empty and 0; gaps keep 0 and read
// white space as 0; both refuse negatives and more than three hours.
TEST(Durations, ReadersAndLimits) {
  const struct {
    const char* text;
    int duration;  // -1: "Ongeldige duur in bron"
    int gap;
  } cases[] = {
      {"", 99, 99},      {"  ", 99, 0},  {"0", 99, 0},    {"10800", 10800, 10800},
      {"10801", -1, -1}, {"-5", -1, -1}, {"3 min", 3, 3}, {" 240 ", 240, 240},
  };
  for (const auto& c : cases) {
    const auto check = [&](const Result<std::uint16_t>& read, int expected) {
      if (expected < 0) EXPECT_EQ(message_of(read), "Ongeldige duur in bron") << c.text;
      else EXPECT_EQ(read.ok() ? int{*read} : -2, expected) << c.text;
    };
    check(read_duration(c.text, 99), c.duration);
    check(read_gap(c.text, 99), c.gap);
  }
  EXPECT_EQ(message_of(read_duration("99999999999999999999", 0)), "Getal te groot");
}

// A set break reads `breakDuration`, a pause `duration`.
TEST(Durations, BreakFieldByKind) {
  const Row row{{"break_duration", "60"}, {"duration", "30"}};
  EXPECT_EQ(*read_break_duration(row, true, 5), 60);
  EXPECT_EQ(*read_break_duration(row, false, 5), 30);
  EXPECT_EQ(*read_break_duration(Row{}, false, 5), 5);
}

}  // namespace
}  // namespace core::bandhelper
