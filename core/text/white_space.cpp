/*
 * Scans the generated ranges in turn for each character; a text is blank unless some decoded
 * character lies outside them.
 */
#include "core/text/white_space.hpp"

#include "core/text/utf8.hpp"

namespace core {

bool is_white_space(char32_t c) {
  for (const auto& range : white_space_ranges())
    if (c >= range.first && c <= range.last) return true;
  return false;
}

bool is_blank(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (!is_white_space(utf8::next(text, at))) return false;
  return true;
}

}  // namespace core
