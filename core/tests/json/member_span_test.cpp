/*
 * Checks where `member_span` places a member's value in JSON text. A small helper cuts the
 * reported span out of the text, so the table can compare plain strings, with no value for a
 * member that is not found.
 */
#include "core/json/member_span.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace core {
namespace {

// What `member_span` finds, as the value's text; none where it finds none.
std::optional<std::string> found(std::string_view text, std::string_view key) {
  const auto span = json::member_span(text, key);
  if (!span) return std::nullopt;
  // The offsets count from the start of `text` and `end` lies one past the value, so the
  // difference is its length.
  return std::string(text.substr(span->begin, span->end - span->begin));
}

TEST(MemberSpan, FindsTheFirstMemberOfItsName) {
  const struct {
    const char* what;
    std::string_view text;
    std::string_view key;
    // The value exactly as it stands in the text, with a string's quotes and escapes kept.
    std::optional<std::string> value;
  } cases[] = {
      {"first member", R"({"store":{"a":1},"x":2})", "store", R"({"a":1})"},
      {"after nested values", R"({"a":{"b":[1,{"c":"}"}]},"n":-1.5e3,"t":true,"store":[1],"z":0})", "store", "[1]"},
      {"a scalar, last", R"({"a":"x","store":null})", "store", "null"},
      {"quotes and brackets in strings", R"({"a":"\"}],{","store":"s\"}"})", "store", R"("s\"}")"},
      {"the first of two", R"({"store":1,"store":2})", "store", "1"},
      {"a key inside a value is passed over", R"({"a":{"store":1},"store":2})", "store", "2"},
      {"an escaped key is another key", R"({"st\u006fre":1})", "store", std::nullopt},
      {"no such member", R"({"a":1})", "store", std::nullopt},
      {"empty object", "{}", "store", std::nullopt},
      {"space before a key", R"({ "store":1})", "store", std::nullopt},
      {"space after a colon", R"({"a": 1,"store":2})", "store", std::nullopt},
      {"an array", R"(["store",1])", "store", std::nullopt},
      {"cut off in a value", R"({"a":{"b":1,"store":2)", "store", std::nullopt},
      {"cut off after the value", R"({"store":{})", "store", std::nullopt},
      {"unclosed string", R"({"a":"x)", "store", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.text, c.key), c.value) << c.what;
}

}  // namespace
}  // namespace core
