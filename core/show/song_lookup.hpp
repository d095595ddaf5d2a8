#pragma once
// Finding one song by id the way every lookup finds it (the first of
// `all_songs` with that id), without reading every other song of the
// library: a show-time choice must not cost a read of all 5,000.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/library/document.hpp"
#include "core/records/song.hpp"

namespace core::show {

// The first song in item key order whose id is `id`, byte for byte, among
// the items with one current value that reads as a song. A value whose own
// `id` differs is passed over unread, since it could not match once read.
[[nodiscard]] std::optional<records::Song> find_song(const library::Data& document, std::string_view id);

// `find_song(document, id)` from the song items by their songs' own ids,
// kept with the stamp of the store they were read from: every show-time
// lookup in an unchanged library reads one song, not a walk over all of
// them. Built again at the first lookup after the store changed.
class SongIndex {
 public:
  [[nodiscard]] std::optional<records::Song> find(const library::Data& document, std::string_view id);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  sync::Store::Stamp stamp_;
  // A song value's own id → the keys of the items whose current value has
  // it, in key order; more than one only in a damaged library.
  std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> keys_;
};

// The first of `songs` whose id is `id`, or nullptr; it lives as long as
// `songs`.
[[nodiscard]] const records::Song* find_song(std::span<const records::Song> songs, std::string_view id);

}  // namespace core::show
