/*
 * Tests the two id shapes character by character, without converting or changing the text. The
 * length is checked first, so a wrong size ends either test at once.
 */
#include "mirl/web/shapes.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"

namespace mirl::web {

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !core::text::is_hex_digit(text[i])) return false;
  }
  return true;
}

bool is_requester_key(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace mirl::web
