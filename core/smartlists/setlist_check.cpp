/*
 * Judges one set list in four steps of fixed order and returns at the first failure, so a list
 * with several faults reports only the earliest. The small predicates answer yes or no and
 * spec_of_setlist turns a no into a message; check_definition alone brings its own. Nothing in the
 * set list is changed.
 */
#include "core/smartlists/setlist_check.hpp"

#include <algorithm>

#include "core/records/set_break_check.hpp"
#include "core/smartlists/messages.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/smartlists/spec_check.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace core::smartlists {
namespace {

Result<void> check_definition(const records::SourceFields& fields) {
  const auto text = fields.find(spec_field);
  // A missing definition passes: a fixed set list has none, and a list that holds only an import
  // error has nothing to parse.
  if (text == fields.end()) return ok();
  const auto spec = spec_from_text(text->second);
  if (!spec) return fail(messages::smart_filters_invalid);
  return validate_spec(*spec);
}

bool has_hand_made_order(const records::Setlist& s) {
  return !s.breaks.empty() || !s.timing.linked.empty() || !s.timing.completed.empty();
}

// Takes a copy because sorting reorders it; afterwards equal positions are neighbours, as 3, 1, 3
// becomes 1, 3, 3.
bool no_repeats(std::vector<std::uint64_t> positions) {
  std::sort(positions.begin(), positions.end());
  return std::adjacent_find(positions.begin(), positions.end()) == positions.end();
}

// Positions count from 0, so with 5 songs and `least` 1 the accepted ones are 1 to 4. With no
// songs only an empty list passes.
bool valid_positions(const std::vector<std::uint64_t>& positions, std::uint64_t least, std::size_t song_count) {
  return positions.size() <= max_setlist_positions &&
         std::all_of(positions.begin(), positions.end(),
                     [&](std::uint64_t p) { return p >= least && p < song_count; }) &&
         no_repeats(positions);
}

bool valid_timing(const records::Timing& t, std::size_t song_count) {
  // The first song has no song before it to be linked to.
  return t.between_songs <= max_setlist_seconds && t.between_linked <= max_setlist_seconds &&
         t.default_song <= max_setlist_seconds && valid_positions(t.linked, 1, song_count) &&
         valid_positions(t.completed, 0, song_count);
}

bool valid_contents(const records::Setlist& s) {
  return text::is_uuid_text(s.id) && text::valid_text(s.name, 1, max_setlist_name_chars) &&
         s.songs.size() <= max_setlist_songs && std::all_of(s.songs.begin(), s.songs.end(), text::is_uuid_text) &&
         records::validate_source_fields(s.source_id, s.source_fields) && s.breaks.size() <= max_setlist_breaks &&
         !records::validate_set_breaks(s.breaks, s.songs.size());
}

}  // namespace

Result<void> spec_of_setlist(const records::Setlist& s) {
  CORE_CHECK(check_definition(s.source_fields));
  // An import error alone also makes a smart list here, so such a list may not carry breaks or
  // positions either.
  if (is_smart_list(s.source_fields) && has_hand_made_order(s)) return fail(messages::smart_list_has_filters);
  if (!valid_timing(s.timing, s.songs.size())) return fail(messages::set_positions_invalid);
  if (!valid_contents(s)) return fail(messages::setlist_data_invalid);
  return ok();
}

}  // namespace core::smartlists
