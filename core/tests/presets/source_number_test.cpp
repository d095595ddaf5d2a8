#include "core/presets/source_number.hpp"

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"

namespace core::presets {
namespace {

// The first run of digits decides, negative only with a minus right before it.
TEST(ParseNumbers, FirstRunOfDigits) {
  const struct {
    const char* text;
    std::int64_t number;
  } cases[] = {
      {"abc", 0},      {"-7 en 8", -7}, {"a-b12", 12},
      {"x-12", -12},   {"12.5", 12},    {"+5", 5},
      {"kanaal 5", 5}, {"", 0},         {"9223372036854775807", INT64_MAX},
  };
  for (const auto& c : cases) {
    const auto n = parse_numbers(c.text);
    ASSERT_TRUE(n.ok()) << c.text;
    EXPECT_EQ(*n, c.number) << c.text;
  }
  EXPECT_EQ(testing::message_of(parse_numbers("9223372036854775808")), "Getal te groot");
}

}  // namespace
}  // namespace core::presets
