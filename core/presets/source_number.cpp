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
    if (number > (most - digit) / 10) return fail(messages::number_too_large);
    number = number * 10 + digit;
  }
  const auto value = static_cast<std::int64_t>(number);
  return start > 0 && text[start - 1] == '-' ? -value : value;
}

}  // namespace core::presets
