#include "core/text/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace core {
namespace {

// The forms people write, and what is not a number at all.
TEST(ParseDecimal, Table) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"120", 120.0},        {"+1.5", 1.5},          {"-2", -2.0},          {".5", 0.5},
      {"5.", 5.0},           {"007", 7.0},           {"1e3", 1000.0},       {"1E-2", 0.01},
      {"5.e1", 50.0},        {"-0", -0.0},           {"", std::nullopt},    {".", std::nullopt},
      {"+", std::nullopt},   {"1e", std::nullopt},   {" 1", std::nullopt},  {"1 ", std::nullopt},
      {"1,5", std::nullopt}, {"0x10", std::nullopt}, {"abc", std::nullopt}, {"1e+", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(text::parse_decimal(c.text), c.value) << c.text;
}

// The words for infinity and not-a-number read, so that callers can refuse them.
TEST(ParseDecimal, NonFiniteWords) {
  EXPECT_TRUE(std::isinf(*text::parse_decimal("inf")));
  EXPECT_TRUE(std::isinf(*text::parse_decimal("-Infinity")));
  EXPECT_TRUE(std::isnan(*text::parse_decimal("NaN")));
  EXPECT_TRUE(std::isinf(*text::parse_decimal("1e400")));
}

}  // namespace
}  // namespace core
