#include "core/json/equal.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "core/tests/read_text.hpp"

namespace core::json {
namespace {

Value parsed(const char* text) {
  auto v = read(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : Value();
}

// Number kinds decide equality; integer storage types do not.
TEST(SameValue, Table) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"1", "1.0", false},
      {"1.0", "1.0", true},
      {"1.50", "1.5", true},
      {"-1", "-1.0", false},
      {"0", "-0", true},
      {"[1,2]", "[2,1]", false},
      {R"({"a":1,"b":[true]})", R"({"b":[true],"a":1})", true},
      {R"({"a":1})", R"({"a":1,"b":null})", false},
      {R"({"a":{"b":1}})", R"({"a":{"b":1.0}})", false},
      {"null", "false", false},
      {R"("1")", "1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_value(parsed(c.a), parsed(c.b)), c.same) << c.a << " ~ " << c.b;
}

// A non-negative signed integer built in code equals the unsigned one read from text.
TEST(SameValue, SignedAndUnsignedStorage) {
  EXPECT_TRUE(same_value(Value(std::int64_t{5}), parsed("5")));
  EXPECT_FALSE(same_value(Value(std::int64_t{-5}), Value(std::uint64_t{5})));
}

}  // namespace
}  // namespace core::json
