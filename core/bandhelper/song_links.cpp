#include "core/bandhelper/song_links.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/bandhelper/messages.hpp"
#include "core/bandhelper/midi_gear.hpp"
#include "core/records/song_check.hpp"

namespace core::bandhelper {
namespace {

const std::string* preset_list(const records::Song& song) {
  auto it = song.source_fields.find("midi_presets");
  if (it == song.source_fields.end()) it = song.source_fields.find("midiPresets");
  return it == song.source_fields.end() ? nullptr : &it->second;
}

using Source = std::pair<std::string_view, std::size_t>;  // a song's source id and its place

// The songs' source ids in byte order, each song after the ones before it
// with the same id.
std::vector<Source> sorted_sources(const std::vector<records::Song>& songs) {
  std::vector<Source> sources;
  sources.reserve(songs.size());
  for (std::size_t i = 0; i < songs.size(); ++i)
    if (songs[i].source_id) sources.emplace_back(*songs[i].source_id, i);
  std::sort(sources.begin(), sources.end());
  return sources;
}

// The place of the first song whose source id an earlier song has; the
// number of songs when there is none.
std::size_t first_repeat(const std::vector<Source>& sorted, std::size_t songs) {
  std::size_t first = songs;
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].first == sorted[i - 1].first) first = std::min(first, sorted[i].second);
  return first;
}

SongSourceMap source_map(const std::vector<Source>& sorted, const std::vector<records::Song>& songs) {
  SongSourceMap map;
  map.reserve(sorted.size());
  for (const auto& [source, place] : sorted) map.emplace_back(source, songs[place].id);
  return map;
}

}  // namespace

// One sort finds the repeats, which are refused where the walk in request
// order reaches them.
Result<SongSourceMap> link_songs(std::vector<records::Song>& songs, const RowIds& preset_map) {
  const std::vector<Source> sorted = sorted_sources(songs);
  const std::size_t repeat = first_repeat(sorted, songs.size());
  const IdIndex presets(preset_map);
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (i == repeat) return fail(messages::duplicate_source_song);
    records::Song& song = songs[i];
    if (const std::string* list = preset_list(song)) song.presets = linked_preset_ids(*list, presets);
    CORE_CHECK(records::validate_song(song));
  }
  return source_map(sorted, songs);
}

}  // namespace core::bandhelper
