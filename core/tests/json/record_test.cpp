#include "core/json/record.hpp"
#include "core/tests/read_text.hpp"

#include <gtest/gtest.h>

namespace core::json {
namespace {

constexpr std::string_view names[] = {"id", "actor"};
constexpr RecordShape skipping{"Probe", names, Unknown::skip, 2};
constexpr RecordShape refusing{"Probe", names, Unknown::refuse, 2};

bool opens(const std::string& text, const RecordShape& shape) {
  const auto doc = read_document(text, core::testing::fixture_json_bytes);
  return doc.ok() && RecordReader::open(doc->value, shape, &doc->notes).ok();
}

// A record that skips unknown members lets them repeat; a declared member
// given twice refuses it either way.
TEST(RecordReader, RepeatedMembers) {
  EXPECT_TRUE(opens(R"({"id":"a","extra":1,"extra":2})", skipping));
  EXPECT_FALSE(opens(R"({"id":"a","id":"b","extra":1,"extra":2})", skipping));
  EXPECT_FALSE(opens(R"({"extra":1,"extra":2,"id":"a","id":"b"})", skipping));
  EXPECT_FALSE(opens(R"({"id":"a","id":"b"})", refusing));
  EXPECT_FALSE(opens(R"({"id":"a","actor":"x","actor":"y"})", refusing));
  EXPECT_TRUE(opens(R"({"id":"a","actor":"x"})", refusing));
}

}  // namespace
}  // namespace core::json
