#include "core/actions/request_readers.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

using json::Value;

// Heads read as a sorted set; anything but an array of texts does not read.
TEST(RequestReaders, HeadsFromValue) {
  EXPECT_EQ(actions::heads_from_value(Value::array()), sync::RevisionIds{});
  EXPECT_EQ(actions::heads_from_value(Value{"b", "a", "b"}), (sync::RevisionIds{"a", "b"}));
  for (const Value& bad : {Value(nullptr), Value::object(), Value{"a", 1}, Value("a")})
    EXPECT_FALSE(actions::heads_from_value(bad)) << bad.dump();
}

// Every member of a heads map must read as heads.
TEST(RequestReaders, ObjectMap) {
  const auto map = actions::json_object_map_from_value(Value{{"song:a", {"r2", "r1"}}, {"set:b", Value::array()}});
  ASSERT_TRUE(map);
  EXPECT_EQ(map->at("song:a"), (sync::RevisionIds{"r1", "r2"}));
  EXPECT_TRUE(map->at("set:b").empty());
  EXPECT_FALSE(actions::json_object_map_from_value(Value{{"song:a", nullptr}}));
  EXPECT_FALSE(actions::json_object_map_from_value(Value::array()));
}

// Null is no text; a text is itself; anything else does not read.
TEST(RequestReaders, OptionalText) {
  const auto none = actions::optional_text_from_value(Value(nullptr));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  const auto text = actions::optional_text_from_value(Value("x"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "x");
  EXPECT_FALSE(actions::optional_text_from_value(Value(1)));
}

// Missing or malformed heads answer the one message, also for a body that is
// not an object.
TEST(RequestReaders, RequiredHeads) {
  EXPECT_TRUE(actions::read_heads(Value{{"heads", Value::array()}}).ok());
  for (const Value& body : {Value::object(), Value{{"heads", nullptr}}, Value::array()}) {
    const auto heads = actions::read_heads(body);
    ASSERT_FALSE(heads.ok());
    EXPECT_EQ(heads.error().message, "Revisies ontbreken");
  }
}

}  // namespace
}  // namespace core
