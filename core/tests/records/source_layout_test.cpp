/*
 * Covers a source layout on its way in from JSON, back out to JSON, and through the check on a
 * stored item. The reader cases run from text through a shared helper into load_source_layout,
 * while the item check gets a key together with a parsed document. Reading looks at shape only, so
 * the id "x" reads; the item check also wants a UUID id that agrees with its key.
 */
#include "core/records/source_layout.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/tests/read_text.hpp"

namespace core {
namespace {

constexpr std::string_view layout_id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

json::Read<records::SourceLayout> read_text(std::string_view text) {
  return testing::read_text_with(text, records::load_source_layout);
}

// id and source_fields are required, source_id may be absent or null;
// nothing else is taken.
TEST(SourceLayoutReader, Members) {
  // The array form goes by position: id, source_id, source_fields. A null must hold the place of
  // an absent source_id, so two entries or four are refused.
  const struct {
    const char* text;
    bool reads;
  } cases[] = {
      {R"({"id":"x","source_fields":{}})", true},
      {R"({"id":"x","source_id":null,"source_fields":{"a":"b"}})", true},
      {R"(["x","bh:1",{}])", true},
      {R"(["x",null,{}])", true},
      {R"(["x",null])", false},
      {R"(["x",null,{},1])", false},
      {R"({"id":"x"})", false},
      {R"({"source_fields":{}})", false},
      {R"({"id":"x","source_fields":null})", false},
      {R"({"id":"x","source_fields":{"a":1}})", false},
      {R"({"id":"x","source_fields":{},"name":"y"})", false},
      {R"({"id":"x","id":"y","source_fields":{}})", false},
      {"null", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(c.text).ok(), c.reads) << c.text;
}

// The written form holds the three members and reads back as the same layout.
TEST(SourceLayoutWriter, RoundTrips) {
  // The fields go in as b, a and come out as a, b, and the absent source_id is written as null
  // instead of being left out.
  const records::SourceLayout layout{std::string(layout_id), std::nullopt, {{"b", "2"}, {"a", "1"}}};
  EXPECT_EQ(json::canonical_text(records::source_layout_to_value(layout)),
            R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","source_fields":{"a":"1","b":"2"},"source_id":null})");
  EXPECT_EQ(records::load_source_layout(records::source_layout_to_value(layout)).value(), layout);
}

// The item check: unreadable or invalid values, then the key, in that order.
TEST(SourceLayoutItemCheck, MessagesInOrder) {
  const std::string good = R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","source_fields":{}})";
  const std::string key = "source_layout:" + std::string(layout_id);
  // Keys are compared as text: braces pass when key and id both carry them, but an upper-case key
  // does not match the same id in lower case. The layout-1 key does match its id, so that row
  // fails on the form of the id alone.
  const struct {
    std::string key, text;
    const char* message;  // nullptr: passes
  } cases[] = {
      {key, good, nullptr},
      {"source_layout:{6f9619ff-8b86-d011-b42d-00c04fc964ff}",
       R"({"id":"{6f9619ff-8b86-d011-b42d-00c04fc964ff}","source_fields":{}})", nullptr},
      {key, R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})", "Bronlayout ongeldig"},
      {"source_layout:layout-1", R"({"id":"layout-1","source_fields":{}})", "Bronlayout ongeldig"},
      {key, R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","source_id":"","source_fields":{}})",
       "Bronlayout ongeldig"},
      {"source_layout:6F9619FF-8B86-D011-B42D-00C04FC964FF", good, "Bronlayout-identiteit wijkt af"},
      {"set:" + std::string(layout_id), good, "Bronlayout-identiteit wijkt af"},
  };
  for (const auto& c : cases) {
    // The check takes the reader's notes by pointer next to the value, so doc has to outlive the
    // call.
    const auto doc = json::read_document(c.text, core::testing::fixture_json_bytes);
    ASSERT_TRUE(doc.ok()) << c.text;
    const auto checked = records::check_source_layout_item(c.key, doc->value, &doc->notes);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.ok()) << c.key << " " << c.text;
    } else {
      ASSERT_FALSE(checked.ok()) << c.key << " " << c.text;
      EXPECT_EQ(checked.error().message, c.message) << c.key << " " << c.text;
    }
  }
}

}  // namespace
}  // namespace core
