/*
 * Reads a decimal number as people type it. The sign is taken off first, the words for infinity
 * and not-a-number are tried next, and anything else is rewritten as a JSON number for
 * json::read_float. Text that fits none of these gives no value.
 */
#include "core/text/decimal.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "core/json/float_text.hpp"

namespace core::text {
namespace {

// Folds only `text`, so `lower_word` must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Rewrites digits, point and exponent into JSON number grammar, which the
// shared float reader takes: no leading zeros, digits on both sides of the point.
std::optional<std::string> as_json_number(std::string_view text) {
  std::size_t at = 0;
  std::string integer, fraction, exponent;
  while (at < text.size() && is_digit(text[at])) integer.push_back(text[at++]);
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && is_digit(text[at])) fraction.push_back(text[at++]);
  }
  // A lone "." has no digit on either side and is refused, while "5." and ".5" pass.
  if (integer.empty() && fraction.empty()) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    exponent.push_back('e');
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent.push_back(text[at++]);
    const auto digits_start = exponent.size();
    while (at < text.size() && is_digit(text[at])) exponent.push_back(text[at++]);
    // An exponent needs a digit: "1e" and "1e+" are refused.
    if (exponent.size() == digits_start) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  const auto first_nonzero = integer.find_first_not_of('0');
  // Drops leading zeros and fills in an empty integer part: "007.50" becomes "7.50", ".5" becomes
  // "0.5".
  integer = first_nonzero == std::string::npos ? "0" : integer.substr(first_nonzero);
  return integer + (fraction.empty() ? "" : "." + fraction) + exponent;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  bool negative = false;
  // Takes one sign only; in "+-1" the second is left over and as_json_number refuses it.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::optional<double> value;
  if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
    value = std::numeric_limits<double>::infinity();
  } else if (equals_ignoring_case(text, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (const auto json = as_json_number(text)) {
    value = json::read_float(*json);
  }
  if (!value) return std::nullopt;
  // Negating last keeps the sign of "-0" and serves "-inf" as well.
  return negative ? -*value : *value;
}

}  // namespace core::text
