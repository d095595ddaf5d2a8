/*
 * Passes hand-built definitions to validate_spec and compares the message with the expected one,
 * where an empty text means the definition is valid. Each test starts from a valid Spec and varies
 * the header, the sort key, or the codes and value of one rule. The last test stacks faults to pin
 * the order in which they are reported: the header first, then the rules from front to back.
 */
#include "core/smartlists/spec_check.hpp"

#include <set>

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"

namespace core::smartlists {
namespace {

using core::testing::e_acute;
using core::testing::repeat;

// The message tells which part was refused: the header, a rule's codes or text, a date value or a
// number value.
constexpr const char* header_message = "Ongeldige slimme-lijstinstellingen";
constexpr const char* rule_message = "Ongeldig filter in slimme lijst";
constexpr const char* date_message = "Gebruik voor een datumfilter JJJJ-MM-DD of een bevestigde tijdstempel";
constexpr const char* number_message = "Dit filter verwacht een geldig getal";

std::string spec_message(const Spec& spec) { return testing::message_of(validate_spec(spec)); }

// Keeps the default header, which is valid, so any message comes from this one rule.
Spec with_rule(std::uint8_t field, std::uint8_t op, std::string value) {
  Spec spec;
  spec.rules.push_back({field, op, std::move(value)});
  return spec;
}

// The header: version, logic, rule count, sort key and seed.
TEST(SpecCheck, Header) {
  // Leaves the rules empty, so only the header can fail.
  const auto header = [](std::uint8_t version, std::uint8_t logic, std::uint8_t sort, std::string seed) {
    return Spec{version, logic, {}, sort, false, std::move(seed)};
  };
  EXPECT_EQ(spec_message(Spec{}), "");
  EXPECT_EQ(spec_message(header(2, 1, 1, "")), header_message);
  EXPECT_EQ(spec_message(header(0, 1, 1, "")), header_message);
  EXPECT_EQ(spec_message(header(1, 2, 1, "")), "");
  EXPECT_EQ(spec_message(header(1, 0, 1, "")), header_message);
  EXPECT_EQ(spec_message(header(1, 3, 1, "")), header_message);
  // 80 accented letters take more than 80 bytes in UTF-8 and still pass, so the limit counts
  // characters.
  EXPECT_EQ(spec_message(header(1, 1, 1, repeat(e_acute, 80))), "");
  EXPECT_EQ(spec_message(header(1, 1, 1, repeat("s", 81))), header_message);
  EXPECT_EQ(spec_message(header(1, 1, 1, "a\nb")), header_message);

  Spec many = with_rule(1, 1, "a");
  // Sixteen copies is the most allowed; the push_back below makes the seventeenth.
  many.rules.resize(16, many.rules.front());
  EXPECT_EQ(spec_message(many), "");
  many.rules.push_back(many.rules.front());
  EXPECT_EQ(spec_message(many), header_message);
}

// Exactly the nineteen sort keys pass.
TEST(SpecCheck, SortKeys) {
  // From 1 to 24 the codes 4, 17, 18, 19 and 22 are absent: they can be used in a rule but not to
  // sort. Code 20 is the reverse, a sort key that no rule may use.
  const std::set<int> valid = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 23, 24};
  // Counts in int, because a std::uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int code = 0; code <= 255; ++code) {
    Spec spec;
    spec.sort_field = static_cast<std::uint8_t>(code);
    EXPECT_EQ(spec_message(spec), valid.contains(code) ? "" : header_message) << code;
  }
}

// Rule fields 1 to 24 except the random key, operators 1 to 8, values of up
// to 500 characters without control characters.
TEST(SpecCheck, RuleCodesAndValue) {
  for (int field = 0; field <= 255; ++field) {
    const bool valid = field >= 1 && field <= 24 && field != 20;
    // These three need a date text whatever the operator; with "x" they would answer the date
    // message and hide whether the field code is accepted.
    const bool date = field == 10 || field == 11 || field == 21;
    EXPECT_EQ(spec_message(with_rule(static_cast<std::uint8_t>(field), 1, date ? "2024-05-01" : "x")),
              valid ? "" : rule_message)
        << field;
  }
  // Tries one code beyond each end, 0 and 9. Field 1 is text, so the value "x" fits each valid
  // operator.
  for (int op = 0; op <= 9; ++op)
    EXPECT_EQ(spec_message(with_rule(1, static_cast<std::uint8_t>(op), "x")), op >= 1 && op <= 8 ? "" : rule_message)
        << op;
  EXPECT_EQ(spec_message(with_rule(1, 1, "")), "");
  EXPECT_EQ(spec_message(with_rule(1, 1, repeat(e_acute, 500))), "");
  EXPECT_EQ(spec_message(with_rule(1, 1, repeat("a", 501))), rule_message);
  EXPECT_EQ(spec_message(with_rule(1, 1, "a\tb")), rule_message);
}

// Date fields need a date text for every operator; numeric fields need a
// finite number for the comparing operators 3 to 6 only.
TEST(SpecCheck, RuleValueForms) {
  // A number must fill the whole text: spaces, a comma, a hex prefix or a double sign are refused,
  // and so is 1e400, which is too large for a double. Field 6 accepts "fast" with operators 1 and
  // 7, which work on text.
  const struct {
    std::uint8_t field, op;
    const char* value;
    const char* message;
  } cases[] = {
      {10, 1, "2024-05-01", ""},
      {11, 5, "2024-05-01T20:00:00+02:00", ""},
      {21, 8, "1714521600", ""},
      {10, 1, "mei 2024", date_message},
      {21, 5, "", date_message},
      {6, 5, "120", ""},
      {6, 3, "-1.5e2", ""},
      {6, 4, "+.5", ""},
      {24, 6, "4.", ""},
      {6, 5, "fast", number_message},
      {6, 5, "", number_message},
      {6, 5, " 120", number_message},
      {6, 5, "120 ", number_message},
      {6, 5, "inf", number_message},
      {6, 5, "NaN", number_message},
      {6, 5, "1e400", number_message},
      {6, 5, "0x10", number_message},
      {6, 5, "+-1", number_message},
      {12, 3, "1,5", number_message},
      {6, 1, "fast", ""},
      {6, 7, "fast", ""},
      {16, 3, "yes", ""},
      {1, 5, "fast", ""},
  };
  // The plus signs turn the codes into int; a std::uint8_t would be printed as a character.
  for (const auto& c : cases)
    EXPECT_EQ(spec_message(with_rule(c.field, c.op, c.value)), c.message) << +c.field << " " << +c.op << " " << c.value;
}

// Rules are checked in list order, after the header.
TEST(SpecCheck, FirstFailureWins) {
  // Each step puts a new fault ahead of the earlier ones, which stay in place, so the message
  // changes only if the first fault is the one reported.
  Spec spec = with_rule(6, 5, "fast");
  spec.rules.push_back({10, 1, "never"});
  EXPECT_EQ(spec_message(spec), number_message);
  // Field 0 is no valid code, and at the front this rule is reached before the bad number.
  spec.rules.insert(spec.rules.begin(), {0, 1, ""});
  EXPECT_EQ(spec_message(spec), rule_message);
  spec.version = 2;
  EXPECT_EQ(spec_message(spec), header_message);
}

}  // namespace
}  // namespace core::smartlists
