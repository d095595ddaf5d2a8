/*
 * Resolves the song ids that a show position counts in: the whole library by title without a set,
 * otherwise the songs of the matching set list in the document. The named form asks the caller's
 * kept list first and reads the document's songs only when that list cannot answer.
 */
#include "core/show/song_list.hpp"

#include "core/show/current_song.hpp"
#include "core/library/library_lists.hpp"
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

std::optional<std::vector<std::string>> named_song_list(const library::Data& document,
                                                        const std::optional<std::string>& set, std::uint64_t now,
                                                        const CurrentList& current) {
  if (current && set == document.active_set) {
    auto list = current(now);
    // An empty current list may also stand for a set list that is gone.
    if (!set || !list.empty()) return list;
  }
  // For a set list that is gone this gives nothing, which an empty kept list could not tell apart
  // from a set list without songs.
  return song_list(document, library::all_songs(document), set, now);
}

}  // namespace core::show
