#include "core/text/utf8.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace core {
namespace {

// Characters are scalar values, not bytes; control characters include
// tab, line breaks and the C1 range (U+0085 among them).
TEST(ValidText, Limits) {
  const std::string e_acute = "\xc3\xa9";
  const std::string guitar = "\xf0\x9f\x8e\xb8";
  const struct {
    std::string text;
    std::size_t least, most;
    bool valid;
  } cases[] = {
      {"", 0, 80, true},
      {"", 1, 80, false},
      {std::string(80, 'a'), 1, 80, true},
      {std::string(81, 'a'), 1, 80, false},
      {[&] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += e_acute;
         return s;
       }(),
       1, 80, true},
      {[&] {
         std::string s;
         for (int i = 0; i < 81; ++i) s += e_acute;
         return s;
       }(),
       1, 80, false},
      {guitar + guitar, 2, 2, true},
      {"a\tb", 0, 80, false},
      {"a\nb", 0, 80, false},
      {"a\x7f", 0, 80, false},
      {"a\xc2\x85", 0, 80, false},
      {"a\xc2\x9f", 0, 80, false},
      {"a\xc2\xa0", 0, 80, true},
      {"\xff", 0, 80, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::valid_text(c.text, c.least, c.most), c.valid)
        << '"' << c.text << "\" " << c.least << ".." << c.most;
}

// Long free texts allow tab, line feed and carriage return only.
TEST(ValidFreeText, LineBreaksOnly) {
  EXPECT_TRUE(text::valid_free_text("a\tb\r\nc"));
  EXPECT_FALSE(text::valid_free_text("a\x0b"));
  EXPECT_FALSE(text::valid_free_text("a\xc2\x85"));
  // Before and after the first byte beyond ASCII alike.
  EXPECT_TRUE(text::valid_free_text(""));
  EXPECT_TRUE(text::valid_free_text("Caf\xc3\xa9\nau lait\t~"));
  EXPECT_FALSE(text::valid_free_text("a\x7f\xc3\xa9"));
  EXPECT_FALSE(text::valid_free_text("\xc3\xa9\x7f"));
  EXPECT_FALSE(text::valid_free_text("\xc3\xa9\x01"));
  EXPECT_FALSE(text::valid_free_text("ab\xc3"));
  EXPECT_FALSE(text::valid_free_text(std::string("a\0b", 3)));
}

// Each kind of byte, allowed or not, counts the same at every place in a run
// of plain letters, of line feeds or of a character beyond ASCII: before and
// after the first byte that is not printable ASCII alike.
TEST(ValidFreeText, EveryPlaceInLongRuns) {
  const struct {
    std::string bytes;
    bool valid, free;  // for valid_text, for valid_free_text
  } cases[] = {
      {" ", true, true},          {"~", true, true},          {"\t", false, true},
      {"\n", false, true},        {"\r", false, true},        {std::string(1, '\0'), false, false},
      {"\x1f", false, false},     {"\x7f", false, false},     {"\xc3\xa9", true, true},
      {"\xc2\x85", false, false}, {"\xc2\xa0", true, true},   {"\x80", false, false},
      {"\xff", false, false},     {"\xe2\x82", false, false}, {"\n\xc3\xa9\x01", false, false},
  };
  for (const auto& c : cases) {
    for (const std::string& around : {std::string("a"), std::string("\n"), std::string("\xc3\xa9")}) {
      for (std::size_t length = 1; length < 30; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
          std::string text;
          for (std::size_t i = 0; i < length; ++i) text += i == at ? c.bytes : around;
          const bool plain = around != "\n" || length == 1;  // the line feeds around count as controls
          EXPECT_EQ(text::valid_text(text, 0, 1000), c.valid && plain) << c.bytes << " at " << at << " of " << length;
          EXPECT_EQ(text::valid_free_text(text), c.free) << c.bytes << " at " << at << " of " << length;
        }
      }
    }
  }
}

// The control ranges end at U+001F and U+009F: U+0020, U+007E and U+00A0 are
// ordinary characters, and a control character counts wherever it stands.
TEST(HasControlCharacters, BothRanges) {
  const struct {
    std::string text;
    bool found;
  } cases[] = {
      {"", false},
      {"Mijn lied", false},
      {"a~", false},
      {"a\xc2\xa0", false},
      {"\x1f"
       "a",
       true},
      {"a\x7f", true},
      {"a\xc2\x80"
       "b",
       true},
      {"\xc2\x9f", true},
      {"a\tb", true},
      {"eind\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(text::has_control_characters(c.text), c.found) << '"' << c.text << '"';
}

// Well-formed UTF-8 only: overlongs, surrogates, truncation and values past U+10FFFF fail.
TEST(Utf8, Validity) {
  const struct {
    std::string_view bytes;
    bool valid;
  } cases[] = {
      {"ascii", true},
      {"\xc3\xa9", true},
      {"\xe2\x82\xac", true},
      {"\xf4\x8f\xbf\xbf", true},
      {"\xf4\x90\x80\x80", false},
      {"\xc0\x80", false},
      {"\xe0\x80\x80", false},
      {"\xed\xa0\x80", false},
      {"\xe2\x82", false},
      // A view ends where its bytes end, not at a NUL: the byte after it
      // would complete the euro sign.
      {std::string_view("ab\xe2\x82\xac", 4), false},
      {"\x80", false},
      {"\xf8\x88\x80\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::utf8::is_valid(c.bytes), c.valid) << c.bytes;
}

// Scalars decode back to their code points.
TEST(Utf8, Decoding) {
  const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8";
  EXPECT_EQ(text::utf8::count_scalars(text), 4u);
  std::size_t at = 0;
  std::u32string decoded;
  while (at < text.size()) decoded.push_back(text::utf8::next(text, at));
  EXPECT_EQ(decoded, (std::u32string{U'a', 0xE9, 0x20AC, 0x1F3B8}));
}

// A byte that starts no well-formed sequence reads alone as the replacement
// character, wherever it stands: never past the end, never as white space
// (a lone C9 once read as a tab and stepped two bytes on).
TEST(Utf8, BrokenSequencesReadAsOneByte) {
  const char32_t bad = text::utf8::replacement;
  const struct {
    std::string_view text;
    std::size_t from;
    char32_t read;
    std::size_t to;
  } cases[] = {
      // Cut from a longer buffer, whose next byte would complete the sequence.
      {std::string_view("ab\xE2\x82\xAC", 4), 2, bad, 3},
      {"\xC9", 0, bad, 1},
      {"\xCD", 0, bad, 1},
      {"\xE9", 0, bad, 1},
      {"a\xE2\x82", 1, bad, 2},
      {"\xE2\x82"
       "a",
       0, bad, 1},
      {"\xC9 ", 0, bad, 1},
      {"\x80\x80", 1, bad, 2},
      {"\xC0\x80", 0, bad, 1},
      {"\xED\xA0\x80", 0, bad, 1},
      {"\xF4\x90\x80\x80", 0, bad, 1},
      {"\xF0\x9F\x8E", 0, bad, 1},
      {"\xFF", 0, bad, 1},
      {"\xE2\x80\xA8\xC9", 0, 0x2028, 3},
      {"\xE2\x80\xA8\xC9", 3, bad, 4},
      {"\xEF\xBF\xBD", 0, bad, 3},
  };
  for (const auto& c : cases) {
    std::size_t at = c.from;
    EXPECT_EQ(text::utf8::next(c.text, at), c.read) << c.text << " at " << c.from;
    EXPECT_EQ(at, c.to) << c.text << " at " << c.from;
  }
}

// Texts of a few dozen bytes, long enough to be read a word at a time, built
// from the bytes where the checks change their answer: each check agrees with
// its definition read a character at a time.
TEST(ValidText, AgreesWithTheCharacterDefinitionOnLongTexts) {
  const std::string pieces[] = {"a",       "~",    " ",    "\t",       "\n",       "\r",   std::string(1, '\0'),
                                "\x1f",    "\x7f", "\x80", "\xc3\xa9", "\xc2\x85", "\xc3", "\xff",
                                "abcdefgh"};
  const auto characters_pass = [](const std::string& text, auto allowed) {
    if (!text::utf8::is_valid(text)) return false;
    for (std::size_t at = 0; at < text.size();)
      if (!allowed(text::utf8::next(text, at))) return false;
    return true;
  };
  std::mt19937 rng(20261220);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t count = rng() % 24;
    for (std::size_t i = 0; i < count; ++i) {
      // Mostly plain letters, as names and lyrics are.
      const std::size_t pick = rng() % 40;
      text += pick < std::size(pieces) ? pieces[pick] : std::string(1, static_cast<char>('a' + pick % 26));
    }
    const bool free =
        characters_pass(text, [](char32_t c) { return !text::is_control(c) || c == '\t' || c == '\n' || c == '\r'; });
    const bool plain =
        characters_pass(text, [](char32_t c) { return !text::is_control(c); }) && text::utf8::count_scalars(text) <= 60;
    EXPECT_EQ(text::valid_free_text(text), free) << testing::PrintToString(text);
    EXPECT_EQ(text::valid_text(text, 0, 60), plain) << testing::PrintToString(text);
  }
}

// Identity texts: ASCII letters, digits, '-', ':' and '_' within a byte range.
TEST(IdentityText, Table) {
  EXPECT_TRUE(text::is_identity_text("song:0b8e-AZ_z"));
  EXPECT_TRUE(text::is_identity_text(std::string(100, 'a')));
  EXPECT_FALSE(text::is_identity_text(std::string(101, 'a')));
  EXPECT_FALSE(text::is_identity_text(""));
  EXPECT_FALSE(text::is_identity_text("a b"));
  EXPECT_FALSE(text::is_identity_text("a.b"));
  EXPECT_FALSE(text::is_identity_text("caf\xc3\xa9"));
  // Each byte alone, the high ones (no UTF-8 of their own) included.
  for (int c = 0; c < 256; ++c) {
    const bool expected =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == ':' || c == '_';
    EXPECT_EQ(text::is_identity_text(std::string(1, static_cast<char>(c))), expected) << c;
  }
}

}  // namespace
}  // namespace core
