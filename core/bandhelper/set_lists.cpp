/*
 * Builds library set lists from the exported set list rows. Two name tables and a song index are
 * prepared once, and then each taken row is walked piece by piece: song references, "/" for a
 * link, "-" for a set break and "~" for a pause. The walk appends to the set list in place, so the
 * number of songs so far gives the position of breaks and links. Completion marks are matched
 * after the walk, when the number of songs is known, and the finished list is checked last.
 */
#include "core/bandhelper/set_lists.hpp"

#include <algorithm>
#include <optional>

#include "core/bandhelper/durations.hpp"
#include "core/bandhelper/messages.hpp"
#include "core/smartlists/setlist_check.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

// The order must match the names in `set_list_fields`, since a slot is found by its position
// there.
enum SetListField : std::size_t {
  name_field = own_fields,
  song_duration_field,
  between_songs_field,
  between_linked_field,
  songs_field,
  completed_field,
  during_breaks_field,
  during_pauses_field
};

const FieldNames& set_list_fields() {
  static const FieldNames names{"name",  "songDuration",   "timeBetweenSongs", "timeBetweenLinkedSongs",
                                "songs", "completedSongs", "timeDuringBreaks", "timeDuringPauses"};
  return names;
}

struct NameTables {
  Rows set_names;
  Rows pause_names;
};

// The walk's state while the pieces of one row are read; the row is the set
// list's source fields, and `fields` its fields.
struct Walk {
  const Context& context;
  const NameTables& names;
  const ViewIndex& songs;
  records::Setlist& setlist;
  std::optional<RowFields> fields;
  // Set by "/" and cleared by the next song; still set at the end of the row, it is a failure.
  bool link_pending = false;
};

Result<void> add_break(Walk& walk, std::string_view piece) {
  // The caller skips empty pieces, so `front` has a character to read. "-12" looks up "12" in the
  // set names, and "~12" in the pause names; a bare "-" or "~" is a break without a name row.
  const bool set_break = piece.front() == '-';
  const Rows& table = set_break ? walk.names.set_names : walk.names.pause_names;
  const Row* name_row = nullptr;
  records::SetBreak entry;
  if (piece.size() > 1) {
    const auto found = table.find(piece.substr(1));
    if (found == table.end()) return fail(messages::break_name_missing);
    name_row = &found->second;
    entry.source_id = found->first;
    entry.source_fields = found->second;
  }
  const Context& c = walk.context;
  // The row's own field, with the context's default behind it, gives the length first. A name row
  // with a length other than 0 then replaces it.
  CORE_TRY(entry.duration_seconds,
           read_duration((*walk.fields)[set_break ? during_breaks_field : during_pauses_field],
                         set_break ? c.default_break_seconds : c.default_pause_seconds));
  if (name_row != nullptr) {
    CORE_TRY(const std::uint16_t named, read_break_duration(*name_row, set_break, 0));
    if (named != 0) entry.duration_seconds = named;
  }
  const std::string_view name = name_row != nullptr ? row_field(*name_row, "name") : std::string_view();
  entry.name = std::string(!name.empty() ? name
                           : set_break   ? messages::default_set_break_name
                                         : messages::default_pause_name);
  entry.exclude_duration = name_row != nullptr && row_field(*name_row, "excludeDuration") == "1";
  entry.kind = set_break ? "set" : "pause";
  // The break stands before the song with this index: 0 ahead of the first song, 3 after three
  // songs.
  entry.before_index = walk.setlist.songs.size();
  walk.setlist.breaks.push_back(std::move(entry));
  return ok();
}

Result<void> walk_piece(Walk& walk, std::string_view piece) {
  if (piece == "/") {
    // A link needs a song on its left, and two in a row are refused.
    if (walk.link_pending || walk.setlist.songs.empty()) return fail(messages::stray_link_token);
    walk.link_pending = true;
    return ok();
  }
  if (piece.front() == '-' || piece.front() == '~') {
    if (walk.link_pending) return fail(messages::link_crosses_break);
    return add_break(walk, piece);
  }
  const std::string_view* song = walk.songs.find(piece);
  if (song == nullptr) return fail(messages::unmapped_song);
  // Taken before the song is added, so it is the index of the song after the link: "a,/,b" records
  // 1.
  if (walk.link_pending) walk.setlist.timing.linked.push_back(walk.setlist.songs.size());
  walk.setlist.songs.emplace_back(*song);
  walk.link_pending = false;
  return ok();
}

void mark_completed(records::Setlist& setlist, std::string_view marks, std::vector<std::string>& warnings) {
  if (marks.empty()) return;
  const auto pieces = split(marks, ',');
  // There must be one mark for each song; links and breaks take none. With three songs "1,,0" fits
  // and marks index 0, while "1,0" adds the warning and marks nothing.
  bool fits = pieces.size() == setlist.songs.size();
  for (const std::string_view piece : pieces) fits = fits && (piece.empty() || piece == "0" || piece == "1");
  if (!fits) {
    warnings.emplace_back(messages::completion_kept);
    return;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i] == "1") setlist.timing.completed.push_back(i);
}

// Room for the songs a walk can hold (one a piece), as set lists hold a
// few dozen and are read by the hundred; no more than a long set list's,
// as pieces may be empty or breaks.
std::size_t usual_songs(std::string_view walk) {
  constexpr std::size_t long_set_list = 64;
  const auto pieces = static_cast<std::size_t>(std::count(walk.begin(), walk.end(), ',')) + 1;
  return walk.empty() ? 0 : std::min(pieces, long_set_list);
}

// Makes `s` (a default-made set list, in its place in the list) the set
// list of the row.
Result<void> convert_row(records::Setlist& s, const std::string& key, Row&& taken, const Context& context,
                         const NameTables& names, const ViewIndex& songs, std::vector<std::string>& warnings) {
  Walk walk{context, names, songs, s, std::nullopt, false};
  s.source_fields = std::move(taken);
  // The fields are read from the row in its new place, after the move. `source_fields` has to stay
  // as it is while the walk still reads them.
  const RowFields& row = walk.fields.emplace(s.source_fields, set_list_fields());
  const auto existing = context.existing_set_ids.find(key);
  // An id already known for this key is kept, so the set list goes on under the id it had.
  s.id = existing != context.existing_set_ids.end() ? existing->second : text::derived_id("set", key);
  s.name = std::string(row[name_field]);
  s.source_id = key;
  CORE_TRY(s.timing.default_song, read_duration(row[song_duration_field], context.default_song_seconds));
  CORE_TRY(s.timing.between_songs, read_gap(row[between_songs_field], context.between_songs_seconds));
  CORE_TRY(s.timing.between_linked, read_gap(row[between_linked_field], context.between_linked_seconds));
  s.songs.reserve(usual_songs(row[songs_field]));
  for (const std::string_view piece : Pieces(row[songs_field], ','))
    if (!piece.empty()) CORE_CHECK(walk_piece(walk, piece));
  // A "/" at the end of the walk would link to nothing.
  if (walk.link_pending) return fail(messages::link_without_next_song);
  mark_completed(s, row[completed_field], warnings);
  return smartlists::spec_of_setlist(s);
}

}  // namespace

Result<std::vector<records::Setlist>> convert_set_lists(json::Value& exported, const Context& context,
                                                        const SongSourceMap& songs,
                                                        std::vector<std::string>& warnings) {
  NameTables names;
  CORE_TRY(names.set_names, read_table(exported, "set_list_set_name"));
  CORE_TRY(names.pause_names, read_table(exported, "set_list_pause_name"));
  CORE_TRY(RowList rows, take_table(exported, "set_list"));
  const ViewIndex song_index(songs);
  std::vector<records::Setlist> setlists;
  setlists.reserve(rows.size());
  for (auto& [key, row] : rows) {
    if (!row_taken(row, context)) continue;
    // The set list is made in its place in the vector and filled there. A failure returns at once,
    // so a half-filled one does not reach the caller.
    CORE_CHECK(convert_row(setlists.emplace_back(), key, std::move(row), context, names, song_index, warnings));
  }
  return setlists;
}

}  // namespace core::bandhelper
