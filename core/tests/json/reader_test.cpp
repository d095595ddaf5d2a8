#include "core/json/reader.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/tests/read_text.hpp"

namespace core::json {
namespace {

std::string wrapped(std::string inner, int levels, const std::string& key, const std::string& beside) {
  for (int i = 0; i < levels; ++i) inner = "{\"" + key + "\":" + inner + beside + "}";
  return inner;
}

// Every object of `value`, without recursion.
std::vector<const Value*> objects_in(const Value& value) {
  std::vector<const Value*> out;
  std::vector<const Value*> todo{&value};
  while (!todo.empty()) {
    const Value* v = todo.back();
    todo.pop_back();
    if (v->is_object()) {
      out.push_back(v);
      for (const auto& [key, member] : v->get_ref<const Object&>()) todo.push_back(&member);
    }
    if (v->is_array())
      for (const auto& item : v->get_ref<const Array&>()) todo.push_back(&item);
  }
  return out;
}

// A later member replaces an earlier one, and no object of the later value
// takes over the duplicate notes of the discarded one, whatever memory the
// allocator hands out again.
TEST(ReadDocument, ReplacedMemberLeavesNoNotes) {
  for (int before = 0; before < 5; ++before) {
    for (int old_levels = 1; old_levels < 6; ++old_levels) {
      for (int new_levels = 1; new_levels < 8; ++new_levels) {
        for (const std::string beside : {"", ",\"e\":[1,{}]"}) {
          std::string text = "{";
          for (int i = 0; i < before; ++i) text += "\"p" + std::to_string(i) + "\":{},";
          text += "\"k\":" + wrapped(R"({"d":1,"d":2})", old_levels, "o", "") +
                  ",\"k\":" + wrapped(R"({"x":1})", new_levels, "n", beside) + "}";
          const auto doc = read_document(text, core::testing::fixture_json_bytes);
          ASSERT_TRUE(doc.ok()) << text;
          EXPECT_NE(doc->notes.duplicate_in(doc->value), nullptr) << text;
          for (const Value* object : objects_in(doc->value.find("k").value()))
            EXPECT_EQ(doc->notes.duplicate_in(*object), nullptr) << text;
        }
      }
    }
  }
}

// Every repeated member is noted, so a reader can ask about the ones it
// declares.
TEST(ReadDocument, NotesEveryRepeatedMember) {
  const std::string text = R"({"skip":1,"skip":2,"id":"a","id":"b"})";
  const auto doc = read_document(text, core::testing::fixture_json_bytes);
  ASSERT_TRUE(doc.ok());
  constexpr std::string_view declared[] = {"id", "actor"};
  constexpr std::string_view other[] = {"actor"};
  EXPECT_EQ(doc->notes.duplicate_in(doc->value)->key, "skip");
  EXPECT_EQ(doc->notes.duplicate_in(doc->value, declared)->key, "id");
  EXPECT_EQ(doc->notes.duplicate_in(doc->value, other), nullptr);
  EXPECT_EQ(doc->value.find("id").value(), Value("b"));
}

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The limit is tested before parsing: a text of exactly the limit reads, one
// byte more is refused as oversized whatever it holds, and a bad text within
// the limit is a syntax error, not an oversized one.
TEST(Reader, ByteLimit) {
  const std::string text = R"({"a":[1,2]})";
  EXPECT_TRUE(read(text, text.size()).ok());
  EXPECT_TRUE(read_document(text, text.size()).ok());
  for (const std::string& over : {text, std::string(R"({"a":)"), std::string("\xEF\xBB\xBF{}")}) {
    const auto value = read(over, over.size() - 1);
    const auto doc = read_document(over, over.size() - 1);
    ASSERT_FALSE(value.ok() || doc.ok()) << over;
    EXPECT_TRUE(value.error().over_limit) << over;
    EXPECT_TRUE(doc.error().over_limit) << over;
  }
  const auto bad = read(R"({"a":)", 5);
  ASSERT_FALSE(bad.ok());
  EXPECT_FALSE(bad.error().over_limit);
}

// Texts the reader must refuse, each for its own reason.
TEST(Reader, Refusals) {
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "empty text"},
      {"   ", "only white space"},
      {"\xEF\xBB\xBF{}", "byte-order mark"},
      {"{} {}", "two values"},
      {"{}x", "trailing text"},
      {std::string("{}\0garbage", 10), "text after a NUL byte"},
      {std::string("[\"a\0b\"]", 7), "raw NUL in a string"},
      {"\f{}", "form feed is not white space"},
      {"{}\v", "vertical tab is not white space"},
      {nested(128), "128 levels"},
      {R"(["\x"])", "bad escape"},
      {R"(["\u12"])", "short unicode escape"},
      {R"(["\ud800"])", "lone surrogate"},
      {"[\"\xC3\x28\"]", "invalid UTF-8"},
      {"[\"\xC0\xAF\"]", "overlong UTF-8"},
      {"[\"\xED\xA0\x80\"]", "encoded surrogate"},
      {"[\"a\tb\"]", "raw tab in string"},
      {"[01]", "leading zero"},
      {"[1.]", "fraction without digits"},
      {"[.5]", "no integer part"},
      {"[+1]", "plus sign"},
      {"[1e400]", "float overflow"},
      {"[NaN]", "not a number"},
      {"{\"a\":1,}", "trailing comma"},
      {"{'a':1}", "single quotes"},
      {"[true false]", "missing comma"},
      {"// c\n{}", "comment"},
  };
  for (const auto& c : cases) {
    const auto v = read(c.text, core::testing::fixture_json_bytes);
    EXPECT_FALSE(v.ok()) << c.why;
  }
}

// Exactly 127 levels read; the 128th is refused at its own bracket.
TEST(Reader, DepthLimit) {
  EXPECT_TRUE(read(nested(127), core::testing::fixture_json_bytes).ok());
  const auto too_deep = read(nested(128), core::testing::fixture_json_bytes);
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error().at.line, 1u);
  EXPECT_EQ(too_deep.error().at.column, 128u);
  EXPECT_TRUE(read("{\"a\":" + nested(126) + "}", core::testing::fixture_json_bytes).ok());
  EXPECT_FALSE(read("{\"a\":" + nested(127) + "}", core::testing::fixture_json_bytes).ok());
}

// Errors say where the problem is, counted in lines and byte columns.
TEST(Reader, ErrorPositions) {
  const auto v = read("{\n  \"a\": 1,\n  \"b\": tru\n}", core::testing::fixture_json_bytes);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().at.line, 3u);
  EXPECT_NE(v.error().describe().find("line 3"), std::string::npos);
}

// The three number kinds: integers without fraction or exponent that fit,
// floats for everything else.
TEST(Reader, NumberKinds) {
  const struct {
    const char* text;
    NumberKind kind;
  } cases[] = {
      {"0", NumberKind::unsigned_integer},
      {"-0", NumberKind::unsigned_integer},
      {"18446744073709551615", NumberKind::unsigned_integer},
      {"18446744073709551616", NumberKind::floating},
      {"-1", NumberKind::negative_integer},
      {"-9223372036854775808", NumberKind::negative_integer},
      {"-9223372036854775809", NumberKind::floating},
      {"1.0", NumberKind::floating},
      {"1e2", NumberKind::floating},
      {"1E-2", NumberKind::floating},
      {"-0.0", NumberKind::floating},
  };
  for (const auto& c : cases) {
    const auto v = read(c.text, core::testing::fixture_json_bytes);
    ASSERT_TRUE(v.ok()) << c.text;
    EXPECT_EQ(number_kind(*v), c.kind) << c.text;
  }
}

// Floats read the same whatever decimal point the C locale uses.
TEST(Reader, NumbersIgnoreTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "nl_NL.UTF-8") == nullptr)
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  const auto v = read("[1.5, 2.25e3]", core::testing::fixture_json_bytes);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(canonical_text(*v), "[1.5,2250.0]");
}

// A later member replaces the earlier; read_document notes the object.
TEST(Reader, DuplicateMembers) {
  const std::string text = R"({"a":{"x":1,"x":2},"b":{"y":1}})";
  const auto plain = read(text, core::testing::fixture_json_bytes);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(canonical_text(*plain), R"({"a":{"x":2},"b":{"y":1}})");

  const auto doc = read_document(text, core::testing::fixture_json_bytes);
  ASSERT_TRUE(doc.ok());
  const auto* dup = doc->notes.duplicate_in(doc->value["a"]);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->key, "x");
  EXPECT_EQ(doc->notes.duplicate_in(doc->value["b"]), nullptr);
  EXPECT_EQ(doc->notes.duplicate_in(doc->value), nullptr);
}

// Container positions survive moving the value out of the document.
TEST(Reader, ContainerPositions) {
  const std::string text = "{\n \"list\": [1, {\"k\": 2}]\n}";
  auto doc = read_document(text, core::testing::fixture_json_bytes);
  ASSERT_TRUE(doc.ok());
  const Value moved = std::move(doc->value);
  const auto at = doc->notes.position_of(moved["list"][1]);
  EXPECT_EQ(at.line, 2u);
  EXPECT_EQ(at.column, 14u);
  EXPECT_EQ(doc->notes.position_of(Value::object()).line, 0u);
}

// Escapes decode to their UTF-8 bytes, surrogate pairs included.
TEST(Reader, StringEscapes) {
  const auto v = read(R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac", "\ud83c\udfb8"])", core::testing::fixture_json_bytes);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ((*v)[0].get_ref<const std::string&>(), "\"\\/\b\f\n\r\t");
  EXPECT_EQ((*v)[1].get_ref<const std::string&>(), "\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ((*v)[2].get_ref<const std::string&>(), "\xf0\x9f\x8e\xb8");
}

}  // namespace
}  // namespace core::json
