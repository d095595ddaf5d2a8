#include "core/text/unicode.hpp"

#include <gtest/gtest.h>

namespace core::text::unicode {
namespace {

// Full lower-casing: simple mappings in every script, the unconditional
// special mapping of U+0130, and final sigma only at a word's end.
TEST(ToLower, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC xyz 123", "abc xyz 123"},
      {"\xc3\x89"
       "COLE",
       "\xc3\xa9"
       "cole"},                                                                  // ÉCOLE
      {"\xc4\xb0", "i\xcc\x87"},                                                 // İ
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82"},  // ΟΔΟΣ → οδος with ς
      {"\xce\xa3", "\xcf\x83"},                                                  // lone Σ → σ
      {"\xce\xa3\xce\x91", "\xcf\x83\xce\xb1"},                                  // ΣΑ → σα
      {"\xce\x91\xce\xa3 \xce\x91", "\xce\xb1\xcf\x82 \xce\xb1"},                // ΑΣ Α → ας α
      {"\xce\x91\xce\xa3'", "\xce\xb1\xcf\x82'"},                                // apostrophe is case-ignorable
      {"\xe1\xba\x9e", "\xc3\x9f"},                                              // ẞ → ß
      {"\xd0\x9f\xd0\xa0\xd0\x98", "\xd0\xbf\xd1\x80\xd0\xb8"},                  // ПРИ
      {"\xe2\x92\xb6", "\xe2\x93\x90"},                                          // Ⓐ → ⓐ
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},                                  // Deseret capital long I
      {"\xc3\x9f", "\xc3\x9f"},                                                  // ß stays
  };
  for (const auto& c : cases) EXPECT_EQ(text::unicode::to_lower(c.in), c.out) << c.in;
}

// White space is the Unicode property, not just ASCII.
TEST(WhiteSpace, PropertyAndTrim) {
  for (char32_t c :
       {0x9u, 0xDu, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x2000u, 0x200Au, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x3000u})
    EXPECT_TRUE(text::unicode::is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {0x8u, 0xEu, 0x200Bu, 0xFEFFu, 0x41u}) EXPECT_FALSE(text::unicode::is_white_space(c));
  EXPECT_EQ(text::unicode::trim_white_space("\xe3\x80\x80 a b\xc2\xa0\n"), "a b");
  EXPECT_EQ(text::unicode::trim_white_space("\xc2\x85\xc2\xa0"), "");
  EXPECT_EQ(text::unicode::trim_white_space(""), "");
}

// Broken UTF-8 at the start, in the middle and at the end is no white space
// and stays as it is; a blank text around it never trims past its end.
TEST(TrimWhiteSpace, BrokenSequences) {
  const struct {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"\xE9", "\xE9"},
      {"\xCD", "\xCD"},
      {" \xC9 ", "\xC9"},
      {"\xC9 a ", "\xC9 a"},
      {"\xE2\x80 a", "\xE2\x80 a"},
      {"a \xC9 b", "a \xC9 b"},
      {" a\x80\x80"
       "b ",
       "a\x80\x80"
       "b"},
      {" a\xCD", "a\xCD"},
      {"a\xE3\x80", "a\xE3\x80"},
      {"\xE3\x80\x80\x80", "\x80"},
      // A stray byte after the last white space ends the text: the space
      // before it is no trailing space.
      {"a\xE3\x80\x80\x80", "a\xE3\x80\x80\x80"},
      {"a\xC2\xA0\x80", "a\xC2\xA0\x80"},
      {"\x80\xE3\x80\x80", "\x80"},
      {"\xC2\x85\xC2", "\xC2"},
      {"\xC2\xC2\x85", "\xC2"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::unicode::trim_white_space(c.text), c.trimmed) << c.text;
}

// Blank means empty or only white space; any other character, or broken UTF-8, is not blank.
TEST(IsBlank, WhiteSpaceOnly) {
  for (const char* text : {"", " ", "   ", "\t\n\r\v\f", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x8A",
                           "\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"})
    EXPECT_TRUE(is_blank(text)) << text;
  for (const char* text : {"a", " a ", "\xE2\x80\x8B", "\xC2", "\x1F"}) EXPECT_FALSE(is_blank(text)) << text;
}

}  // namespace
}  // namespace core::text::unicode
