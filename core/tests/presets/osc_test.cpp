/*
 * Checks how OSC arguments and messages are read from JSON and written back. The read tests pass
 * text through read_text to the converter under test and look at the result or just at ok(); the
 * write tests compare canonical text, except the round trip, which feeds the writer's value
 * straight to the reader. Reading is about shape and number range: a float that overflows to
 * infinity is accepted here, though validate_osc refuses it.
 */
#include "core/presets/osc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json/canonical.hpp"
#include "test_support.hpp"

namespace core {
namespace {

using testing::read_text;

json::Read<presets::OscValue> read_value(std::string_view text) {
  return read_text(text, presets::osc_value_from_value);
}
json::Read<presets::Osc> read_osc(std::string_view text) { return read_text(text, presets::osc_from_value); }

// Arguments of each type in both forms, at the edges of their ranges.
TEST(OscValueRead, AcceptedForms) {
  const struct {
    const char* text;
    // The type tag picks the alternative, not the spelling of the number: 1 under float is
    // expected as 1.0f. The lowest integer is written as -2147483647 - 1 because 2147483648 does
    // not fit a 32-bit int and the minus applies after the literal has its type.
    presets::OscValue expected;
  } cases[] = {
      {R"({"type":"integer","value":-2147483648})", {std::int32_t{-2147483647 - 1}}},
      {R"({"type":"integer","value":2147483647})", {std::int32_t{2147483647}}},
      {R"({"type":"float","value":1})", {1.0f}},
      {R"({"type":"float","value":0.1})", {0.1f}},
      {R"({"type":"float","value":-2.5e3})", {-2500.0f}},
      {R"({"type":"string","value":""})", {std::string()}},
      {R"({"type":{"string":null},"value":"a"})", {std::string("a")}},
      {R"(["integer", 5])", {std::int32_t{5}}},
      {R"(["string", "go"])", {std::string("go")}},
  };
  for (const auto& c : cases) {
    const auto v = read_value(c.text);
    ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().describe();
    EXPECT_EQ(*v, c.expected) << c.text;
  }
}

// A float beyond single precision becomes an infinity of its sign.
TEST(OscValueRead, HugeFloatBecomesInfinity) {
  // 1e39 and -1e300 both fit a double, so the overflow arises in narrowing to float, whose largest
  // value is about 3.4e38.
  const auto up = read_value(R"({"type":"float","value":1e39})");
  const auto down = read_value(R"({"type":"float","value":-1e300})");
  ASSERT_TRUE(up.ok() && down.ok());
  EXPECT_EQ(std::get<float>(up->value), std::numeric_limits<float>::infinity());
  EXPECT_EQ(std::get<float>(down->value), -std::numeric_limits<float>::infinity());
  // This is the largest float spelled out in double precision; it must stay finite, which fixes
  // the other side of the boundary.
  const auto largest = read_value(R"({"type":"float","value":3.4028234663852886e38})");
  ASSERT_TRUE(largest.ok());
  EXPECT_EQ(std::get<float>(largest->value), std::numeric_limits<float>::max());
}

// Arguments the reader refuses.
TEST(OscValueRead, RefusesBadForms) {
  // Two integers stand one past each end of the 32-bit range, and 1.0 and 1e3 are refused though
  // whole, because of how they are spelled. A tag object must hold one known name with null, and
  // it is not accepted as the first place of the array form.
  const char* cases[] = {
      R"({"type":"integer","value":2147483648})",
      R"({"type":"integer","value":-2147483649})",
      R"({"type":"integer","value":1.0})",
      R"({"type":"integer","value":1e3})",
      R"({"type":"float","value":"1"})",
      R"({"type":"string","value":5})",
      R"({"type":"string","value":null})",
      R"({"type":"Integer","value":1})",
      R"({"type":"double","value":1})",
      R"({"type":1,"value":1})",
      R"({"type":null,"value":1})",
      R"({"type":{"integer":1},"value":1})",
      R"({"type":{"integer":null,"float":null},"value":1})",
      R"({"type":{"long":null},"value":1})",
      R"({"type":"integer"})",
      R"({"value":1})",
      R"({"type":"integer","value":1,"unit":"ms"})",
      R"({"type":"integer","type":"float","value":1})",
      R"([{"integer":null}, 1])",
      R"(["integer"])",
      R"(["integer", 1, 2])",
      R"(5)",
  };
  for (const char* text : cases) EXPECT_FALSE(read_value(text).ok()) << text;
}

// OSC messages: `value` null or missing is none, `extra` may be missing, the array needs three values.
TEST(OscRead, FormsAndDefaults) {
  const presets::Osc bare{"Mixer", "/go", std::nullopt, {}};
  // Three spellings of the same message: value left out, value null, and the array form, which has
  // to keep null in third place.
  for (const char* text : {R"({"device":"Mixer","address":"/go"})",
                           R"({"device":"Mixer","address":"/go","value":null})", R"(["Mixer", "/go", null])"}) {
    const auto osc = read_osc(text);
    ASSERT_TRUE(osc.ok()) << text << ": " << osc.error().describe();
    EXPECT_EQ(*osc, bare) << text;
  }
  const auto full = read_osc(R"(["Mixer", "/ch/1", ["float", 0.5], [["integer", 2], {"type":"string","value":"x"}]])");
  ASSERT_TRUE(full.ok()) << full.error().describe();
  EXPECT_EQ(*full, (presets::Osc{"Mixer",
                                 "/ch/1",
                                 presets::OscValue{0.5f},
                                 {presets::OscValue{std::int32_t{2}}, presets::OscValue{std::string("x")}}}));

  // Null is accepted for value but not for device or extra. The array takes three or four places,
  // so two and five are refused.
  const char* refused[] = {
      R"({"address":"/go"})",
      R"({"device":"Mixer"})",
      R"({"device":null,"address":"/go"})",
      R"({"device":"Mixer","address":"/go","extra":null})",
      R"({"device":"Mixer","address":"/go","port":9000})",
      R"(["Mixer", "/go"])",
      R"(["Mixer", "/go", null, [], 1])",
  };
  for (const char* text : refused) EXPECT_FALSE(read_osc(text).ok()) << text;
}

// `value` is written as null when absent, `extra` only when it holds something, a non-finite float as null.
TEST(OscWrite, Forms) {
  EXPECT_EQ(json::canonical_text(presets::osc_to_value(presets::Osc{"Mixer", "/go", std::nullopt, {}})),
            R"({"address":"/go","device":"Mixer","value":null})");
  EXPECT_EQ(
      json::canonical_text(presets::osc_to_value(
          presets::Osc{"M", "/a", presets::OscValue{std::int32_t{-3}}, {presets::OscValue{std::string("b")}}})),
      R"({"address":"/a","device":"M","extra":[{"type":"string","value":"b"}],"value":{"type":"integer","value":-3}})");
  // JSON has no number for infinity or NaN, hence the null; the type is still written.
  EXPECT_EQ(
      json::canonical_text(presets::osc_value_to_value(presets::OscValue{std::numeric_limits<float>::infinity()})),
      R"({"type":"float","value":null})");
  EXPECT_EQ(json::canonical_text(presets::osc_value_to_value(presets::OscValue{std::nanf("")})),
            R"({"type":"float","value":null})");
}

// Written arguments read back to the same single-precision values.
TEST(OscWrite, RoundTrips) {
  // The floats probe precision: 0.1f is not exactly 0.1, 3.4028235e38f is the largest finite
  // float, and -1.5e-45f rounds to the negative subnormal closest to zero.
  const presets::Osc osc{
      "Mixer",
      "/fader",
      presets::OscValue{0.1f},
      {presets::OscValue{3.4028235e38f}, presets::OscValue{-1.5e-45f}, presets::OscValue{std::int32_t{-2147483647 - 1}},
       presets::OscValue{std::string("fade \"in\"")}}};
  const auto again = presets::osc_from_value(presets::osc_to_value(osc));
  ASSERT_TRUE(again.ok()) << again.error().describe();
  EXPECT_EQ(*again, osc);
}

}  // namespace
}  // namespace core
