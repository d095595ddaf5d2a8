#include "core/song_display/source_field.hpp"

#include <gtest/gtest.h>

#include "core/json/equal.hpp"
#include "core/tests/song_display/json_fixture.hpp"

namespace core::song_display {
namespace {

using testing::parsed;

// A field reads as its one JSON value; missing and unreadable fields read as null.
TEST(SourceField, ReadsOneJsonText) {
  const records::SourceFields fields{
      {"obj", R"({"a":[1,"x"],"a":2})"}, {"num", " 7 "}, {"bad", "{'a':1}"}, {"two", "1 2"}, {"empty", ""},
      {"bom", "\xef\xbb\xbf{}"}};
  EXPECT_TRUE(json::same_value(source_field_json(fields, "obj"), parsed(R"({"a":2})")));
  EXPECT_TRUE(json::same_value(source_field_json(fields, "num"), json::Value(7)));
  for (const char* key : {"bad", "two", "empty", "bom", "missing"})
    EXPECT_TRUE(source_field_json(fields, key).is_null()) << key;
}

// Only a text member gives a text; any other type or a non-object gives none.
TEST(SourceField, TextMember) {
  const auto record = parsed(R"({"t":"x","n":1,"z":null,"a":["x"]})");
  ASSERT_NE(text_member(record, "t"), nullptr);
  EXPECT_EQ(*text_member(record, "t"), "x");
  for (const char* key : {"n", "z", "a", "missing"}) EXPECT_EQ(text_member(record, key), nullptr) << key;
  EXPECT_EQ(text_member(json::Value("t"), "t"), nullptr);
  EXPECT_EQ(text_member(parsed(R"([["t","x"]])"), "t"), nullptr);
  EXPECT_EQ(as_text(nullptr), nullptr);
}

}  // namespace
}  // namespace core::song_display
