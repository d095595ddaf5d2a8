#pragma once
// How long a set list, the rest of it from a position, or its current block
// (up to the next set break) lasts: song durations, the gaps between songs,
// pauses, set breaks and linked songs, leaving out sets marked to be left out
// of the duration.

#include <cstdint>
#include <vector>

#include "core/json/value.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"

namespace core::show {

// Seconds from position `from` (0 to the number of songs) to the end, or
// with `until_break` to the first set break after `from`. Song ids are
// looked up in `songs`; a song without a duration counts the set list's
// default.
[[nodiscard]] Result<std::uint32_t> set_duration(const records::Setlist& setlist,
                                                 const std::vector<records::Song>& songs, std::uint64_t from,
                                                 bool until_break);

// The same duration as an object with `seconds`, the counted songs whose
// duration is `unknown` or `defaulted`, `from`, and `until`, the first
// position not counted.
[[nodiscard]] Result<json::Value> set_plan(const records::Setlist& setlist, const std::vector<records::Song>& songs,
                                           std::uint64_t from, bool until_break);

}  // namespace core::show
