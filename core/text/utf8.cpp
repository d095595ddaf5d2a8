#include "core/text/utf8.hpp"

#include <algorithm>
#include <array>

#include "core/text/byte_marks.hpp"

namespace core::text {
namespace utf8 {

namespace {

// The length of the well-formed sequence that starts at `at`, or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF, nothing cut short.
std::size_t sequence_length(const unsigned char* s, std::size_t n, std::size_t at) {
  const unsigned char c = s[at];
  if (c < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (len > n - at) return 0;
  if (s[at + 1] < lo || s[at + 1] > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if (s[at + k] < 0x80 || s[at + k] > 0xBF) return 0;
  return len;
}

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

bool is_valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = sequence_length(bytes(text), text.size(), i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::size_t count_scalars(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

char32_t next(std::string_view text, std::size_t& at) {
  const unsigned char* s = bytes(text);
  const std::size_t len = sequence_length(s, text.size(), at);
  if (len == 0) {
    ++at;
    return replacement;
  }
  static constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = s[at] & lead_bits[len];
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[at + k] & 0x3F);
  at += len;
  return cp;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace utf8

namespace {

template <class Allowed>
bool all_scalars(std::string_view text, Allowed allowed) {
  for (std::size_t at = 0; at < text.size();)
    if (!allowed(utf8::next(text, at))) return false;
  return true;
}

}  // namespace

bool has_control_characters(std::string_view text) {
  return !all_scalars(text, [](char32_t c) { return !is_control(c); });
}

namespace {

bool printable_byte(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Whether the eight bytes at `at` are all printable ASCII.
bool printable_word(const char* at) {
  using namespace byte_marks;
  return in_range(load(at), 0x20, 0x7E) == highs;
}

// Whether `text` is printable ASCII throughout, eight bytes at a time.
bool printable_ascii(std::string_view text) {
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8)
    if (!printable_word(text.data() + at)) return false;
  return std::all_of(text.begin() + at, text.end(), [](char c) { return printable_byte(c); });
}

bool free_ascii(unsigned char c) { return printable_byte(c) || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool valid_text(std::string_view text, std::size_t least, std::size_t most) {
  // Names, ids and titles are mostly printable ASCII: valid UTF-8 without
  // control characters, a character a byte.
  if (printable_ascii(text)) return text.size() >= least && text.size() <= most;
  if (!utf8::is_valid(text)) return false;
  const auto count = utf8::count_scalars(text);
  if (count < least || count > most) return false;
  return !has_control_characters(text);
}

bool valid_free_text(std::string_view text) {
  // Lyrics and notes are mostly ASCII, read here in one pass (the printable
  // stretches between line ends eight bytes at a time), and a text that is
  // ASCII throughout is done with; the first byte beyond it sends the rest
  // of the text the long way.
  std::size_t ascii_end = 0;
  while (ascii_end < text.size()) {
    if (ascii_end + 8 <= text.size() && printable_word(text.data() + ascii_end)) {
      ascii_end += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[ascii_end]);
    if (c >= 0x80) break;
    if (!free_ascii(c)) return false;
    ++ascii_end;
  }
  if (ascii_end == text.size()) return true;
  text.remove_prefix(ascii_end);
  if (!utf8::is_valid(text)) return false;
  return all_scalars(text, [](char32_t c) { return !is_control(c) || c == '\t' || c == '\n' || c == '\r'; });
}

bool is_identity_text(std::string_view text, std::size_t least, std::size_t most) {
  // Every revision's key and actor pass here: a byte's answer is looked up
  // in a table; `is_identity_char` handed to `all_of` was a call per byte.
  static constexpr auto identity = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = is_identity_char(static_cast<char>(c));
    return table;
  }();
  return text.size() >= least && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return identity[static_cast<unsigned char>(c)]; });
}

}  // namespace core::text
