/*
 * Builds the song display record in two stages. song_display_value turns ids into data: the
 * current song, its list, its place there and the next song. song_display_at then lays out what it
 * is handed as JSON and looks nothing up in the library, so the place and the next song given to
 * it must already belong together.
 */
#include "core/song_display/song_display_record.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/show/song_list.hpp"
#include "core/song_display/bass_setup.hpp"
#include "core/song_display/guitar_part_text.hpp"
#include "core/song_display/guitar_players.hpp"
#include "core/song_display/title_colors.hpp"

namespace core::song_display {
namespace {

// The position's index when the list holds the current song there (a song
// may stand twice), else the song's first place.
std::optional<std::size_t> place_in_list(const std::vector<std::string>& list, const std::string& current,
                                         const std::optional<std::uint64_t>& index) {
  // The id is compared as well as the range, so an index that no longer fits the list falls
  // through to the search. With the list a, b, a and current song a, index 2 gives 2, while index
  // 1 finds b and the search gives 0.
  if (index && *index < list.size() && list[*index] == current) return static_cast<std::size_t>(*index);
  const auto it = std::find(list.begin(), list.end(), current);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

json::Value display_block(const records::Song& song, const records::Song* next) {
  return {{"bass_setup", tuning_label(song)},
          {"color", title_color(song.source_fields)},
          {"guitar_color", guitar_title_color(song.source_fields)},
          {"guitar_players", guitar_players(song.source_fields)},
          {"guitar_setup", guitar_part_text(song.source_fields)},
          {"next_color", next != nullptr ? title_color(next->source_fields) : std::string()},
          {"next_guitar_color", next != nullptr ? guitar_title_color(next->source_fields) : std::string()},
          {"next_title", next != nullptr ? next->title : std::string()}};
}

// Places count from 0 and the record's index from 1: place 0 gives 1, the same as no place at all.
json::Value recorder_block(const records::Song& song, const std::string& session, std::uint64_t event,
                           std::optional<std::size_t> place) {
  return {{"duration", song.duration_seconds.value_or(0)}, {"event", event},     {"index", place ? *place + 1 : 1},
          {"protocol", std::string(recorder_protocol)},    {"session", session}, {"title", song.title}};
}

}  // namespace

std::optional<json::Value> song_display_value(const library::Data& document, show::SongIndex& songs,
                                              const show::StampedPosition& stamped, std::uint64_t now,
                                              const show::CurrentList& current) {
  const show::ShowPosition& position = stamped.position;
  if (!position.current) return std::nullopt;
  const auto song = songs.find(document, *position.current);
  if (!song) return std::nullopt;
  const auto list = show::named_song_list(document, position.set, now, current);
  if (!list) return std::nullopt;
  // A song outside its list does not end the call: it gets a record without a next song.
  const auto place = place_in_list(*list, *position.current, position.index);
  const std::string* next_id = next_in_list(*list, place);
  // A next id that `songs` cannot find only empties the next members. `next` is a named local
  // because its address is passed on below.
  const auto next = next_id ? songs.find(document, *next_id) : std::nullopt;
  return song_display_at(*song, next ? &*next : nullptr, place, stamped.session, stamped.sequence);
}

const std::string* next_in_list(const std::vector<std::string>& list, std::optional<std::size_t> place) {
  // `place` must be an index into `list`, which also means that the list is not empty and the
  // remainder is defined. In a list of three, place 2 gives (2 + 1) % 3 = 0, the first song; in a
  // list of one, the song follows itself. The pointer lives as long as the list's element.
  return place ? &list[(*place + 1) % list.size()] : nullptr;
}

json::Value song_display_at(const records::Song& song, const records::Song* next, std::optional<std::size_t> place,
                            const std::string& session, std::uint64_t event) {
  return json::Value{{"display", display_block(song, next)},
                     {"recorder", recorder_block(song, session, event, place)},
                     {"title", song.title}};
}

}  // namespace core::song_display
