#pragma once
// Numbers as an import source writes them inside free text ("kanaal 5",
// "3 min", "-7 en 8").

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/result.hpp"

namespace core::presets {

// The number that the first run of ASCII digits writes, negative after a
// minus sign right before it; 0 for a text without digits. Every other
// character is passed over, so "12.5" reads as 12. A run above the largest
// signed 64-bit number answers "Getal te groot".
[[nodiscard]] Result<std::int64_t> parse_numbers(std::string_view text);

// A number written on its own: an optional "+", then one or more decimal
// digits and nothing else, at most `most`; none for any other text.
[[nodiscard]] std::optional<std::uint32_t> plain_number(std::string_view text, std::uint32_t most);

}  // namespace core::presets
