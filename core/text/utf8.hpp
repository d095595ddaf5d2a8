#pragma once
// UTF-8 checks and the text rules that every record shares.

#include <cstddef>
#include <string>
#include <string_view>

namespace core::text {

namespace utf8 {

// True for well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence.
[[nodiscard]] bool is_valid(std::string_view text);

// The number of Unicode scalar values in well-formed UTF-8 text (the bytes
// that do not continue a sequence).
[[nodiscard]] std::size_t count_scalars(std::string_view text);

// What `next` reads a byte as that starts no well-formed sequence.
inline constexpr char32_t replacement = 0xFFFD;

// Decodes the scalar value that starts at `at` (before the end of `text`)
// and moves `at` past it. A byte that starts no well-formed sequence (a
// stray continuation, a lead cut short or followed by the wrong bytes) is
// read alone as `replacement`, so outside bytes never move `at` past the
// end nor read as another character.
[[nodiscard]] char32_t next(std::string_view text, std::size_t& at);

// Appends the UTF-8 bytes of a scalar value.
void append(std::string& out, char32_t c);

}  // namespace utf8

// U+0000 to U+001F and U+007F to U+009F.
[[nodiscard]] constexpr bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// True when some character of well-formed UTF-8 `text` is a control
// character (tab and line breaks included).
[[nodiscard]] bool has_control_characters(std::string_view text);

// True when `text` is well-formed UTF-8 of `least` to `most` scalar values,
// none of them a control character (tab and line breaks included).
[[nodiscard]] bool valid_text(std::string_view text, std::size_t least, std::size_t most);

// True when no character of `text` is a control character other than tab,
// line feed and carriage return: the rule of long free texts (lyrics, notes).
[[nodiscard]] bool valid_free_text(std::string_view text);

// 0 to 9, a to f and A to F.
[[nodiscard]] constexpr bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The ASCII digits and letters, '-', ':' and '_'.
[[nodiscard]] constexpr bool is_identity_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == ':' || c == '_';
}

// True when `text` is `least` to `most` bytes of identity characters.
[[nodiscard]] bool is_identity_text(std::string_view text, std::size_t least = 1, std::size_t most = 100);

}  // namespace core::text
