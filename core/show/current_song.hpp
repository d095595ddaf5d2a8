#pragma once
// The list of songs the show steps through, and where the current song
// stands in it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/library/document.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"

namespace core::show {

// Without an active set list: every song, by lower-cased title (byte-wise),
// equal titles by id. With one: its songs in display form at `now`; empty
// when the active set list is missing. Breaks play no part.
[[nodiscard]] std::vector<std::string> current_song_position(const library::Data& document, std::uint64_t now);
// The same from lists already collected from `document`: its valid songs
// and its set lists in display form.
[[nodiscard]] std::vector<std::string> current_song_position(const library::Data& document,
                                                             const std::vector<records::Song>& songs,
                                                             const std::vector<records::Setlist>& shown);

// The songs in the order the show uses without a set list.
[[nodiscard]] std::vector<std::string> songs_by_title(const std::vector<records::Song>& songs);
[[nodiscard]] std::vector<std::string> songs_by_title(const std::vector<const records::Song*>& songs);

// Where the current song stands in `list`. The stored `current_index`
// decides between two occurrences of the same song; an index at or past the
// end counts while no song is current (the song there was removed).
[[nodiscard]] std::optional<std::uint64_t> current_song_index(const library::Data& document,
                                                              const std::vector<std::string>& list);

}  // namespace core::show
