/*
 * Tests a song's field value against one smart-list rule. A rule is prepared once and then matched
 * against many values without parsing again. The kind of the song's value decides how equality and
 * order work: texts compare by their bytes, numbers as doubles. Substring and list tests use the
 * text form for numbers too.
 */
#include "core/smartlists/rule_match.hpp"

#include <algorithm>
#include <compare>

#include "core/smartlists/date_text.hpp"
#include "core/smartlists/field_codes.hpp"
#include "core/text/decimal.hpp"
#include "core/text/unicode.hpp"

namespace core::smartlists {
namespace {

namespace op {
// Numbered on from 1 to 8, so 0, the default of a prepared rule, matches nothing.
enum : std::uint8_t { contains = 1, lacks, equal, differs, greater, less, one_of, none_of };
}  // namespace op

std::optional<double> value_number(const Rule& rule) {
  if (field::is_date(rule.field)) {
    const auto seconds = parse_date(rule.value);
    return seconds ? std::optional<double>(static_cast<double>(*seconds)) : std::nullopt;
  }
  return text::parse_decimal(rule.value);
}

std::vector<std::string> list_entries(std::string_view list) {
  std::vector<std::string> entries;
  std::size_t from = 0;
  while (from <= list.size()) {
    const auto semicolon = std::min(list.find(';', from), list.size());
    const auto piece = text::unicode::trim_white_space(list.substr(from, semicolon - from));
    if (!piece.empty()) entries.emplace_back(piece);
    from = semicolon + 1;
  }
  return entries;
}

// The song's value against the rule's; unordered when the rule's value does
// not read as the number that the field needs.
std::partial_ordering order(const PreparedRule& rule, const ComparedValue& value) {
  // Text order is not numeric order: in a text field "10" comes before "9".
  if (value.kind == FieldValue::Kind::text) return value.text.compare(rule.text) <=> 0;
  if (!rule.number) return std::partial_ordering::unordered;
  return value.number <=> *rule.number;
}

bool listed(const PreparedRule& rule, std::string_view text) {
  return std::find(rule.entries.begin(), rule.entries.end(), text) != rule.entries.end();
}

}  // namespace

PreparedRule prepare_rule(const Rule& rule) {
  PreparedRule prepared{rule.field, rule.operator_, text::unicode::to_lower(rule.value), value_number(rule), {}};
  // Cut from the lower-cased text, since values are compared in that form: "Rock; ;Pop" gives
  // "rock" and "pop".
  if (rule.operator_ == op::one_of || rule.operator_ == op::none_of) prepared.entries = list_entries(prepared.text);
  return prepared;
}

bool rule_matches(const PreparedRule& rule, const ComparedValue& value) {
  if (value.kind == FieldValue::Kind::missing) return false;
  const std::string_view text = value.text;
  switch (rule.operator_) {
    // An empty rule text is found in every value, so `contains` then passes each value that is not
    // missing and `lacks` passes none.
    case op::contains: return text.find(rule.text) != std::string_view::npos;
    case op::lacks: return text.find(rule.text) == std::string_view::npos;
    case op::equal: return order(rule, value) == 0;
    case op::differs: {
      const auto o = order(rule, value);
      // Unordered is also unequal to 0; without the second test a rule whose value is no number
      // would match every numeric value.
      return o != 0 && o != std::partial_ordering::unordered;
    }
    case op::greater: return order(rule, value) > 0;
    case op::less: return order(rule, value) < 0;
    // Numbers are looked up by their text form, so 120 matches the entry "120" but not "120.0".
    case op::one_of: return listed(rule, text);
    case op::none_of: return !listed(rule, text);
    default: return false;
  }
}

}  // namespace core::smartlists
