#pragma once
// BandHelper set lists as library set lists: the walk of songs, links,
// pauses and set breaks in a row's `songs`, their names and lengths from
// the two name tables, the timing and the completion marks.

#include <string>
#include <vector>

#include "core/bandhelper/context.hpp"
#include "core/bandhelper/song_links.hpp"
#include "core/json/value.hpp"
#include "core/records/setlist.hpp"
#include "core/result.hpp"

namespace core::bandhelper {

// One checked set list per taken `set_list` row, in row key order, each
// under its `existing_set_ids` id or the derived id of kind "set". Song
// references resolve only through `songs`; any fault of a walk or duration
// ends the import. Completion marks that do not fit add a warning. The
// `set_list` table's texts are moved out of `exported`.
[[nodiscard]] Result<std::vector<records::Setlist>> convert_set_lists(json::Value& exported, const Context& context,
                                                                      const SongSourceMap& songs,
                                                                      std::vector<std::string>& warnings);

}  // namespace core::bandhelper
