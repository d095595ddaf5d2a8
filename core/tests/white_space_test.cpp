#include "core/text/white_space.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// Blank means only Unicode White_Space, which includes no-break and
// ideographic spaces but not the zero-width space.
TEST(WhiteSpace, Blank) {
  const struct {
    std::string text;
    bool blank;
  } cases[] = {
      {"", true},
      {"   ", true},
      {"\xc2\xa0\xc2\xa0", true},          // U+00A0
      {"\xe3\x80\x80", true},              // U+3000
      {"\xe2\x80\xaf \xe2\x80\x8a", true}, // U+202F, U+200A
      {" a ", false},
      {"\xe2\x80\x8b", false},             // U+200B
      {"\xc2\xa0x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_blank(c.text), c.blank) << c.text;
}

// The generated ranges are ascending and the ends of a range belong to it.
TEST(WhiteSpace, TableEdges) {
  const auto ranges = white_space_ranges();
  ASSERT_FALSE(ranges.empty());
  for (std::size_t i = 1; i < ranges.size(); ++i) EXPECT_LT(ranges[i - 1].last, ranges[i].first);
  EXPECT_TRUE(is_white_space(0x2000));
  EXPECT_TRUE(is_white_space(0x200A));
  EXPECT_FALSE(is_white_space(0x1FFF));
  EXPECT_FALSE(is_white_space(0x200B));
}

}  // namespace
}  // namespace core
