#include "core/json/canonical.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json/reader.hpp"
#include "core/tests/read_text.hpp"

namespace core::json {
namespace {

std::string float_text(double d) {
  std::string out;
  append_float(out, d);
  return out;
}

// The float form at its boundaries: zero signs, the exponent switch points,
// 17-digit values and subnormals.
TEST(CanonicalFloat, Forms) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1.2345e15, "1234500000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {123.456, "123.456"},
      {0.30000000000000004, "0.30000000000000004"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {-1e-300, "-1e-300"},
      {9007199254740993.0, "9007199254740992.0"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.value;
}

// Written floats read back as the same float.
TEST(CanonicalFloat, RoundTrips) {
  for (double d : {0.1, 1.0 / 3, 6.02214076e23, 1e-310, -123456789.123456789, 4.35e15, 9.999999999999999e15}) {
    const auto back = read(float_text(d), core::testing::fixture_json_bytes);
    ASSERT_TRUE(back.ok()) << float_text(d);
    EXPECT_EQ(back->get<double>(), d);
  }
}

// String escapes: short forms for 8, 9, 10, 12, 13, \u00xx for other control
// bytes, everything else as its own bytes.
TEST(CanonicalString, Escapes) {
  const struct {
    std::string in;
    const char* out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
      {"/\x7f", "\"/\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8\""},
      {"\xc2\x85", "\"\xc2\x85\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_string(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

// Long texts are scanned several bytes at a time: each kind of byte, escaped
// or not, is written and counted the same at every place in a run of plain
// bytes.
TEST(CanonicalString, EveryPlaceInLongRuns) {
  const struct {
    std::string byte;
    std::string written;
  } cases[] = {
      {"\"", "\\\""},      {"\\", "\\\\"},   {"\n", "\\n"},       {std::string(1, '\0'), "\\u0000"},
      {"\x1f", "\\u001f"}, {" ", " "},       {"\x7f", "\x7f"},    {"\xc3\xa9", "\xc3\xa9"},
      {"!", "!"},          {"#", "#"},       {"[", "["},          {"]", "]"},
      {"\x80", "\x80"},    {"\xff", "\xff"}, {"\x0b", "\\u000b"},
  };
  // Past three blocks of the widest scan (sixteen bytes).
  for (const auto& c : cases) {
    for (std::size_t length = 1; length < 52; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string in(length, 'a'), expected(length, 'a');
        in.replace(at, 1, c.byte);
        expected.replace(at, 1, c.written);
        std::string out;
        append_string(out, in);
        EXPECT_EQ(out, "\"" + expected + "\"") << c.written << " at " << at << " of " << length;
        EXPECT_EQ(string_text_size(in), out.size()) << c.written << " at " << at << " of " << length;
      }
    }
  }
}

// Two bytes in one run, at every place and distance: an escaped byte is
// written where it stands however near the other, and a plain byte just
// above an escaped one ("\x20" after "\x1f", "#" after '"', "]" after '\\')
// stays plain.
// The lengths reach past three blocks of sixteen, the widest scan, so that
// the second byte also stands in the last bytes of a text whose length is no
// multiple of the block, after an escape, which the scan looks at apart from
// the blocks.
TEST(CanonicalString, PairsAtEveryPlace) {
  const struct {
    std::string first, first_written, second, second_written;
  } cases[] = {
      {"\x1f", "\\u001f", " ", " "},
      {"\"", "\\\"", "#", "#"},
      {"\\", "\\\\", "]", "]"},
      {"\n", "\\n", "\n", "\\n"},
      {std::string(1, '\0'), "\\u0000", "\x01", "\\u0001"},
      {"\"", "\\\"", "\\", "\\\\"},
      {" ", " ", "\x1f", "\\u001f"},
  };
  for (const auto& c : cases) {
    for (std::size_t length = 2; length <= 50; ++length) {
      for (std::size_t at = 0; at + 1 < length; ++at) {
        for (std::size_t gap = 1; at + gap < length; ++gap) {
          std::string in(length, 'a');
          in[at] = c.first[0];
          in[at + gap] = c.second[0];
          std::string expected = std::string(at, 'a') + c.first_written + std::string(gap - 1, 'a') + c.second_written +
                                 std::string(length - at - gap - 1, 'a');
          std::string out;
          append_string(out, in);
          EXPECT_EQ(out, "\"" + expected + "\"")
              << c.first_written << c.second_written << " at " << at << "+" << gap << " of " << length;
          EXPECT_EQ(string_text_size(in), out.size()) << c.first_written << c.second_written << " at " << at;
        }
      }
    }
  }
}

// Objects in byte order of their keys, no white space, integers plain.
TEST(CanonicalText, ValuesFromText) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"( { "b" : 1 , "a" : [ true , false , null ] } )", R"({"a":[true,false,null],"b":1})"},
      {R"({"\u00e9":1,"z":2,"Z":3,"":4})", "{\"\":4,\"Z\":3,\"z\":2,\"\xc3\xa9\":1}"},
      {"[1.50, 1e2, -0, 0, -1]", "[1.5,100.0,0,0,-1]"},
      {"[18446744073709551615, 18446744073709551616]", "[18446744073709551615,1.8446744073709552e+19]"},
      {"[-9223372036854775808, -9223372036854775809]", "[-9223372036854775808,-9.223372036854776e+18]"},
      {R"({"a":{"d":[],"c":{}}})", R"({"a":{"c":{},"d":[]}})"},
      {R"("\u002F\/")", R"("//")"},
  };
  for (const auto& c : cases) {
    const auto v = read(c.in, core::testing::fixture_json_bytes);
    ASSERT_TRUE(v.ok()) << c.in;
    EXPECT_EQ(canonical_text(*v), c.out) << c.in;
  }
}

// Unsigned numbers plain, at the edges of one digit and of the widest.
TEST(CanonicalText, UnsignedNumbers) {
  const struct {
    std::uint64_t n;
    const char* text;
  } cases[] = {{0, "0"},
               {9, "9"},
               {10, "10"},
               {127, "127"},
               {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"}};
  for (const auto& c : cases) {
    std::string out = "[";
    append_unsigned(out, c.n);
    EXPECT_EQ(out, std::string("[") + c.text) << c.n;
  }
}

// The size counted without writing is the written text's length, for every
// kind of value, escapes and number forms at their edges included.
TEST(CanonicalText, SizeWithoutWriting) {
  const Value values[] = {
      nullptr,
      true,
      false,
      Value::array(),
      Value::object(),
      0u,
      std::numeric_limits<std::uint64_t>::max(),
      std::numeric_limits<std::int64_t>::min(),
      -1,
      0.0,
      -0.0,
      1e-6,
      1.7976931348623157e308,
      std::nan(""),
      std::string("\"\\\b\t\n\f\r\x01\x1f\x7f caf\xc3\xa9"),
      std::string(1, '\0'),
      Value{{"", Value::array()}, {"a\nb", {1, 2.5, "x"}}, {"z", {{"y", Value::object()}}}},
      Value::array({Value::array(), Value::object(), nullptr}),
  };
  for (const auto& v : values) EXPECT_EQ(canonical_size(v), canonical_text(v).size()) << canonical_text(v);
}

}  // namespace
}  // namespace core::json
