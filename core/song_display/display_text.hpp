#pragma once
// Display texts made from song data for the players' screens: control
// characters dropped, cut to a number of characters, pieces joined with a
// middle dot. Lengths count Unicode scalar values.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace core::song_display {

// " · ": a space, U+00B7 middle dot, a space.
inline constexpr std::string_view part_separator = " \xc2\xb7 ";

// `text` without control characters (U+0000 to U+001F, U+007F to U+009F),
// of which the first `most_chars` characters are kept. Not trimmed.
[[nodiscard]] std::string without_controls(std::string_view text, std::size_t most_chars);

// `text` without control characters, at most 48 characters, then trimmed of
// white space at both ends.
[[nodiscard]] std::string clean_line(std::string_view text);

// The parts joined with the separator; empty parts are joined too.
[[nodiscard]] std::string join_parts(std::span<const std::string> parts);

}  // namespace core::song_display
