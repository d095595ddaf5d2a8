#pragma once
// Whether a song's field value passes one smart-list rule. Text tests ignore
// letter case: both sides are lower-cased, and neither the song's text nor
// (except for list entries) the rule's value is trimmed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/smartlists/field_value.hpp"
#include "core/smartlists/spec.hpp"

namespace core::smartlists {

// A rule with what its tests read worked out once for the evaluation.
struct PreparedRule {
  std::uint8_t field = 0;
  std::uint8_t operator_ = 0;
  std::string text;                  // the value lower-cased
  std::optional<double> number;      // the value as written, read as a date (date fields) or a number
  std::vector<std::string> entries;  // the lower-cased, trimmed, non-empty pieces between semicolons
};

[[nodiscard]] PreparedRule prepare_rule(const Rule& rule);

// A missing value fails every operator, the negative ones too.
[[nodiscard]] bool rule_matches(const PreparedRule& rule, const ComparedValue& value);

}  // namespace core::smartlists
