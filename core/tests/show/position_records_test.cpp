#include "core/show/position_records.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "core/tests/read_text.hpp"

namespace core::following {
namespace {

json::Read<show::ShowPosition> read_text(std::string_view text) {
  auto document = json::read_document(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(document.ok()) << text;
  return show::show_position_from_value(document->value, &document->notes);
}

// Every member of the object form is optional; the array form needs all
// three values, each of which may be null.
TEST(ShowPositionReader, AcceptedForms) {
  const struct {
    const char* text;
    show::ShowPosition expected;
  } cases[] = {
      {"{}", {}},
      {R"({"set":"s1","index":null})", {std::nullopt, "s1", std::nullopt}},
      {R"({"current":"c","set":null,"index":3})", {"c", std::nullopt, 3}},
      {"[null,null,null]", {}},
      {R"(["c","s",18446744073709551615])", {"c", "s", UINT64_MAX}},
  };
  for (const auto& c : cases) {
    const auto read = read_text(c.text);
    ASSERT_TRUE(read.ok()) << c.text << ": " << read.error().what;
    EXPECT_EQ(*read, c.expected) << c.text;
  }
}

// Anything but those two forms with fitting values is refused.
TEST(ShowPositionReader, Refusals) {
  for (const char* text : {
           "[null,null]",
           "[null,null,null,null]",
           "[]",
           R"({"current":5})",
           R"({"index":-1})",
           R"({"index":1.0})",
           R"({"index":"1"})",
           R"({"set":true})",
           R"({"current":"a","current":"b"})",
           R"({"position":null})",
           "null",
           "false",
           "0",
           R"("c")",
       })
    EXPECT_FALSE(read_text(text).ok()) << text;
}

// The writers keep declared member order and write none as null; the
// position text reads back as the position.
TEST(PositionRecords, Text) {
  const show::StampedPosition stamped{"session-1", 42, {"song-1", std::nullopt, 0}};
  std::string text;
  show::append_stamped_position_text(text, stamped);
  EXPECT_EQ(text, R"({"session":"session-1","sequence":42,"position":{"current":"song-1","set":null,"index":0}})");
  std::string position;
  show::append_show_position_text(position, show::ShowPosition{});
  EXPECT_EQ(position, R"({"current":null,"set":null,"index":null})");
  const auto back = read_text(text.substr(text.find("{\"current\""), text.size() - 1 - text.find("{\"current\"")));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, stamped.position);
}

}  // namespace
}  // namespace core::following
