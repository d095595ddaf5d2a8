#include "core/json/written_answer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace core::json {
namespace {

// A written answer gives back its text, untouched by any escaping.
TEST(WrittenAnswer, CarriesItsText) {
  const std::string text = R"({"a":"\u0000","b":[1.0,2]})";
  Value answer = written_answer(text);
  ASSERT_NE(written_text(answer), nullptr);
  EXPECT_EQ(*written_text(answer), text);
  EXPECT_EQ(*written_text(std::as_const(answer)), text);
  EXPECT_EQ(*written_text(written_answer("")), "");
}

// No value an action answers is taken for a written one, also not one that
// looks like it.
TEST(WrittenAnswer, OtherValuesAreNone) {
  Value two = written_answer("x");
  two["other"] = 1;
  Value not_text = written_answer("x");
  not_text.begin().value() = 5;
  const Value cases[] = {
      Value(), Value("text"), Value::object(), Value{{"written_answer", "x"}}, Value::array({"x"}), two, not_text,
  };
  for (const Value& value : cases) EXPECT_EQ(written_text(value), nullptr) << value.dump();
}

}  // namespace
}  // namespace core::json
