/*
 * Picks the songs to show: all songs by title when no set is given, else those of the active set
 * list with that id.
 */
#include "core/following/song_list.hpp"

#include <algorithm>

#include "core/show/current_song.hpp"
#include "core/show/set_display.hpp"

namespace core::following {

std::optional<std::vector<std::string>> song_list(const Data& document, const std::vector<Song>& songs,
                                                  const std::optional<std::string>& set, std::uint64_t now) {
  if (!set) return songs_by_title(songs);
  for (Setlist& setlist : active_setlist(document, now))
    if (setlist.id == *set) return std::move(setlist.songs);
  // Nothing means the set was not found; a set without songs gives an empty list instead.
  return std::nullopt;
}

// The pointer points into `songs`, so it holds only while that vector lives unchanged.
const Song* find_song(const std::vector<Song>& songs, std::string_view id) {
  const auto it = std::find_if(songs.begin(), songs.end(), [id](const Song& song) { return song.id == id; });
  return it == songs.end() ? nullptr : &*it;
}

}  // namespace core::following
