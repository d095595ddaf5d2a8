/*
 * Tests the breaks of one set list against the number of its songs and stops at the first that
 * fails.
 */
#include "core/records/set_break_check.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"

namespace core::records {
namespace {

// `song_count` itself is allowed: with 5 songs, position 5 stands after the last one and 6 is
// refused.
bool valid_break(const SetBreak& b, std::size_t song_count) {
  return b.before_index <= song_count && (b.kind == "pause" || b.kind == "set") &&
         text::valid_text(b.name, 1, max_break_name_chars) && b.duration_seconds <= max_break_seconds &&
         validate_source_fields(b.source_id, b.source_fields);
}

}  // namespace

// An empty list gives false, since `any_of` finds nothing.
bool validate_set_breaks(std::span<const SetBreak> breaks, std::size_t song_count) {
  return std::any_of(breaks.begin(), breaks.end(), [&](const SetBreak& b) { return !valid_break(b, song_count); });
}

}  // namespace core::records
