#pragma once
// Decimal number text to the nearest double, in our own code.
//
// The browser core's C++ library has no floating-point std::from_chars and
// the C library's strtod follows the process locale, so the native program
// and the browser core both read floats here to agree on every bit.

#include <optional>
#include <string_view>

namespace core::json {

// The double nearest to a JSON number text (-?int(.frac)?([eE][+-]?digits)?),
// ties to even. Beyond the largest double it is ±infinity and below half the
// smallest subnormal it is ±0, as strtod answers. Empty when the text is not
// a JSON number.
[[nodiscard]] std::optional<double> read_float(std::string_view text);

}  // namespace core::json
