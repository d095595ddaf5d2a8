#include "core/bandhelper/song_links.hpp"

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

}  // namespace

Result<SongSourceMap> link_songs(std::vector<records::Song>& songs, const RowIds& preset_map) {
  SongSourceMap sources;
  for (records::Song& song : songs) {
    if (song.source_id && !sources.emplace(*song.source_id, song.id).second)
      return fail(messages::duplicate_source_song);
    if (const std::string* list = preset_list(song)) song.presets = linked_preset_ids(*list, preset_map);
    CORE_CHECK(records::validate_song(song));
  }
  return sources;
}

}  // namespace core::bandhelper
