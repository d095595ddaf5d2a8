#pragma once
// Unicode case and white space, from tables generated out of the Unicode
// Character Database, so that sort keys are the same on every device.

#include <string>
#include <string_view>

namespace core::text::unicode {

// The full lower-case form of well-formed UTF-8 text: the unconditional
// mappings (U+0130 becomes "i" and a combining dot), and capital sigma as
// final sigma at the end of a word.
[[nodiscard]] std::string to_lower(std::string_view text);

// The White_Space property: U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
[[nodiscard]] bool is_white_space(char32_t c);

// True when well-formed UTF-8 `text` is empty or white space only: nothing
// is left of it after trimming.
[[nodiscard]] bool is_blank(std::string_view text);

// The text without leading and trailing white space; a byte that is not
// well-formed UTF-8 is no white space and stays.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}  // namespace core::text::unicode
