#include "core/json/u8_list.hpp"

#include <gtest/gtest.h>

#include "core/tests/presets/test_support.hpp"

namespace core {
namespace {

using testing::read_text;

// Arrays of integers 0 to 255 read in order; anything else is refused.
TEST(U8List, ReadsBytesOnly) {
  EXPECT_EQ(read_text("[]", json::u8_list_from_value).value(), std::vector<std::uint8_t>{});
  EXPECT_EQ(read_text("[0, 127, 255]", json::u8_list_from_value).value(), (std::vector<std::uint8_t>{0, 127, 255}));
  for (const char* text : {"[256]", "[-1]", "[1.0]", "[1e2]", "[\"1\"]", "[null]", "[[1]]", "\"0102\"", "null", "{}"})
    EXPECT_FALSE(read_text(text, json::u8_list_from_value).ok()) << text;
}

// The writer gives the same numbers back as a JSON array.
TEST(U8List, RoundTrips) {
  const std::vector<std::uint8_t> bytes{0xF0, 0x00, 0xF7};
  EXPECT_EQ(json::u8_list_from_value(json::u8_list_to_value(bytes)).value(), bytes);
}

}  // namespace
}  // namespace core
