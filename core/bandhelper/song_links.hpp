#pragma once
// The songs that come beside a BandHelper export, tied to it: which song
// stands for which BandHelper id, and the ids of their imported presets.

#include <string>
#include <vector>

#include "core/bandhelper/tables.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"

namespace core::bandhelper {

using SongSourceMap = IdViews;  // source id → song id, in request order, pointing into the songs

// In request order: records each song's source id ("Dubbel bronnummer-id"
// for one taken before), replaces its presets with the keys of
// `preset_map` named in its `midi_presets` (else `midiPresets`) source field
// when it has one, and checks the song. Answers the source map, which
// points into `songs`: it holds while they are left as they are.
[[nodiscard]] Result<SongSourceMap> link_songs(std::vector<records::Song>& songs, const RowIds& preset_map);

}  // namespace core::bandhelper
