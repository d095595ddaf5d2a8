#include "core/song_display/display_text.hpp"

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"

namespace core::song_display {
namespace {

using testing::e_acute;
using testing::guitar;
using testing::repeat;

// Control characters of both ranges go, and the cut counts only the
// characters that stay, never splitting a multi-byte character.
TEST(DisplayText, WithoutControlsCountsKeptCharacters) {
  const struct {
    std::string text;
    std::size_t most;
    std::string expected;
  } cases[] = {
      {"a\tb\nc\x7f"
       "d",
       10, "abcd"},
      {"a\xc2\x85"
       "b\xc2\x9f"
       "c",
       10, "abc"},  // U+0085, U+009F
      {"a\xc2\xa0"
       "b",
       10,
       "a\xc2\xa0"
       "b"},  // U+00A0 is no control
      {"\x01\x02"
       "abc",
       2, "ab"},
      {repeat(e_acute, 5), 3, repeat(e_acute, 3)},
      {std::string(guitar) + "x", 1, std::string(guitar)},
      {"  spaced  ", 100, "  spaced  "},
      {"", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(without_controls(c.text, c.most), c.expected) << c.text;
}

// A line drops control characters first, cuts to 48 characters and trims
// Unicode white space last, so leading blanks count towards the 48.
TEST(DisplayText, CleanLineOrder) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {" \x01\x02 Am ", "Am"},
      {"\xc2\xa0\xe3\x80\x80"
       "C#m\xe2\x80\x83",
       "C#m"},  // no-break, ideographic and em space
      {"\x01\x1f \t", ""},
      {repeat("x", 60), repeat("x", 48)},
      {repeat("x", 47) + " y", repeat("x", 47)},
      {repeat(" ", 10) + repeat("x", 50), repeat("x", 38)},
      {repeat("\x01", 10) + repeat("x", 50), repeat("x", 48)},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_line(c.text), c.expected) << c.text;
}

// Parts are joined with space, middle dot, space and nothing at the ends.
TEST(DisplayText, JoinParts) {
  EXPECT_EQ(join_parts({}), "");
  const std::vector<std::string> one{"Am"};
  EXPECT_EQ(join_parts(one), "Am");
  const std::vector<std::string> three{"Am", "Drop C", "x"};
  EXPECT_EQ(join_parts(three), "Am \xc2\xb7 Drop C \xc2\xb7 x");
}

}  // namespace
}  // namespace core::song_display
