#include "core/json/float_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace core::json {
namespace {

// glibc's strtod rounds correctly; the test runs in the C locale.
double oracle(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

void expect_same_bits(const std::string& text, double expected) {
  const auto got = read_float(text);
  ASSERT_TRUE(got.has_value()) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(expected)) << text;
}

// Known values: exact ties both ways, the ends of the double range, the
// limits of the short path and numbers too long to keep every digit.
TEST(ReadFloat, KnownValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"0", 0.0},
      {"-0.0", -0.0},
      {"0e-999999999999999999999", 0.0},
      {"1.5", 1.5},
      {"-2.25E+2", -225.0},
      {"0.1", 0.1},
      {"123456789012345.6", 123456789012345.6},
      {"1e22", 1e22},
      {"1e23", 1e23},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740995", 9007199254740996.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623158e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", inf},
      {"-1e400", -inf},
      {"1e99999999999999999999", inf},
      {"2.2250738585072014e-308", 2.2250738585072014e-308},
      {"2.2250738585072011e-308", 2.225073858507201e-308},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      // Exactly half the smallest subnormal rounds to even (zero); a hair
      // more rounds up.
      {"2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125e-324",
       0.0},
      {"2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001e-324",
       4.9406564584124654e-324},
      {"1e-400", 0.0},
      {"1.00000000000000011102230246251565404236316680908203125", 1.0},
      {"1.00000000000000011102230246251565404236316680908203125000000000000000000001", 1.0000000000000002},
      {"1.00000000000000033306690738754696212708950042724609375", 1.0000000000000004},
  };
  for (const auto& c : cases) expect_same_bits(c.text, c.value);
}

// Texts outside the JSON number form are refused.
TEST(ReadFloat, RefusesOtherForms) {
  for (const char* text : {"", "-", "+1", "01", "-01", "1.", ".5", "1e", "1e+", "1.5x", " 1", "1 ", "inf", "NaN",
                           "0x10", "1,5", "--1", "1e1.5"})
    EXPECT_FALSE(read_float(text).has_value()) << text;
}

std::string random_digits(std::mt19937_64& rng, std::size_t count) {
  std::string digits(count, '0');
  for (auto& c : digits) c = static_cast<char>('0' + rng() % 10);
  if (digits[0] == '0') digits[0] = '1';
  return digits;
}

// Random decimals across the whole range (short, 17-digit and very long
// mantissas, exponents into overflow and underflow) agree with strtod.
TEST(ReadFloat, AgreesWithStrtodOnRandomTexts) {
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 40000; ++i) {
    const std::size_t lengths[] = {1, 3, 15, 16, 17, 19, 25, 40, 120, 800};
    const std::string digits = random_digits(rng, lengths[rng() % std::size(lengths)]);
    const int exponent = static_cast<int>(rng() % 700) - 360;
    std::string text = rng() % 2 ? "-" : "";
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += "e" + std::to_string(exponent);
    expect_same_bits(text, oracle(text));
    if (HasFailure()) return;
  }
}

// The exact midpoints between neighbouring doubles (the hardest ties), and
// the texts just below and above them, agree with strtod.
TEST(ReadFloat, AgreesWithStrtodAtHalfwayPoints) {
  std::mt19937_64 rng(77);
  for (int i = 0; i < 3000; ++i) {
    // Any bit pattern of a finite positive double, subnormals included.
    const double low = std::bit_cast<double>(rng() % 0x7FEFFFFFFFFFFFFFull);
    const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
    const long double mid = (static_cast<long double>(low) + high) / 2;
    for (const long double x : {mid, std::nextafter(mid, 0.0L), std::nextafter(mid, 1e400L)}) {
      // 800 digits hold the exact expansion of every midpoint.
      char text[1200];
      std::snprintf(text, sizeof text, "%.800Le", x);
      expect_same_bits(text, oracle(text));
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace core::json
