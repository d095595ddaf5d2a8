#pragma once
// Finding one song by id the way every lookup finds it (the first of
// `all_songs` with that id), without reading every other song of the
// library: a show-time choice must not cost a read of all 5,000.

#include <optional>
#include <span>
#include <string_view>

#include "core/library/document.hpp"
#include "core/records/song.hpp"

namespace core::show {

// The first song in item key order whose id is `id`, byte for byte, among
// the items with one current value that reads as a song. A value whose own
// `id` differs is passed over unread, since it could not match once read.
[[nodiscard]] std::optional<records::Song> find_song(const library::Data& document, std::string_view id);

// The first of `songs` whose id is `id`, or nullptr; it lives as long as
// `songs`.
[[nodiscard]] const records::Song* find_song(std::span<const records::Song> songs, std::string_view id);

}  // namespace core::show
