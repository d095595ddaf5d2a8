#pragma once
// The list of songs that a show position counts in, and the songs it names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/library/document.hpp"
#include "core/records/song.hpp"

namespace core::show {

// The song ids of set list `set` as it stands at `now` (seconds since 1970
// UTC; a smart list evaluated then), or, without a set, every song of
// `songs` by lower-cased title, equal titles by id. Nothing when the library
// holds no readable set list of that id.
[[nodiscard]] std::optional<std::vector<std::string>> song_list(const library::Data& document,
                                                                const std::vector<records::Song>& songs,
                                                                const std::optional<std::string>& set,
                                                                std::uint64_t now);

// This device's current song list at `now` (`current_song_position`), from
// the lists its holder keeps.
using CurrentList = std::function<std::vector<std::string>(std::uint64_t now)>;

// `song_list` over all songs of `document`, taken from `current` when `set`
// is the active set list and the kept list shows that set list is there: a
// position that a follower takes over or shows, five times a second, then
// reads no song at all. Without `current` the songs are read.
[[nodiscard]] std::optional<std::vector<std::string>> named_song_list(const library::Data& document,
                                                                      const std::optional<std::string>& set,
                                                                      std::uint64_t now, const CurrentList& current);

}  // namespace core::show
