/*
 * Cleans text one UTF-8 character at a time and joins pieces into display lines.
 */
#include "core/song_display/display_text.hpp"

#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace core::song_display {

namespace {
constexpr std::size_t line_chars = 48;
}  // namespace

std::string without_controls(std::string_view text, std::size_t most_chars) {
  std::string out;
  out.reserve(text.size());
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size() && kept < most_chars;) {
    const std::size_t start = at;
    // next moves `at` past the character, so skipping still advances. Dropped characters do not
    // count: "A", tab, "B" with a limit of 2 gives "AB".
    if (text::is_control(text::utf8::next(text, at))) continue;
    out.append(text.substr(start, at - start));
    ++kept;
  }
  return out;
}

std::string clean_line(std::string_view text) {
  const std::string cut = without_controls(text, line_chars);
  // Trimming after the cut also removes a space left at its end, but leading spaces use up the 48,
  // so that many before a word give an empty line.
  return std::string(text::unicode::trim_white_space(cut));
}

std::string join_parts(std::span<const std::string> parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += part_separator;
    out += parts[i];
  }
  return out;
}

}  // namespace core::song_display
