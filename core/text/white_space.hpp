#pragma once
// The Unicode White_Space property, from a table that the build generates
// from Debian's copy of the Unicode Character Database.

#include <span>
#include <string_view>

namespace core {

struct CodeRange {
  char32_t first;
  char32_t last;  // inclusive
};

// The White_Space ranges in ascending order (generated).
[[nodiscard]] std::span<const CodeRange> white_space_ranges();

[[nodiscard]] bool is_white_space(char32_t c);

// True when well-formed UTF-8 `text` is empty or only White_Space: nothing
// would be left once white space is trimmed from both ends.
[[nodiscard]] bool is_blank(std::string_view text);

}  // namespace core
