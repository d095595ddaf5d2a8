#pragma once
// Decimal floating-point numbers written by people: "120", "+1.5", ".5",
// "5.", "1e3", and the words inf, infinity and nan in any letter case.

#include <optional>
#include <string_view>

namespace core::text {

// The double that the whole text names (no surrounding spaces), or none.
// The result may be infinite or not a number; callers that need a finite
// number test for it.
[[nodiscard]] std::optional<double> parse_decimal(std::string_view text);

}  // namespace core::text
