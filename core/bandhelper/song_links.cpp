#include "core/bandhelper/song_links.hpp"

#include <cstddef>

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

// The source ids of the songs that have one, in request order, with the
// place of each song in `places`.
SongSourceMap sources_of(const std::vector<records::Song>& songs, std::vector<std::size_t>& places) {
  SongSourceMap sources;
  sources.reserve(songs.size());
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (!songs[i].source_id) continue;
    sources.emplace_back(*songs[i].source_id, songs[i].id);
    places.push_back(i);
  }
  return sources;
}

}  // namespace

// The index of the source ids finds the first repeat, which is refused where
// the walk in request order reaches it.
Result<SongSourceMap> link_songs(std::vector<records::Song>& songs, const RowIds& preset_map) {
  std::vector<std::size_t> places;
  SongSourceMap sources = sources_of(songs, places);
  const std::size_t repeat = ViewIndex(sources).first_repeat();
  const std::size_t refused = repeat < places.size() ? places[repeat] : songs.size();
  const IdIndex presets(preset_map);
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (i == refused) return fail(messages::duplicate_source_song);
    records::Song& song = songs[i];
    if (const std::string* list = preset_list(song)) song.presets = linked_preset_ids(*list, presets);
    CORE_CHECK(records::validate_song(song));
  }
  return sources;
}

}  // namespace core::bandhelper
