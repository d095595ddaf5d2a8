/*
 * Builds the list of song ids that the show steps through and finds the current song in it.
 * Without an active set list the ids come from the title sort, with one from the display form of
 * that list. current_song_index needs the list that current_song_position gives for the same
 * document, because the stored index is a place in that list.
 */
#include "core/show/current_song.hpp"

#include <algorithm>
#include <numeric>

#include "core/library/library_lists.hpp"
#include "core/show/set_display.hpp"
#include "core/text/unicode.hpp"

namespace core::show {

std::vector<std::string> songs_by_title(const std::vector<records::Song>& songs) {
  std::vector<const records::Song*> pointers;
  pointers.reserve(songs.size());
  for (const records::Song& song : songs) pointers.push_back(&song);
  return songs_by_title(pointers);
}

std::vector<std::string> songs_by_title(const std::vector<const records::Song*>& songs) {
  struct Keyed {
    std::string key;
    const records::Song* song;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(songs.size());
  // Lower-cases each title once here rather than at every comparison of the sort.
  for (const records::Song* song : songs) keyed.push_back({text::unicode::to_lower(song->title), song});
  // Sorted by place, so that the sort moves no keys about.
  std::vector<std::size_t> order(keyed.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Titles "Zebra" and "abba" compare as "zebra" and "abba", so "abba" comes first; "Intro" and
    // "intro" have equal keys and fall to their ids.
    if (keyed[a].key != keyed[b].key) return keyed[a].key < keyed[b].key;
    return keyed[a].song->id < keyed[b].song->id;
  });
  std::vector<std::string> ids;
  ids.reserve(keyed.size());
  for (const std::size_t at : order) ids.push_back(keyed[at].song->id);
  return ids;
}

std::vector<std::string> current_song_position(const library::Data& document, std::uint64_t now) {
  if (!document.active_set) return songs_by_title(library::all_songs(document));
  // The lists are a temporary that lives as long as the loop, so the songs can be moved out
  // instead of copied.
  for (records::Setlist& setlist : active_setlist(document, now))
    if (setlist.id == *document.active_set) return std::move(setlist.songs);
  return {};
}

std::vector<std::string> current_song_position(const library::Data& document, const std::vector<records::Song>& songs,
                                               const std::vector<records::Setlist>& shown) {
  if (!document.active_set) return songs_by_title(songs);
  for (const records::Setlist& setlist : shown)
    if (setlist.id == *document.active_set) return setlist.songs;
  return {};
}

std::optional<std::uint64_t> current_song_index(const library::Data& document, const std::vector<std::string>& list) {
  // With the list a, b, a and current song a, a stored 2 answers 2, while a stored 1 points at b
  // and falls through to the search below, which answers 0.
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

}  // namespace core::show
