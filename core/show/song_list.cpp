#include "core/show/song_list.hpp"

#include "core/show/current_song.hpp"
#include "core/show/set_display.hpp"

namespace core::show {

std::optional<std::vector<std::string>> song_list(const library::Data& document,
                                                  const std::vector<records::Song>& songs,
                                                  const std::optional<std::string>& set, std::uint64_t now) {
  if (!set) return songs_by_title(songs);
  for (records::Setlist& setlist : active_setlist(document, now))
    if (setlist.id == *set) return std::move(setlist.songs);
  return std::nullopt;
}

}  // namespace core::show
