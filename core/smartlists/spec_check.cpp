/*
 * Checks the codes and texts of a definition that has already been read into a Spec. The header
 * comes first and limits the number of rules before the loop goes through them. Each rule then has
 * its codes and length, its date and its number checked, in that order.
 */
#include "core/smartlists/spec_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/smartlists/date_text.hpp"
#include "core/smartlists/field_codes.hpp"
#include "core/smartlists/messages.hpp"
#include "core/text/decimal.hpp"
#include "core/text/utf8.hpp"

namespace core::smartlists {
namespace {

constexpr std::uint8_t last_operator = 8;

// A code left out here, such as 4, cannot be sorted by.
constexpr std::array<std::uint8_t, 19> sort_fields = {1,  2,  3,  5,  6,  7,  8,  9,  10, 11,
                                                      12, 13, 14, 15, 16, 20, 21, 23, 24};
// Fields whose rule value must be a number, though only under operators 3 to 6.
constexpr std::array<std::uint8_t, 9> numeric_fields = {6, 7, 8, 9, 12, 13, 14, 15, 24};

template <std::size_t N>
bool one_of(const std::array<std::uint8_t, N>& codes, std::uint8_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Equal, not equal, greater and less: the operators that compare numbers.
bool compares_numbers(std::uint8_t op) { return op >= 3 && op <= 6; }

// The whole text is one finite decimal number, an optional sign included.
bool finite_number(std::string_view text) {
  const auto d = text::parse_decimal(text);
  return d && std::isfinite(*d);
}

bool valid_header(const Spec& spec) {
  return spec.version == 1 && (spec.logic == 1 || spec.logic == 2) && spec.rules.size() <= max_spec_rules &&
         one_of(sort_fields, spec.sort_field) && text::valid_text(spec.seed, 0, max_spec_seed_chars);
}

Result<void> validate_rule(const Rule& rule) {
  // The random order has a field code of its own, but a rule cannot filter on it.
  if (rule.field < 1 || rule.field > field::last || rule.field == field::random_order || rule.operator_ < 1 ||
      rule.operator_ > last_operator || !text::valid_text(rule.value, 0, max_rule_value_chars))
    return fail(messages::filter_invalid);
  // The operator plays no part here: a rule on a date field needs a value that parses, whatever
  // the comparison.
  if (field::is_date(rule.field) && !parse_date(rule.value)) return fail(messages::date_filter_form);
  // With field 6, the value "fast" fails under operator 5 but gets past this test under operator
  // 1.
  if (one_of(numeric_fields, rule.field) && compares_numbers(rule.operator_) && !finite_number(rule.value))
    return fail(messages::filter_needs_number);
  return ok();
}

}  // namespace

Result<void> validate_spec(const Spec& spec) {
  if (!valid_header(spec)) return fail(messages::smart_settings_invalid);
  for (const auto& rule : spec.rules) CORE_CHECK(validate_rule(rule));
  return ok();
}

}  // namespace core::smartlists
