#include "core/show/current_song.hpp"

#include <algorithm>

#include "core/library/library_lists.hpp"
#include "core/show/set_display.hpp"
#include "core/text/unicode.hpp"

namespace core {

std::vector<std::string> songs_by_title(const std::vector<Song>& songs) {
  std::vector<const Song*> pointers;
  pointers.reserve(songs.size());
  for (const Song& song : songs) pointers.push_back(&song);
  return songs_by_title(pointers);
}

std::vector<std::string> songs_by_title(const std::vector<const Song*>& songs) {
  struct Keyed {
    std::string key;
    const Song* song;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(songs.size());
  for (const Song* song : songs) keyed.push_back({unicode::to_lower(song->title), song});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.song->id < b.song->id;
  });
  std::vector<std::string> ids;
  ids.reserve(keyed.size());
  for (const Keyed& entry : keyed) ids.push_back(entry.song->id);
  return ids;
}

std::vector<std::string> current_song_position(const Data& document, std::uint64_t now) {
  if (!document.active_set) return songs_by_title(all_songs(document));
  for (Setlist& setlist : active_setlist(document, now))
    if (setlist.id == *document.active_set) return std::move(setlist.songs);
  return {};
}

std::vector<std::string> current_song_position(const Data& document, const std::vector<Song>& songs,
                                               const std::vector<Setlist>& shown) {
  if (!document.active_set) return songs_by_title(songs);
  for (const Setlist& setlist : shown)
    if (setlist.id == *document.active_set) return setlist.songs;
  return {};
}

std::optional<std::uint64_t> current_song_index(const Data& document, const std::vector<std::string>& list) {
  if (const auto& stored = document.current_index) {
    if (*stored < list.size()) {
      if (document.current && list[*stored] == *document.current) return stored;
    } else if (!document.current) {
      return stored;
    }
  }
  if (list.empty() || !document.current) return std::nullopt;
  const auto it = std::find(list.begin(), list.end(), *document.current);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::uint64_t>(it - list.begin());
}

}  // namespace core
