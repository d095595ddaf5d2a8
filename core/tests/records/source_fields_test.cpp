#include "core/records/source_fields.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/read_text.hpp"

namespace core {
namespace {

using testing::e_acute;
using testing::repeat;

// The source id is 1 to 100 bytes of identity characters when present.
TEST(SourceFields, SourceIdRule) {
  const struct {
    std::optional<std::string> id;
    bool valid;
  } cases[] = {
      {std::nullopt, true}, {repeat("a", 100), true}, {repeat("a", 101), false},
      {"", false},          {"A-z_0:9", true},        {"a.b", false},
      {"a b", false},       {"a/b", false},           {std::string(e_acute), false},
  };
  for (const auto& c : cases) EXPECT_EQ(records::validate_source_fields(c.id, {}), c.valid) << c.id.value_or("(none)");
}

records::SourceFields numbered_fields(std::size_t n) {
  records::SourceFields fields;
  for (std::size_t i = 0; i < n; ++i) fields.emplace("f" + std::to_string(i), "");
  return fields;
}

// At most 160 fields, whatever their size.
TEST(SourceFields, FieldCount) {
  EXPECT_TRUE(records::validate_source_fields(std::nullopt, numbered_fields(160)));
  EXPECT_FALSE(records::validate_source_fields(std::nullopt, numbered_fields(161)));
}

// Names count characters and refuse every control character; values allow
// tab, line feed and carriage return and count bytes.
TEST(SourceFields, NameAndValueRules) {
  const struct {
    std::string name, value;
    bool valid;
  } cases[] = {
      {repeat(e_acute, 100), "", true},
      {repeat(e_acute, 101), "", false},
      {"", "", false},
      {"a\nb", "", false},
      {"a\tb", "", false},
      {"n", "line\nline\ttab\r\n", true},
      {"n",
       "form\x0c"
       "feed",
       false},
      {"n", "next\xc2\x85line", false},
      {"n", "del\x7f", false},
      {"n", repeat("x", 16000), true},
      {"n", repeat("x", 16001), false},
      {"n", repeat(e_acute, 8000), true},
      {"n", repeat(e_acute, 8000) + "x", false},
      {"n", "\xff", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(records::validate_source_fields(std::nullopt, {{c.name, c.value}}), c.valid)
        << c.name << " = " << c.value;
}

// The whole map, as compact JSON with its escapes, is at most 24,000 bytes.
TEST(SourceFields, WholeMapLimitCountsEscapes) {
  // {"a":"<v1>","b":"<v2>"}: 15 bytes around the values.
  const auto pair = [](std::string v1, std::string v2) {
    return records::SourceFields{{"a", std::move(v1)}, {"b", std::move(v2)}};
  };
  EXPECT_TRUE(records::validate_source_fields(std::nullopt, pair(repeat("x", 16000), repeat("x", 7985))));
  EXPECT_FALSE(records::validate_source_fields(std::nullopt, pair(repeat("x", 16000), repeat("x", 7986))));
  // A line feed and a quote are written as two bytes each.
  EXPECT_TRUE(records::validate_source_fields(std::nullopt, pair(repeat("x", 16000), repeat("\n", 3992) + "x")));
  EXPECT_FALSE(records::validate_source_fields(std::nullopt, pair(repeat("x", 16000), repeat("\"", 3993))));
  // Either side of the size below which no escapes could reach the limit,
  // and at the limit itself.
  for (const std::size_t quotes : {3997u, 3998u, 11992u})
    EXPECT_TRUE(records::validate_source_fields(std::nullopt, pair(repeat("\"", quotes), ""))) << quotes;
  EXPECT_FALSE(records::validate_source_fields(std::nullopt, pair(repeat("\"", 11993), "")));
}

// Every byte a field may hold counts as the canonical text writes it.
TEST(SourceFields, WholeMapLimitIsTheCanonicalSize) {
  int held = 0;
  for (int byte = 0; byte < 0x80; ++byte) {
    records::SourceFields fields{
        {"a", repeat("x", 16000)}, {"b\"\\", std::string(1, static_cast<char>(byte))}, {"c", ""}};
    if (!records::validate_source_fields(std::nullopt, fields)) continue;  // a byte no field may hold
    const std::size_t size = json::canonical_text(records::source_fields_to_value(fields)).size();
    fields["c"] = repeat("x", 24000 - size);
    EXPECT_TRUE(records::validate_source_fields(std::nullopt, fields)) << byte;
    fields["c"] += "x";
    EXPECT_FALSE(records::validate_source_fields(std::nullopt, fields)) << byte;
    ++held;
  }
  EXPECT_EQ(held, 0x80 - 0x20 - 1 + 3);  // the printable bytes, tab, line feed and return
}

json::Read<records::SourceFields> read_member(std::string_view text) {
  static constexpr std::string_view names[] = {"source_fields"};
  static constexpr json::RecordShape shape{"Test", names};
  const auto value = json::read(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(value.ok()) << text;
  const auto record = json::RecordReader::open(*value, shape);
  EXPECT_TRUE(record.ok()) << text;
  return records::source_fields_member(*record, 0);
}

// Source field values are texts only; missing is empty and null refused.
TEST(SourceFields, ReadingTakesTextsOnly) {
  EXPECT_EQ(read_member(R"({})").value(), records::SourceFields{});
  EXPECT_EQ(read_member(R"({"source_fields":{"b":"2","a":"1"}})").value(),
            (records::SourceFields{{"a", "1"}, {"b", "2"}}));
  for (auto text : {R"({"source_fields":null})", R"({"source_fields":{"a":1}})", R"({"source_fields":{"a":null}})",
                    R"({"source_fields":{"a":{}}})", R"({"source_fields":["a"]})"})
    EXPECT_FALSE(read_member(text).ok()) << text;
}

// The text written straight from the map is the canonical text of its value:
// names in byte order (bytes above 0x7F after ASCII), escapes as the
// canonical writer makes them.
TEST(SourceFields, TextIsTheValuesCanonicalText) {
  const records::SourceFields cases[] = {
      {},
      {{"a", ""}},
      {{"Z", "1"}, {"a", "2"}, {std::string(e_acute), "3"}, {"DTSTART:1", R"({"params":null,"value":"x"})"}},
      {{"quote\"", "tab\tline\nback\\slash\x01"}, {"é", std::string(e_acute) + "\x7f"}},
  };
  for (const auto& fields : cases) {
    std::string text = "x";
    records::append_source_fields_text(text, fields);
    EXPECT_EQ(text, "x" + json::canonical_text(records::source_fields_to_value(fields)));
  }
}

}  // namespace
}  // namespace core
