#include "core/show/song_list.hpp"

#include "core/show/current_song.hpp"
#include "core/show/set_display.hpp"

namespace core::following {

std::optional<std::vector<std::string>> song_list(const Data& document, const std::vector<Song>& songs,
                                                  const std::optional<std::string>& set, std::uint64_t now) {
  if (!set) return songs_by_title(songs);
  for (Setlist& setlist : active_setlist(document, now))
    if (setlist.id == *set) return std::move(setlist.songs);
  return std::nullopt;
}

}  // namespace core::following
