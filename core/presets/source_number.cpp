/*
 * Reads decimal numbers from imported text, either the first run of digits anywhere or a text that
 * is a number as a whole.
 */
#include "core/presets/source_number.hpp"

#include <limits>

#include "core/presets/messages.hpp"

namespace core::presets {

Result<std::int64_t> parse_numbers(std::string_view text) {
  const std::size_t start = text.find_first_of("0123456789");
  if (start == std::string_view::npos) return std::int64_t{0};
  std::uint64_t number = 0;
  constexpr std::uint64_t most = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before multiplying, so the sum never passes the limit: after 922337203685477580 a 7
    // still fits and an 8 fails, even behind a minus sign.
    if (number > (most - digit) / 10) return fail(messages::number_too_large);
    number = number * 10 + digit;
  }
  const auto value = static_cast<std::int64_t>(number);
  return start > 0 && text[start - 1] == '-' ? -value : value;
}

std::optional<std::uint32_t> plain_number(std::string_view text, std::uint32_t most) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps `n` within 32 bits, so the next multiplication cannot
    // overflow 64.
    if (n > most) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace core::presets
