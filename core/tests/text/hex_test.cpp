#include "core/text/hex.hpp"

#include <gtest/gtest.h>

namespace core::text {
namespace {

// Every byte: its value as a digit of either case, and as a lowercase-only
// digit, against the digits' own spelling.
TEST(HexDigit, EveryByteInBothCases) {
  constexpr std::string_view lower = "0123456789abcdef";
  constexpr std::string_view upper = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const auto in_lower = lower.find(c);
    const auto in_upper = upper.find(c);
    const int any = in_lower != std::string_view::npos   ? static_cast<int>(in_lower)
                    : in_upper != std::string_view::npos ? static_cast<int>(in_upper)
                                                         : -1;
    const int lowercase = in_lower != std::string_view::npos ? static_cast<int>(in_lower) : -1;
    EXPECT_EQ(hex_digit(c), any) << b;
    EXPECT_EQ(hex_digit(c, HexCase::lowercase_only), lowercase) << b;
  }
}

}  // namespace
}  // namespace core::text
