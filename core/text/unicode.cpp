/*
 * Lowercases and trims UTF-8 text by table lookups on decoded scalars. to_lower handles ASCII
 * bytes directly, sends a capital sigma to a rule that looks at its surroundings, and maps other
 * characters through the special and simple tables. Trimming and the blank test share the
 * white-space table. The lookups are binary searches, so they need tables in ascending order.
 */
#include "core/text/unicode.hpp"

#include <algorithm>

#include "core/text/unicode_tables.hpp"
#include "core/text/utf8.hpp"

namespace core::text::unicode {
namespace {

namespace t = core::text::unicode_tables;

// Finds the first range that starts after `c`; only the range before it can contain `c`. When
// there is none before it, `c` lies below the whole table.
bool in_ranges(const t::CodeRange* ranges, std::size_t count, char32_t c) {
  const auto* end = ranges + count;
  const auto* it = std::upper_bound(ranges, end, c, [](char32_t v, const t::CodeRange& r) { return v < r.first; });
  return it != ranges && c <= (it - 1)->last;
}

bool is_cased(char32_t c) { return in_ranges(t::cased, t::cased_count, c); }
bool is_case_ignorable(char32_t c) { return in_ranges(t::case_ignorable, t::case_ignorable_count, c); }

// Skips case-ignorable characters from `at` in the given direction and says
// whether a cased character follows.
bool cased_beyond_ignorables(std::string_view text, std::size_t at, bool backwards) {
  std::u32string scalars;  // decoded lazily would save little; words are short
  // utf8::next only moves forward, so the text before `at` is decoded from its start and then
  // reversed to begin with the nearest character.
  if (backwards) {
    std::size_t i = 0;
    while (i < at) scalars.push_back(utf8::next(text, i));
    std::reverse(scalars.begin(), scalars.end());
  } else {
    while (at < text.size()) scalars.push_back(utf8::next(text, at));
  }
  for (char32_t c : scalars)
    if (!is_case_ignorable(c)) return is_cased(c);
  return false;
}

constexpr char32_t capital_sigma = 0x3A3;

// `start` and `end` are the byte offsets around the sigma. It takes the final form U+03C2 only
// with a cased letter before it and none after: the last letter of "ΟΔΟΣ" does, a sigma standing
// alone becomes U+03C3.
char32_t lower_sigma(std::string_view text, std::size_t start, std::size_t end) {
  const bool final = cased_beyond_ignorables(text, start, true) && !cased_beyond_ignorables(text, end, false);
  return final ? 0x3C2 : 0x3C3;
}

// The special table goes first because one character may become several there. A character in
// neither table is kept as it is.
void append_lower(std::string& out, char32_t c) {
  const auto* special_end = t::special_lower + t::special_lower_count;
  const auto* special = std::lower_bound(t::special_lower, special_end, c,
                                         [](const t::SpecialLower& s, char32_t v) { return s.from < v; });
  if (special != special_end && special->from == c) {
    for (unsigned i = 0; i < special->length; ++i) utf8::append(out, special->to[i]);
    return;
  }
  const auto* simple_end = t::simple_lower + t::simple_lower_count;
  const auto* simple =
      std::lower_bound(t::simple_lower, simple_end, c, [](const t::LowerPair& p, char32_t v) { return p.from < v; });
  utf8::append(out, simple != simple_end && simple->from == c ? simple->to : c);
}

}  // namespace

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
      ++at;
      continue;
    }
    // utf8::next advances `at`, and the sigma rule needs both ends of the character.
    const std::size_t start = at;
    const char32_t scalar = utf8::next(text, at);
    if (scalar == capital_sigma) utf8::append(out, lower_sigma(text, start, at));
    else append_lower(out, scalar);
  }
  return out;
}

bool is_white_space(char32_t c) { return in_ranges(t::white_space, t::white_space_count, c); }

// Text that is not valid UTF-8 never counts as blank.
bool is_blank(std::string_view text) { return utf8::is_valid(text) && trim_white_space(text).empty(); }

// The result points into `text`, so it lives no longer than the bytes behind it.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Decodes with a copy of the offset, so `begin` moves only past characters found to be white
    // space.
    std::size_t next = begin;
    if (!is_white_space(utf8::next(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes to where the last character starts: U+3000 is E3 80 80,
    // so `start` ends three bytes before `end`.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // A broken sequence may end before `end`: the bytes after it are no part of it.
    std::size_t probe = start;
    if (!is_white_space(utf8::next(text, probe)) || probe != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace core::text::unicode
