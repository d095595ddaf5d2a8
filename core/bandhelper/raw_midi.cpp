/*
 * Reads hexadecimal MIDI text into bytes in two passes. The first replaces comments by spaces, and
 * the second cuts the result at white space and turns each token into one byte. The UTF-8 check
 * comes before both, since the second pass walks by code points.
 */
#include "core/bandhelper/raw_midi.hpp"

#include <string>

#include "core/bandhelper/messages.hpp"
#include "core/text/hex.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace core::bandhelper {
namespace {

// The text with every comment replaced by one space.
Result<std::string> without_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 2, "//") == 0) {
      // The line end itself is kept and copied on the next turn.
      const std::size_t end = text.find_first_of("\n\r", at + 2);
      at = end == std::string_view::npos ? text.size() : end;
      out += ' ';
    } else if (text.compare(at, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", at + 2);
      if (end == std::string_view::npos) return fail(messages::midi_comment_unfinished);
      at = end + 2;
      out += ' ';
    } else {
      out += text[at++];
    }
  }
  return out;
}

Result<std::uint8_t> token_byte(std::string_view token) {
  // The length is tested before the characters are read. "3C" gives 3 * 16 + 12 = 60.
  const int high = token.size() == 2 ? text::hex_digit(token[0]) : -1;
  const int low = token.size() == 2 ? text::hex_digit(token[1]) : -1;
  if (high < 0 || low < 0) return fail(messages::raw_midi_token_invalid);
  return static_cast<std::uint8_t>(high * 16 + low);
}

}  // namespace

Result<std::vector<std::uint8_t>> raw_midi_bytes(std::string_view text) {
  if (text.size() > max_raw_midi_text_bytes) return fail(messages::raw_midi_too_long);
  // A byte that is no UTF-8 cannot be part of a hexadecimal token either.
  if (!text::utf8::is_valid(text)) return fail(messages::raw_midi_token_invalid);
  CORE_TRY(const std::string plain, without_comments(text));
  std::vector<std::uint8_t> bytes;
  std::size_t token_start = 0;
  std::size_t at = 0;
  // Runs up to and including the end, which counts as white space, so the last token is closed
  // like the others.
  while (at <= plain.size()) {
    std::size_t next = at;
    const bool space = at == plain.size() || text::unicode::is_white_space(text::utf8::next(plain, next));
    if (space) {
      // Equal positions mean white space directly after white space, or at the start, and give no
      // token.
      if (at > token_start) {
        CORE_TRY(const std::uint8_t byte, token_byte(std::string_view(plain).substr(token_start, at - token_start)));
        bytes.push_back(byte);
      }
      if (at == plain.size()) break;
      token_start = next;
    }
    at = next;
  }
  return bytes;
}

}  // namespace core::bandhelper
