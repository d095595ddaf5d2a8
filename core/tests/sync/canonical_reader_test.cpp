#include "core/sync/canonical_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json/reader.hpp"

namespace core::sync {
namespace {

using json::Value;

// Equal values of equal types all the way down: the full reader's
// non-negative integers are unsigned, and a signed one would compare equal.
bool same_typed(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_typed(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(), other = b.begin(); it != a.end(); ++it, ++other)
      if (it.key() != other.key() || !same_typed(*it, *other)) return false;
    return true;
  }
  return a == b;
}

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The value when it is the whole text.
std::optional<Value> read_whole(std::string_view text) {
  auto read = read_canonical_prefix(text);
  if (!read || read->size != text.size()) return std::nullopt;
  return std::move(read->value);
}

TEST(CanonicalReader, ReadsWhatTheFullReaderReads) {
  const std::string texts[] = {
      "null",
      "true",
      "0",
      "-7",
      "18446744073709551615",
      "-9223372036854775808",
      "1.5",
      "-0.0",
      "1e-6",
      "1e+16",
      R"("")",
      R"("a\"b\\c\b\t\n\f\r\u0001\u001f\u007f")",
      "\"Caf\xC3\xA9 \xF0\x9F\x8E\xB8\"",
      "[]",
      "{}",
      R"({"a":[1,{"b":null}],"b":{"":"x"},"c":[[],[true,false]]})",
      R"({"\u0001":3,"A":1,"a":2})",
      R"({"id":"x","actor":"y","parents":["b","a"],"value":{"b":1,"a":2}})",
      nested(static_cast<int>(canonical_reader_depth)),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto fast = read_whole(text);
    const auto full = json::read(text, text.size());
    ASSERT_TRUE(full.ok());
    ASSERT_TRUE(fast.has_value());
    EXPECT_TRUE(same_typed(*fast, full.value()));
  }
}

// Each of these is no JSON, one the fast reading could get wrong (a
// duplicate key, an escape it does not know, a number beyond an integer)
// or deeper than it goes; the full reader then says what it is.
TEST(CanonicalReader, LeavesOtherTextToTheFullReader) {
  const std::string texts[] = {
      "",
      " 1",
      "{\"a\": 1}",
      "[1, 2]",
      R"({"a":1,"a":2})",
      R"({"b":1,"a":2,"b":3})",
      R"("\/")",
      R"("\u0100")",
      R"("\u00e9")",
      R"("\u00")",
      std::string("\"a\x01\""),
      "\"\xC3\"",
      "\"\xED\xA0\x80\"",
      "\"\xC0\xAF\"",
      "18446744073709551616",
      "-9223372036854775809",
      "+1",
      "-",
      "1.",
      "1e",
      "tru",
      "nul",
      R"({"a":1)",
      "[1,]",
      "[1]x",
      R"({"a"})",
      "\"open",
      nested(static_cast<int>(canonical_reader_depth) + 1),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_FALSE(read_whole(text).has_value());
  }
}

// A value followed by more text reads as that value and its length; the
// text after it is the caller's.
TEST(CanonicalReader, PrefixEndsWhereTheValueEnds) {
  const std::pair<std::string, std::size_t> cases[] = {
      {R"({"a":"}"},"b")", 9}, {R"([1,[2]]])", 7}, {R"("x\\"y")", 5}, {"12,3", 2}, {"null}", 4},
  };
  for (const auto& [text, size] : cases) {
    SCOPED_TRACE(text);
    const auto read = read_canonical_prefix(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size, size);
    const auto full = json::read(text.substr(0, size), size);
    ASSERT_TRUE(full.ok());
    EXPECT_TRUE(same_typed(read->value, full.value()));
  }
}

}  // namespace
}  // namespace core::sync
