#include "core/source_fields.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/reader.hpp"

namespace core {
namespace {

// The source id: 1 to 100 identity bytes when present.
TEST(ValidateSourceFields, SourceId) {
  EXPECT_TRUE(validate_source_fields(std::nullopt, {}));
  EXPECT_TRUE(validate_source_fields(std::string(100, 'a'), {}));
  EXPECT_TRUE(validate_source_fields("A-z:0_9", {}));
  for (const std::string& bad : {std::string(101, 'a'), std::string(), std::string("a.b"), std::string("a b"),
                                std::string("a/b")})
    EXPECT_FALSE(validate_source_fields(bad, {})) << bad;
}

// Field count, names and values at their limits.
TEST(ValidateSourceFields, Fields) {
  SourceFields many;
  for (int n = 0; n < 160; ++n) many[std::to_string(n)] = "";
  EXPECT_TRUE(validate_source_fields(std::nullopt, many));
  many["160"] = "";
  EXPECT_FALSE(validate_source_fields(std::nullopt, many));

  std::string wide_name;
  for (int n = 0; n < 100; ++n) wide_name += "\xC3\xA9";  // é: characters count, not bytes
  EXPECT_TRUE(validate_source_fields(std::nullopt, {{wide_name, "x"}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{wide_name + "e", "x"}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{"", "x"}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{"a\nb", "x"}}));

  EXPECT_TRUE(validate_source_fields(std::nullopt, {{"notes", "a\tb\r\nc"}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{"notes", "a\fb"}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{"notes", "a\xC2\x85"}}));  // U+0085
  EXPECT_TRUE(validate_source_fields(std::nullopt, {{"notes", std::string(16'000, 'v')}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{"notes", std::string(16'001, 'v')}}));
}

// The whole map is measured as compact text, escapes included.
TEST(ValidateSourceFields, TextSizeCountsEscapes) {
  // {"a":"…","b":"…"}: 15 bytes of frame around the two values.
  EXPECT_TRUE(validate_source_fields(std::nullopt, {{"a", std::string(16'000, 'v')}, {"b", std::string(7'985, 'v')}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{"a", std::string(16'000, 'v')}, {"b", std::string(7'986, 'v')}}));
  EXPECT_FALSE(validate_source_fields(std::nullopt, {{"a", std::string(12'000, '\n')}}));
}

// Only objects of texts read; the writer gives the same object back.
TEST(SourceFieldsValue, ReadAndWrite) {
  const auto read = source_fields_from_value(json::read(R"({"b":"2","a":"1"})").value());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, (SourceFields{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(source_fields_to_value(*read), json::read(R"({"a":"1","b":"2"})").value());
  for (const char* text : {R"({"a":1})", R"({"a":null})", R"({"a":{}})", "null", "[]", R"("a")"})
    EXPECT_FALSE(source_fields_from_value(json::read(text).value()).ok()) << text;
}

}  // namespace
}  // namespace core
