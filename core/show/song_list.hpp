#pragma once
// The list of songs that a show position counts in, and the songs it names.

#include <cstdint>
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

}  // namespace core::show
